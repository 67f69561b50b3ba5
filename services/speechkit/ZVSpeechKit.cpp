/*
 * Offers the MSP and QISR C functions on top of PocketSphinx, through one kit shared by the
 * process. Login starts loading the model on a thread of its own; a session can begin while that
 * runs, and waitForModel hands out the decoder once it is there. The kit holds one session at a
 * time, and calls reach it through the id that sessionBegin returned. m_mutex guards login and
 * session, m_modelMutex the model's state and m_logMutex the log path. Where locks nest, m_mutex
 * is taken first, and new code has to keep that order.
 */
#include "speechkit/ZVSpeechKit.h"

#include "platform/UserDefaults.h"
#include "speechkit/ZVSpeechKitSession.h"
#include "speechkit/msp_errors.h"
#include "speechkit/msp_types.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <pocketsphinx.h>
#include <thread>
#include <vector>

namespace {

// Reads "name=value" items parted by commas. The first equals sign splits an item, so "log=a=b"
// gives the value "a=b"; items without a name or an equals sign are dropped, and a repeated name
// keeps its last value.
QHash<QString, QString> loginParameters(const char *params)
{
    QHash<QString, QString> values;
    const QStringList items = QString::fromUtf8(params).split(QLatin1Char(','));
    for (const QString &item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(item.left(equals).trimmed(), item.mid(equals + 1).trimmed());
    }
    return values;
}

} // namespace

ZVSpeechKit &ZVSpeechKit::shared()
{
    // Never destroyed: session and loading threads may still run at exit.
    static ZVSpeechKit *kit = new ZVSpeechKit();
    return *kit;
}

int ZVSpeechKit::login(const char *params)
{
    if (!params)
        return MSP_ERROR_INVALID_PARA;
    const QHash<QString, QString> values = loginParameters(params);
    // The appid must be present, but its value is not compared with anything here.
    if (values.value(QStringLiteral("appid")).isEmpty())
        return MSP_ERROR_INVALID_PARA;
    {
        std::lock_guard lock(m_mutex);
        // A second login succeeds without effect: its log settings are not taken over.
        if (m_loggedIn)
            return MSP_SUCCESS;
        m_loggedIn = true;
        // The lowest bit of log_output turns the file on: 1 and 3 do, 0 and 2 do not, and a
        // missing entry counts as 1. Without a log path nothing is written either way.
        const bool toFile = values.value(QStringLiteral("log_output"), QStringLiteral("1")).toInt() & 1;
        std::lock_guard logLock(m_logMutex);
        m_logPath = toFile ? values.value(QStringLiteral("log")) : QString();
        if (!m_logPath.isEmpty())
            QDir().mkpath(QFileInfo(m_logPath).absolutePath());
    }
    // log() takes m_logMutex itself, so it is called only after the block above has released it.
    log(QStringLiteral("MSPLogin ok"));

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString modelFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    defaults.registerDefaults({
        {kAcousticModelKey, QString(modelFolder + QStringLiteral("/en-us"))},
        {kLanguageModelKey, QString(modelFolder + QStringLiteral("/en-us.lm.bin"))},
        {kDictionaryKey, QString(modelFolder + QStringLiteral("/cmudict-en-us.dict"))},
    });
    {
        std::lock_guard lock(m_modelMutex);
        // The state leaves NotLoaded once, so the model is loaded for the first login only. A
        // login after a logout uses what is there, and a failed load is not tried again.
        if (m_modelState != ModelState::NotLoaded)
            return MSP_SUCCESS;
        m_modelState = ModelState::Loading;
    }
    // A path that is not there loads nothing (and the model fails).
    auto existing = [&defaults](const QString &key, bool folder) {
        // The acoustic model is a folder, the other two are files. An empty string stands for a
        // missing one, and loadModel then fails without calling the decoder library.
        const QFileInfo info(defaults.stringForKey(key));
        return (folder ? info.isDir() : info.isFile()) ? QFile::encodeName(info.filePath()).toStdString()
                                                       : std::string();
    };
    log(QStringLiteral("loading the model %1").arg(defaults.stringForKey(kAcousticModelKey)));
    std::vector<std::string> searchOptions;
    {
        std::lock_guard lock(m_modelMutex);
        // Converted to std::string here because the loading thread must not use Qt.
        for (const QString &option : std::as_const(m_searchOptions))
            searchOptions.push_back(option.toStdString());
    }
    // The paths are looked up on the calling thread, before the new one starts. Login returns
    // without waiting, so its success does not mean that the model loaded.
    std::thread(&ZVSpeechKit::loadModel, this, existing(kAcousticModelKey, true), existing(kLanguageModelKey, false),
                existing(kDictionaryKey, false), std::move(searchOptions))
        .detach();
    return MSP_SUCCESS;
}

// The options are read once, by the login that starts the load; set them before it, as later
// changes do not reach the decoder.
void ZVSpeechKit::setSearchOptions(const QStringList &options)
{
    std::lock_guard lock(m_modelMutex);
    m_searchOptions = options;
}

// False while the model is loading and also after it failed.
bool ZVSpeechKit::isModelReady()
{
    std::lock_guard lock(m_modelMutex);
    return m_modelState == ModelState::Ready;
}

int ZVSpeechKit::logout()
{
    std::shared_ptr<ZVSpeechKitSession> session;
    {
        std::lock_guard lock(m_mutex);
        if (!m_loggedIn)
            return MSP_ERROR_NOT_INIT;
        m_loggedIn = false;
        // Taking the session out under the lock leaves one caller to end it. end() runs after the
        // release, so other calls are not held up meanwhile. The model stays loaded.
        session = std::move(m_session);
    }
    if (session)
        session->end();
    log(QStringLiteral("MSPLogout"));
    return MSP_SUCCESS;
}

void ZVSpeechKit::loadModel(std::string acoustic, std::string language, std::string dictionary,
                            std::vector<std::string> searchOptions)
{
    // Plain C and the standard library only: the process may be ending while
    // this runs, and nothing here must touch what its exit tears down.
    ps_decoder_t *decoder = nullptr;
    if (!acoustic.empty() && !language.empty() && !dictionary.empty()) {
        // The search keeps the model's own settings: narrower beams lost
        // words on recorded speech (see SpeechKitBench for the measure).
        // The parsed settings may point into the arguments: they live as
        // long as the kit, which the model is loaded for once.
        std::vector<std::string> &arguments = m_decoderArguments;
        arguments = {"tandemo", "-hmm", acoustic, "-lm", language, "-dict", dictionary, "-logfn", "/dev/null"};
        arguments.insert(arguments.end(), searchOptions.begin(), searchOptions.end());
        std::vector<char *> argv;
        // The pointers are collected only after the last argument is in place, since a growing
        // vector moves its strings.
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        cmd_ln_t *config = cmd_ln_parse_r(nullptr, ps_args(), int(argv.size()), argv.data(), TRUE);
        if (config) {
            decoder = ps_init(config);
            // The decoder holds its own reference to the settings, so this one can be given up
            // whether or not ps_init succeeded.
            cmd_ln_free_r(config);
        }
    }
    {
        // Decoder, state and error change under one lock, so a waiting thread cannot see Ready
        // without the decoder. Whatever made the load fail, the error kept is
        // MSP_ERROR_FILE_NOT_FOUND.
        std::lock_guard lock(m_modelMutex);
        m_decoder = decoder;
        m_modelState = decoder ? ModelState::Ready : ModelState::Failed;
        m_modelError = decoder ? MSP_SUCCESS : MSP_ERROR_FILE_NOT_FOUND;
    }
    m_modelChanged.notify_all();
}

// Blocks until the load has ended or giveUp says so. Giving up returns null and leaves errorCode
// untouched; a failed load returns null and sets it. errorCode must not be null. Before the first
// login this waits as well.
ps_decoder_s *ZVSpeechKit::waitForModel(const std::function<bool()> &giveUp, int *errorCode)
{
    std::unique_lock lock(m_modelMutex);
    while (m_modelState == ModelState::Loading || m_modelState == ModelState::NotLoaded) {
        // Runs with m_modelMutex held, so giveUp must not call isModelReady or anything else that
        // takes it.
        if (giveUp())
            return nullptr;
        // Waking after 50 ms at the latest lets giveUp be asked again even when no notification
        // comes.
        m_modelChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    *errorCode = m_modelError;
    return m_decoder;
}

// The lock is handed to the caller, and the decoder stays reserved for as long as the returned
// object lives.
std::unique_lock<std::mutex> ZVSpeechKit::decoderLock()
{
    return std::unique_lock(m_decoderMutex);
}

const char *ZVSpeechKit::sessionBegin(const char *params, int *errorCode)
{
    int ignored = 0;
    // Callers may pass no errorCode; the code then goes to a local variable.
    int &code = errorCode ? *errorCode : ignored;
    ZVSpeechKitSession::Parameters parameters;
    std::shared_ptr<ZVSpeechKitSession> session;
    {
        std::lock_guard lock(m_mutex);
        if (!m_loggedIn)
            code = MSP_ERROR_NOT_INIT;
        else if (m_session)
            code = MSP_ERROR_INVALID_OPERATION;
        else
            code = ZVSpeechKitSession::parseParameters(params, &parameters);
        // A model known to have failed refuses the session at once. One that is still loading does
        // not.
        if (code == MSP_SUCCESS) {
            std::lock_guard modelLock(m_modelMutex);
            if (m_modelState == ModelState::Failed)
                code = m_modelError;
        }
        if (code != MSP_SUCCESS) {
            log(QStringLiteral("QISRSessionBegin refused: %1").arg(code));
            return nullptr;
        }
        // The running number keeps ids apart within one millisecond: the first ends in "-1", the
        // next in "-2". Entries stay in the list after their session ended, so the number does not
        // repeat.
        m_sessionIds.push_back("zvsk-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "-" +
                               std::to_string(m_sessionIds.size() + 1));
        session = std::make_shared<ZVSpeechKitSession>(*this, m_sessionIds.back().c_str(), parameters);
        m_session = session;
    }
    log(QStringLiteral("QISRSessionBegin %1").arg(QString::fromLatin1(session->id())));
    // Started after m_mutex is released; the session can already be found by its id at this point.
    session->start();
    return session->id();
}

// The shared pointer keeps the session alive for the caller even if another thread ends it
// meanwhile.
std::shared_ptr<ZVSpeechKitSession> ZVSpeechKit::sessionForId(const char *sessionID)
{
    std::lock_guard lock(m_mutex);
    // Compared by address: an id is one of ours only as the very text we handed out.
    if (!sessionID || !m_session || m_session->id() != sessionID)
        return nullptr;
    return m_session;
}

int ZVSpeechKit::registerNotify(const char *sessionID, recog_result_ntf_handler rsltCb,
                                recog_status_ntf_handler statusCb, recog_error_ntf_handler errCb, void *userData)
{
    const std::shared_ptr<ZVSpeechKitSession> session = sessionForId(sessionID);
    if (!session)
        return MSP_ERROR_INVALID_HANDLE;
    return session->registerNotify(rsltCb, statusCb, errCb, userData);
}

int ZVSpeechKit::audioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus,
                            int *epStatus, int *recogStatus)
{
    const std::shared_ptr<ZVSpeechKitSession> session = sessionForId(sessionID);
    if (!session)
        return MSP_ERROR_INVALID_HANDLE;
    return session->write(waveData, waveLen, audioStatus, epStatus, recogStatus);
}

// Checks the id itself instead of calling sessionForId, because check and removal must happen
// under one lock: of two calls with the same id, one ends the session and the other gets
// MSP_ERROR_INVALID_HANDLE.
int ZVSpeechKit::sessionEnd(const char *sessionID, const char *hints)
{
    std::shared_ptr<ZVSpeechKitSession> session;
    {
        std::lock_guard lock(m_mutex);
        if (!sessionID || !m_session || m_session->id() != sessionID)
            return MSP_ERROR_INVALID_HANDLE;
        session = std::move(m_session);
    }
    // The place is already free here, so a new session can begin while this one is still ending.
    // The hints are only logged.
    session->end();
    log(QStringLiteral("QISRSessionEnd %1 hints=%2")
            .arg(QString::fromLatin1(sessionID), hints ? QString::fromUtf8(hints) : QString()));
    return MSP_SUCCESS;
}

// Opens the file anew for each line and drops the line when that fails, so logging does not
// disturb recognition. The lock keeps lines of different threads apart.
void ZVSpeechKit::log(const QString &line)
{
    std::lock_guard lock(m_logMutex);
    if (m_logPath.isEmpty())
        return;
    QFile file(m_logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() +
               line.toUtf8() + '\n');
}

extern "C" {

// The first two arguments are ignored; only params is used.
int MSPLogin(const char *, const char *, const char *params)
{
    return ZVSpeechKit::shared().login(params);
}

int MSPLogout(void)
{
    return ZVSpeechKit::shared().logout();
}

// The first argument is ignored here too, and errorCode may be null.
const char *QISRSessionBegin(const char *, const char *params, int *errorCode)
{
    return ZVSpeechKit::shared().sessionBegin(params, errorCode);
}

int QISRRegisterNotify(const char *sessionID, recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                       recog_error_ntf_handler errCb, void *userData)
{
    return ZVSpeechKit::shared().registerNotify(sessionID, rsltCb, statusCb, errCb, userData);
}

int QISRAudioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus, int *epStatus,
                   int *recogStatus)
{
    return ZVSpeechKit::shared().audioWrite(sessionID, waveData, waveLen, audioStatus, epStatus, recogStatus);
}

int QISRSessionEnd(const char *sessionID, const char *hints)
{
    return ZVSpeechKit::shared().sessionEnd(sessionID, hints);
}
}
