#pragma once
// The speech kit behind the C calls of msp_cmn.h and qisr.h: one login per
// process, the recognition model loaded once on a thread of its own, and at
// most one open session. Thread-safe: every call may come from any thread.
//
// The model paths are settings of the standard defaults, registered with the
// places Debian's "pocketsphinx-en-us" installs to; a path that does not load
// fails the sessions with MSP_ERROR_FILE_NOT_FOUND through their error
// callback (or at once from QISRSessionBegin once the load has failed).
//
// The kit's own log (the "log" file of the login) records calls, sizes and
// error codes, never recognized text.

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "speechkit/qisr.h"

struct ps_decoder_s;
class ZVSpeechKitSession;

class ZVSpeechKit
{
public:
    static inline const QString kAcousticModelKey = QStringLiteral("ZVSpeechKitAcousticModel");
    static inline const QString kLanguageModelKey = QStringLiteral("ZVSpeechKitLanguageModel");
    static inline const QString kDictionaryKey = QStringLiteral("ZVSpeechKitDictionary");

    static ZVSpeechKit &shared();

    // Recognizer options ("-name", "value", ...) on top of the model's own
    // settings, for the model loaded by the next first login; for measuring
    // a setting against the defaults (SpeechKitBench).
    void setSearchOptions(const QStringList &options);
    // Whether the model has loaded (the first login starts its load).
    bool isModelReady();

    int login(const char *params);
    int logout();
    const char *sessionBegin(const char *params, int *errorCode);
    int registerNotify(const char *sessionID, recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                       recog_error_ntf_handler errCb, void *userData);
    int audioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus, int *epStatus,
                   int *recogStatus);
    int sessionEnd(const char *sessionID, const char *hints);

    // Appends one line to the kit's log file, when the login asked for one.
    void log(const QString &line);

    // For a session's thread: waits until the model has loaded and answers
    // it, or answers null with the error code once loading failed or when
    // giveUp() turns true. The caller holds decoderLock() while it uses the
    // decoder, so two sessions never share it at once.
    ps_decoder_s *waitForModel(const std::function<bool()> &giveUp, int *errorCode);
    std::unique_lock<std::mutex> decoderLock();

private:
    ZVSpeechKit() = default;
    void loadModel(std::string acoustic, std::string language, std::string dictionary,
                   std::vector<std::string> searchOptions);
    std::shared_ptr<ZVSpeechKitSession> sessionForId(const char *sessionID);

    std::mutex m_mutex;
    bool m_loggedIn = false;
    QString m_logPath;
    std::shared_ptr<ZVSpeechKitSession> m_session;
    // Every id handed out stays readable for the life of the process.
    std::deque<std::string> m_sessionIds;

    std::mutex m_logMutex;

    enum class ModelState { NotLoaded, Loading, Ready, Failed };
    std::mutex m_modelMutex;
    std::condition_variable m_modelChanged;
    ModelState m_modelState = ModelState::NotLoaded;
    ps_decoder_s *m_decoder = nullptr;
    int m_modelError = 0;
    QStringList m_searchOptions;
    std::vector<std::string> m_decoderArguments;
    std::mutex m_decoderMutex;
};
