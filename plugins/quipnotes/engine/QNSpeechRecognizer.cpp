/*
 * Runs one recognition session at a time over the speech kit, and a non-null m_sessionId is what
 * marks it as open. Construction sets the default parameters and logs in; startListening opens a
 * session and registers the callbacks, writeAudio feeds it, and stopListening or cancel ends it.
 * Text comes back through the free callback functions, which find the recognizer by its user data
 * pointer, add to m_results and post a copy to the delegate on the main thread. The two
 * last-sample flags carry the request to close the audio from the main thread to the writing
 * thread.
 */
#include "engine/QNSpeechRecognizer.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "speechkit/ZVSpeechKitText.h"

#include <QDir>
#include <QHash>
#include <QMutexLocker>

namespace {

// An error as a log line, with the kit's message from the user info.
QString logText(const platform::Error &error)
{
    QString text = error.description();
    if (!error.userInfo().isEmpty())
        text += QStringLiteral(" UserInfo={error=%1}").arg(error.userInfo().value(QStringLiteral("error")).toString());
    return text;
}

constexpr int MSP_ERROR_INVALID_OPERATION_CODE = 10132;
constexpr int AudioStatusFirst = 1;
constexpr int AudioStatusContinue = 2;
constexpr int AudioStatusLast = 4;
// When a write reports this endpoint, writeAudio pushes no more of the piece it was given.
constexpr int EndpointAfterSpeech = 3;
constexpr int ResultStatusComplete = 5;
// A piece under this many bytes (0.4 s) goes to the kit in one write.
constexpr qsizetype WholeWriteLimit = 12800;
// At 32,000 bytes a second (16,000 samples of 2 bytes) this is 0.2 s of sound.
constexpr qsizetype ChunkBytes = 6400;

QNSpeechRecognizer *recognizerOf(void *userData)
{
    // The pointer is the "this" that startListening hands to QISRRegisterNotify, so the cast is
    // valid only for callbacks registered there.
    return static_cast<QNSpeechRecognizer *>(userData);
}

void speech_recog_result_callback(const char *, const char *result, int resultLen, int resultStatus, void *userData)
{
    // Text and completion are handled apart, since one call may bring both. A closing piece then
    // reaches the delegate twice: first with isLast false, then the same list with isLast true.
    QNSpeechRecognizer *recognizer = recognizerOf(userData);
    if (result) {
        // Exactly the stated bytes, as GB 2312; bytes that are not give the empty text.
        const std::optional<QByteArray> utf8 =
            ZVSpeechKitText::convert(QByteArray(result, qMax(resultLen, 0)), "UTF-8", "GB2312");
        // Text that cannot be converted still counts as a piece: it is appended as an empty
        // string, not skipped.
        recognizer->recogCallbackErrorCode(utf8 ? QString::fromUtf8(*utf8) : QString(), 0);
    }
    if (resultStatus == ResultStatusComplete)
        recognizer->recogCompleted();
}

void speech_recog_status_callback(const char *, int, int status, int, const void *, void *)
{
    // Names are for the log only; a status not in the table is logged by its number.
    static const QHash<int, QString> names = {{1, QStringLiteral("MSP_REC_STATUS_NO_MATCH")},
                                              {2, QStringLiteral("MSP_REC_STATUS_INCOMPLETE")},
                                              {3, QStringLiteral("MSP_REC_STATUS_NON_SPEECH_DETECTED")},
                                              {4, QStringLiteral("MSP_REC_STATUS_SPEECH_DETECTED")},
                                              {8, QStringLiteral("MSP_REC_STATUS_STOPPED")}};
    const QString name = names.value(status);
    ZVLogger::debug(name.isEmpty() ? QStringLiteral("speech_recog_status_callback: %1").arg(status)
                                   : QStringLiteral("%1(%2)").arg(name).arg(status));
}

void speech_recog_error_callback(const char *, int errorCode, const char *detail, void *userData)
{
    ZVLogger::error(QStringLiteral("recog_error_callback: %1").arg(detail ? QString::fromUtf8(detail) : QString()));
    // An error brings no text, so no piece is added, but the pieces so far are posted again with
    // isLast false.
    recognizerOf(userData)->recogCallbackErrorCode(std::nullopt, errorCode);
}

} // namespace

QNSpeechRecognizer *QNSpeechRecognizer::sharedInstance()
{
    // Lives for the rest of the process, as the kit's login does.
    static QNSpeechRecognizer *instance = new QNSpeechRecognizer(QNSpeechKitCalls::kit());
    return instance;
}

QNSpeechRecognizer::QNSpeechRecognizer(std::shared_ptr<QNSpeechKitCalls> kit, QObject *parent)
    : QObject(parent), m_kit(std::move(kit))
{
    initAll();
}

QNSpeechRecognizer::~QNSpeechRecognizer()
{
    // The kit calls nothing once the session has ended, so no callback can
    // reach this object after it has gone.
    if (const char *session = m_sessionId.exchange(nullptr))
        m_kit->QISRSessionEnd(session, "stop");
}

void QNSpeechRecognizer::initAll()
{
    // Two of these are tied to other code: result_encoding must match the GB2312 decoding in
    // speech_recog_result_callback, and sample_rate the rate of the PCM given to writeAudio.
    m_parameters = {
        {QStringLiteral("sub"), QStringLiteral("iat")},
        {QStringLiteral("domain"), QStringLiteral("zh_ch")},
        {QStringLiteral("accent"), QStringLiteral("mandarin")},
        {QStringLiteral("sample_rate"), QStringLiteral("16000")},
        {QStringLiteral("result_type"), QStringLiteral("plain")},
        {QStringLiteral("result_encoding"), QStringLiteral("gb2312")},
        {QStringLiteral("vad_bos"), QStringLiteral("5000")},
        {QStringLiteral("vad_eos"), QStringLiteral("5000")},
    };
    // The id is dropped here without a call to the kit, so initAll expects that no session is
    // open.
    m_sessionId = nullptr;
    {
        QMutexLocker lock(&m_resultsMutex);
        m_results.clear();
    }
    login();
}

void QNSpeechRecognizer::login()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.registerDefaults({{kAppIdKey, QStringLiteral("b41c7a93")},
                               {kOpenUDIDKey, QStringLiteral("3b8e07c1a5d24f96b0e7c38a1d5f92e4b6c07a13")}});
    const QString logFolder = QDir(NSApplicationZorvia::applicationSupportFolder()).filePath(QStringLiteral("logs"));
    const QString logPath = logFolder + QStringLiteral("/msc.log");
    ZVLogger::debug(QStringLiteral("mscLogPath=%1").arg(logPath));
    // The four-string form of arg() fills all places in one pass, so a "%1" inside a path or
    // setting is not replaced in turn.
    const QString params =
        QStringLiteral("appid=%1,openudid=%2,work_dir=%3,os.system=MAC  OS,os.manufact=apple,app.name=Demo,"
                       "app.pkg=Demo.app,net_type=wifi,operator=wifi,log_level=-1,log=%4,log_output=1,"
                       "log_filter=-1,ns_enable=0,delay_init=0")
            .arg(defaults.stringForKey(kAppIdKey), defaults.stringForKey(kOpenUDIDKey), logFolder, logPath);
    // The UTF-8 bytes are a temporary that lives only until this call returns. A failed login is
    // logged and nothing more: the object stays, and startListening will still ask the kit for a
    // session.
    const int code = m_kit->MSPLogin(nullptr, nullptr, params.toUtf8().constData());
    if (code != 0)
        ZVLogger::error(QStringLiteral("MSC login failed with error code: %1.").arg(code));
    else
        ZVLogger::debug(QStringLiteral("MSC login successful"));
}

bool QNSpeechRecognizer::setParameterForKey(const QString &value, const QString &key)
{
    // A null value is refused, an empty one is stored. A change takes effect at the next
    // startListening, which is where the parameters are read.
    if (value.isNull() || key.isEmpty())
        return false;
    m_parameters.insert(key, value);
    return true;
}

std::optional<QString> QNSpeechRecognizer::parameterForKey(const QString &key) const
{
    // An absent key gives nullopt, which keeps it apart from a key stored with an empty value.
    if (key.isEmpty() || !m_parameters.contains(key))
        return std::nullopt;
    return m_parameters.value(key);
}

QString QNSpeechRecognizer::sessionBeginParams() const
{
    QString params;
    // QMap walks its keys in ascending order, so the defaults begin "accent=mandarin,
    // domain=zh_ch, " whatever the order of insertion.
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        params += QStringLiteral("%1=%2, ").arg(it.key(), it.value());
    // Cuts the separator after the last entry. The shortest entry, a one-letter key with an empty
    // value, is four characters long ("k=, "); with no parameters the text is empty and nothing is
    // cut.
    if (params.size() >= 4)
        params.chop(2);
    return params;
}

bool QNSpeechRecognizer::isListening() const
{
    return m_sessionId.load() != nullptr;
}

void QNSpeechRecognizer::reportError(const platform::Error &error)
{
    if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
        delegate->speechRecognizerOnError(error);
    else
        ZVLogger::error(logText(error));
}

bool QNSpeechRecognizer::startListening()
{
    // A second start leaves the running session alone and tells only the log, not the delegate.
    if (const char *session = m_sessionId.load()) {
        ZVLogger::debug(
            QString::asprintf("there is a listening session already [%p]", static_cast<const void *>(session)));
        return false;
    }
    // Reset before the new id is stored: a m_sentLastSample left over from the previous session
    // would make writeAudio refuse all audio of this one.
    m_sendLastSample = false;
    m_sentLastSample = false;
    {
        QMutexLocker lock(&m_resultsMutex);
        m_results.clear();
    }
    const QString params = sessionBeginParams();
    ZVLogger::debug(QStringLiteral("session_begin_params [%1]").arg(params));

    int code = 0;
    const char *session = m_kit->QISRSessionBegin(nullptr, params.toUtf8().constData(), &code);
    if (code != 0 || !session) {
        // A kit that answers no session without a code has failed all the same.
        if (code == 0)
            code = -1;
        // Only the wording depends on the code; the delegate gets the code itself in either case.
        const QString message =
            code == MSP_ERROR_INVALID_OPERATION_CODE
                ? QStringLiteral("QISRSessionBegin failed! MSP_ERROR_INVALID_OPERATION error code:%1").arg(code)
                : QStringLiteral("QISRSessionBegin failed! error code:%1").arg(code);
        reportError(errorWithCodeMsg(code, message));
        m_sessionId = nullptr;
        return false;
    }
    const int ret = m_kit->QISRRegisterNotify(session, speech_recog_result_callback, speech_recog_status_callback,
                                              speech_recog_error_callback, this);
    if (ret != 0) {
        reportError(errorWithCodeMsg(ret, QStringLiteral("QISRRegisterNotify error ret=%1").arg(ret)));
        // The session is of no use without its callbacks; the kit would keep
        // refusing new ones while it stays open.
        m_kit->QISRSessionEnd(session, "cancel");
        m_sessionId = nullptr;
        return false;
    }
    // Stored last, because writeAudio on the audio thread takes a non-null id as leave to write.
    // Until here it refuses, so no audio goes in before the callbacks are registered.
    m_sessionId = session;
    if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
        delegate->speechRecognizerOnBeginOfSpeech();
    return true;
}

bool QNSpeechRecognizer::writeAudio(const QByteArray &bytes)
{
    // Once the closing write has been made, audio is refused until startListening resets the flag.
    if (!m_sessionId.load() || m_sentLastSample)
        return false;
    bool result = true;
    qsizetype rest = bytes.size();
    qsizetype offset = 0;
    // For example, 20,000 bytes go out as 6400, 6400 and 7200: after two chunks the rest is under
    // 12,800 and is sent whole. Empty input gives a chunk of 0 and skips the loop, but can still
    // trigger the closing write below.
    qsizetype chunk = rest < WholeWriteLimit ? rest : ChunkBytes;
    while (chunk > 0) {
        // Read again for each write, since the main thread may end the session during the pause;
        // the loop then stops and the call returns false.
        const char *session = m_sessionId.load();
        if (!session) {
            ZVLogger::error(QStringLiteral("QISRAudioWrite failed! session_id is NULL"));
            result = false;
            break;
        }
        int endpoint = 0;
        int recognition = 0;
        const int ret =
            m_kit->QISRAudioWrite(session, bytes.constData() + offset, unsigned(chunk),
                                  offset == 0 ? AudioStatusFirst : AudioStatusContinue, &endpoint, &recognition);
        if (ret != 0) {
            reportError(errorWithCodeMsg(ret, QStringLiteral("QISRAudioWrite failed! error code:%1").arg(ret)));
            result = false;
            break;
        }
        // The kit has found the end of speech: the rest of this piece is dropped without a pause,
        // and the call still counts as a success.
        if (endpoint == EndpointAfterSpeech)
            break;
        m_kit->pauseAfterWrite();
        rest -= chunk;
        offset += chunk;
        chunk = rest < WholeWriteLimit ? rest : ChunkBytes;
    }
    // Reached however the loop ended, so a failed write does not lose a pending request to close.
    // The empty write marked last tells the kit that no more audio follows; if it fails, the error
    // is reported but the return value stays as it was.
    if (m_sendLastSample) {
        if (const char *session = m_sessionId.load()) {
            int endpoint = 0;
            int recognition = 0;
            const int ret = m_kit->QISRAudioWrite(session, nullptr, 0, AudioStatusLast, &endpoint, &recognition);
            if (ret != 0)
                reportError(errorWithCodeMsg(ret, QStringLiteral("QISRAudioWrite failed! error code:%1").arg(ret)));
        }
        // Set even when the closing write failed, so it is tried once per session at most.
        m_sentLastSample = true;
    }
    return result;
}

void QNSpeechRecognizer::stopListeningAndWaitForSessionComplete()
{
    // Only a request: the closing write is made by the next writeAudio on the audio thread, after
    // that call's own bytes, so one more buffer has to arrive. The session stays open until
    // stopListening or cancel.
    if (m_sessionId.load())
        m_sendLastSample = true;
}

void QNSpeechRecognizer::stopListening()
{
    const char *session = m_sessionId.load();
    if (!session)
        return;
    // Closes the audio here unless writeAudio has already done so. An error is reported, but the
    // session is ended all the same.
    if (!m_sentLastSample) {
        int endpoint = 0;
        int recognition = 0;
        const int ret = m_kit->QISRAudioWrite(session, nullptr, 0, AudioStatusLast, &endpoint, &recognition);
        if (ret != 0)
            reportError(errorWithCodeMsg(ret, QStringLiteral("QISRAudioWrite failed! error code:%1").arg(ret)));
        m_sentLastSample = true;
    }
    const int ret = m_kit->QISRSessionEnd(session, "stop");
    if (ret != 0)
        reportError(errorWithCodeMsg(ret, QStringLiteral("QISRSessionEnd failed! error code:%1").arg(ret)));
    // The id is cleared only after this notice, so inside it isListening() is still true and
    // startListening would be refused.
    if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
        delegate->speechRecognizerOnEndOfSpeech();
    m_sessionId = nullptr;
}

void QNSpeechRecognizer::cancel()
{
    const char *session = m_sessionId.load();
    if (!session)
        return;
    // Unlike stopListening, this ends the session without a closing audio write.
    const int ret = m_kit->QISRSessionEnd(session, "cancel");
    if (ret != 0) {
        const platform::Error error =
            errorWithCodeMsg(ret, QStringLiteral("QISRSessionEnd failed! error code:%1").arg(ret));
        // Logged even when there is a delegate, where reportError would do one or the other.
        ZVLogger::error(logText(error));
        if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
            delegate->speechRecognizerOnError(error);
    }
    if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
        delegate->speechRecognizerOnCancel();
    m_sessionId = nullptr;
}

void QNSpeechRecognizer::recogCallbackErrorCode(const std::optional<QString> &text, int)
{
    // The lock must be gone before postResults, which takes the same non-recursive mutex through
    // results(); held any longer, it would deadlock.
    if (text) {
        QMutexLocker lock(&m_resultsMutex);
        m_results.append(*text);
    }
    postResults(false);
}

void QNSpeechRecognizer::recogCompleted()
{
    postResults(true);
}

void QNSpeechRecognizer::postResults(bool isLast)
{
    // Copied now, on the calling thread, so pieces that arrive before the main thread gets to it
    // do not change this delivery.
    const QStringList copy = results();
    platform::Dispatch::main(
        [this, copy, isLast] {
            // Looked up at delivery, so the delegate set at that moment gets the results; with
            // none they are dropped.
            if (QNSpeechRecognizerDelegate *delegate = m_delegate.get())
                delegate->speechRecognizerOnResultsIsLast(copy, isLast);
        },
        this);
}

QStringList QNSpeechRecognizer::results() const
{
    QMutexLocker lock(&m_resultsMutex);
    return m_results;
}

platform::Error QNSpeechRecognizer::errorWithCodeMsg(int code, const std::optional<QString> &msg)
{
    // The message goes under the key "error", where logText looks for it; without one the error
    // has no user info.
    if (!msg)
        return platform::Error(ErrorDomain, code);
    return platform::Error(ErrorDomain, code, {{QStringLiteral("error"), *msg}});
}
