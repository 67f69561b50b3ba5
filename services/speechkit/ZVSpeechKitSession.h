#pragma once
// One recognition session of the speech kit: queues the audio it is written
// and recognizes it on a thread of its own, one piece of text per stretch of
// speech. At the end point (vad_eos of silence after speech, or vad_bos
// without any) it delivers the final result by itself. end() stops that thread; once it has returned, no callback of
// the session runs any more (called from one of the session's own callbacks, it only forbids the ones after it).
// Thread-safe.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "speechkit/qisr.h"

class ZVSpeechKit;

class ZVSpeechKitSession
{
public:
    struct Parameters
    {
        int sampleRate = 16000;
        bool gb2312 = true;
        int vadBosMs = 5000;
        int vadEosMs = 5000;
    };
    // Reads "key = value, key = value"; answers MSP_SUCCESS or the error code.
    static int parseParameters(const char *params, Parameters *parameters);

    ZVSpeechKitSession(ZVSpeechKit &kit, const char *id, Parameters parameters);
    ~ZVSpeechKitSession();
    ZVSpeechKitSession(const ZVSpeechKitSession &) = delete;
    ZVSpeechKitSession &operator=(const ZVSpeechKitSession &) = delete;

    const char *id() const { return m_id; }
    void start();
    int registerNotify(recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                       recog_error_ntf_handler errCb, void *userData);
    int write(const void *waveData, unsigned int waveLen, int audioStatus, int *epStatus, int *recogStatus);
    void end();

private:
    struct Callbacks
    {
        recog_result_ntf_handler result = nullptr;
        recog_status_ntf_handler status = nullptr;
        recog_error_ntf_handler error = nullptr;
        void *userData = nullptr;
    };

    void run();
    // The next queued bytes; false when the session is to stop. last is set
    // once the closing write has been taken.
    bool takeAudio(QByteArray *bytes, bool *last);
    // Drops a leading WAV header from the session's first bytes.
    QByteArray skipHeader(const QByteArray &bytes);
    bool callbacks(Callbacks *callbacks);
    void sendPiece(const QByteArray &hypothesis, int status);
    void sendStatus(int status);
    void sendError(int code, const char *detail);

    ZVSpeechKit &m_kit;
    const char *m_id;
    Parameters m_parameters;

    std::mutex m_mutex;
    std::condition_variable m_queueChanged;
    std::deque<QByteArray> m_queue;
    bool m_lastWritten = false;
    bool m_stop = false;
    Callbacks m_callbacks;
    // An error the session met before its callbacks were registered (the
    // model can fail before the caller has had the chance): told at registration.
    int m_pendingErrorCode = 0;
    const char *m_pendingErrorDetail = nullptr;
    std::thread m_thread;

    std::atomic<int> m_epStatus{0};

    // Worker-thread state.
    QByteArray m_headerBytes;
    bool m_headerDone = false;
    qint64 m_headerSkip = 0;
    QByteArray m_oddByte;
    int m_pieces = 0;
};
