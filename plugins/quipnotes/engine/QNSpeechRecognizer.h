#pragma once
// Turns the sound of a voice note into text through the speech kit. One
// shared instance logs in to the kit once, opens one recognition session per
// recording, pushes the recording's PCM (16,000 Hz, mono, 16-bit) into it as it
// is written, collects the pieces of text the kit returns and hands them to
// its delegate on the main thread.
//
// Threads: startListening, stopListening, stopListeningAndWaitForSessionComplete
// and cancel on the main thread; writeAudio on the thread that delivers the
// audio (it pauses 10 ms after every write there); the kit's callbacks on the
// kit's threads. results() is guarded: the delegate gets a copy.
//
// Audio reaches the kit in writes under 12,800 bytes: a piece under that goes
// in one write, a larger one in 6400-byte chunks until its rest is under
// 12,800 bytes. The kit's "appid" and "openudid" are settings of the standard
// defaults, "QNSpeechAppId" and "QNSpeechOpenUDID".

#include "engine/QNSpeechKitCalls.h"
#include "engine/QNSpeechRecognizerDelegate.h"
#include "platform/ZVWeakDelegate.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNSpeechRecognizer : public QObject
{
    Q_OBJECT
public:
    static inline const QString ErrorDomain = QStringLiteral("com.orvello.Quipnotes.QNSpeechRecognizer");
    static inline const QString kAppIdKey = QStringLiteral("QNSpeechAppId");
    static inline const QString kOpenUDIDKey = QStringLiteral("QNSpeechOpenUDID");

    // The process's recognizer over the real kit, made (and logged in) on first use.
    static QNSpeechRecognizer *sharedInstance();

    // A recognizer over the given kit; runs initAll. Any session still open is
    // ended when it goes.
    explicit QNSpeechRecognizer(std::shared_ptr<QNSpeechKitCalls> kit, QObject *parent = nullptr);
    ~QNSpeechRecognizer() override;

    void initAll();

    bool setParameterForKey(const QString &value, const QString &key);
    std::optional<QString> parameterForKey(const QString &key) const;
    // The session parameters joined as the kit reads them.
    QString sessionBeginParams() const;

    bool isListening() const;
    bool startListening();
    bool writeAudio(const QByteArray &bytes);
    void stopListeningAndWaitForSessionComplete();
    void stopListening();
    void cancel();

    // Fed by the kit's callbacks.
    void recogCallbackErrorCode(const std::optional<QString> &text, int errorCode);
    void recogCompleted();

    QStringList results() const;
    bool sendLastSample() const { return m_sendLastSample; }
    bool sentLastSample() const { return m_sentLastSample; }

    QNSpeechRecognizerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(QNSpeechRecognizerDelegate *delegate) { m_delegate.set(delegate); }

    static platform::Error errorWithCodeMsg(int code, const std::optional<QString> &msg);

private:
    void login();
    // To the delegate, or to the log when there is none.
    void reportError(const platform::Error &error);
    void postResults(bool isLast);

    std::shared_ptr<QNSpeechKitCalls> m_kit;
    QMap<QString, QString> m_parameters;
    std::atomic<const char *> m_sessionId{nullptr};
    std::atomic<bool> m_sendLastSample{false};
    std::atomic<bool> m_sentLastSample{false};
    mutable QMutex m_resultsMutex;
    QStringList m_results;
    ZVWeakDelegate<QNSpeechRecognizerDelegate> m_delegate;
};
