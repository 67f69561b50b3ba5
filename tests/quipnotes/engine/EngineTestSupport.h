#pragma once
// What the engine's tests share: sound made to order, WAV files, recorded
// English speech, an MP3 frame reader, a kit that answers as each test
// scripts it, and a delegate that keeps what the recognizer told it.

#include "engine/QNSpeechKitCalls.h"
#include "engine/QNSpeechRecognizerDelegate.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

namespace enginetest {

// 16,000 Hz mono 16-bit samples.
QByteArray silence(double seconds);
QByteArray tone(double seconds, double hertz = 440.0);
// A WAV file's bytes: a 44-byte header and the samples.
QByteArray wavFile(const QByteArray &pcm);
// The samples of a WAV file of that format.
QByteArray pcmOf(const QString &wavPath);

// Recorded English speech from Debian's "pocketsphinx-testdata": "he was not
// an ill disposed young man" and "he might even have been made amiable himself".
QString speechFile();
QString secondSpeechFile();

struct Mp3Frames
{
    int audioFrames = 0; // without a leading "Xing"/"Info" frame
    int sampleRate = 0;
    int samplesPerFrame = 0;
    double seconds() const { return sampleRate ? double(audioFrames) * samplesPerFrame / sampleRate : 0; }
    double frameSeconds() const { return sampleRate ? double(samplesPerFrame) / sampleRate : 0; }
};
// Walks the MPEG audio frames of an MP3 file; -1 frames when a frame is broken.
Mp3Frames readMp3Frames(const QByteArray &mp3);

// A kit whose answers the test sets and which writes down every call.
class ScriptedKit : public QNSpeechKitCalls
{
public:
    struct Write
    {
        int bytes;
        int audioStatus;
    };

    int MSPLogin(const char *usr, const char *pwd, const char *params) override;
    const char *QISRSessionBegin(const char *grammarList, const char *params, int *errorCode) override;
    int QISRRegisterNotify(const char *sessionID, recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                           recog_error_ntf_handler errCb, void *userData) override;
    int QISRAudioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus,
                       int *epStatus, int *recogStatus) override;
    int QISRSessionEnd(const char *sessionID, const char *hints) override;
    void pauseAfterWrite() override;

    // Answers.
    int loginCode = 0;
    int beginCode = 0;
    int registerCode = 0;
    int endCode = 0;
    int failWriteNumber = -1; // 0-based index of the write that fails
    int failWriteCode = 0;
    int endpointAtWrite = -1; // 0-based index of the write that answers end of speech

    // Calls.
    QByteArray loginParams;
    QByteArray beginParams;
    int begins = 0;
    QList<Write> writes;
    int pauses = 0;
    QStringList endHints;
    // The events in order: "write", "pause", "end".
    QStringList events;

    // The registered callbacks.
    recog_result_ntf_handler result = nullptr;
    recog_status_ntf_handler status = nullptr;
    recog_error_ntf_handler error = nullptr;
    void *userData = nullptr;

    static constexpr const char *SessionId = "scripted-session";
};

class RecordingDelegate : public QNSpeechRecognizerDelegate
{
public:
    void speechRecognizerOnError(const platform::Error &error) override;
    void speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast) override;
    void speechRecognizerOnBeginOfSpeech() override { ++begins; }
    void speechRecognizerOnEndOfSpeech() override { ++ends; }
    void speechRecognizerOnCancel() override { ++cancels; }

    struct Delivery
    {
        QStringList results;
        bool isLast;
        bool onMainThread;
    };

    mutable QMutex mutex;
    QList<platform::Error> errors;
    QList<Delivery> deliveries;
    int begins = 0;
    int ends = 0;
    int cancels = 0;

    QList<Delivery> takeDeliveries() const;
    bool hasLast() const;
};

} // namespace enginetest
