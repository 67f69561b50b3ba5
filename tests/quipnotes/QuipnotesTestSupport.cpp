/*
 * Runs real helper processes for the notes tests and offers a scripted server that can take a
 * helper's place. A helper is tracked by the process id in its lock file, checked against /proc,
 * and both starting and killing one wait on that check. The two-computer fixture uses this
 * process's own home for the first client and a Home folder, with its own environment and socket,
 * for the second. That home's login has to be written before its helper starts. Most steps wait up
 * to HelperWaitMs for a visible effect instead of sleeping for a fixed time.
 */
#include "QuipnotesTestSupport.h"

#include "Categories/NSString+base64.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "network/ZVNetworkUtil.h"
#include "platform/AppInfo.h"
#include "platform/UserDefaults.h"
#include "views/QNRightView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

namespace qntest {

namespace {

// Running and not a zombie (nobody may reap a detached helper at once).
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one is searched. In "4711 (a) b) S 1" it is at 10 and the state letter at 12. Z is a
    // zombie and X a dead process.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

} // namespace

QString helperBundle()
{
    return QDir::cleanPath(testsupport::binaryDir() + QStringLiteral("/../lib/tandemo/LoginItems/") +
                           QNHelperChannel::helperBundleFileName());
}

QString helperProgram()
{
    return helperBundle() + QStringLiteral("/Contents/QuipnotesHelper");
}

qint64 runningHelperPid(const QString &socketPath)
{
    QFile lock(QNHelperChannel::lockPath(socketPath));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    // The whole file has to be one number; anything else converts to 0 and counts as no helper. A
    // lock left behind by a killed helper is ruled out by the process check.
    const qint64 pid = lock.readAll().trimmed().toLongLong();
    return pid > 0 && processRuns(pid) ? pid : 0;
}

void killHelper(const QString &socketPath)
{
    // Without a running helper there is nothing to do, so calling this twice or before any start
    // is fine.
    const qint64 pid = runningHelperPid(socketPath);
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGKILL);
    // The signal only asks for the end. Waiting keeps a following test from meeting the old
    // process; a timeout is not reported.
    testsupport::waitFor([pid] { return !processRuns(pid); }, HelperWaitMs);
}

Home::Home()
{
    for (const char *sub : {".config", ".local/share", "tmp"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
    // A runtime folder must be open to its owner only, and mkpath alone leaves the mode to the
    // umask.
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
    ::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("run"))).constData(), 0700);
}

QString Home::socketPath() const
{
    // Has to match the place the helper derives from the XDG_RUNTIME_DIR set in environment(),
    // since startHelper waits for this very path.
    return m_dir.filePath(QStringLiteral("run/")) + QNHelperChannel::helperIdentifier();
}

QString Home::sharedFolder() const
{
    return m_dir.filePath(QStringLiteral(".local/share/")) + platform::AppInfo::appGroupIdentifier();
}

QString Home::appGroupSettingsFile() const
{
    return m_dir.filePath(QStringLiteral(".config/Tandemo/")) + platform::AppInfo::appGroupIdentifier() +
           QStringLiteral(".plist");
}

QProcessEnvironment Home::environment(const QString &cloudRoot) const
{
    // The process's own environment is the base, so search paths and display settings stay, and
    // only the folders and the cloud are redirected.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("TANDEMO_QUIPNOTES_CLOUD_DIR"), cloudRoot);
    return env;
}

bool Home::startHelper(const QString &cloudRoot)
{
    QProcess process;
    process.setProgram(helperProgram());
    process.setProcessEnvironment(environment(cloudRoot));
    // A detached helper outlives this QProcess object, so from here on it can be found only
    // through its lock file.
    if (!process.startDetached())
        return false;
    // Both are needed: the lock names a living process, and the socket file shows that there is
    // something to connect to.
    return testsupport::waitFor([this] { return runningHelperPid(socketPath()) > 0 && QFile::exists(socketPath()); },
                                HelperWaitMs);
}

void logInto(const QString &settingsFile, const QString &userId, const QString &token)
{
    auto write = [&](platform::UserDefaults &defaults) {
        defaults.setObjectForKey(userId, QStringLiteral("ZVCloudUserID"));
        defaults.setIntegerForKey(1, QStringLiteral("ZVCloudSyncQuipnotesState"));
        // An empty token writes nothing, and a token stored earlier stays in place.
        if (!token.isEmpty())
            defaults.setObjectForKey(NSStringbase64::encodeBase64(token), ZVNetworkUtil::kAccessTokenKey);
    };
    if (settingsFile.isEmpty()) {
        write(NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults());
    } else {
        platform::UserDefaults defaults(settingsFile);
        write(defaults);
    }
}

bool startHelperThrough(QNNoteStoreClient &client, const RecordingViews &views)
{
    // Counts recorded earlier must not end the wait, so only a list longer than now does.
    const qsizetype before = views.counts.size();
    client.reloadLeftView();
    return testsupport::waitFor([&] { return views.counts.size() > before; }, HelperWaitMs);
}

LogCapture::LogCapture()
{
    // The log target belongs to the whole process, so two captures alive at once would disturb
    // each other.
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("quipnotes.log"), m_dir.path());
}

LogCapture::~LogCapture()
{
    ZVLogger::setFilenameAtFolderPath(QString(), QString());
}

QString LogCapture::text() const
{
    return QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("quipnotes.log"))));
}

FakeHelper::FakeHelper(const QString &socketPath)
{
    // A socket file left by an earlier server would make listen fail.
    QLocalServer::removeServer(socketPath);
    m_server.listen(socketPath);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A read may bring part of a message or several at once. Bytes gather per socket,
                // and the loop below takes off whole messages until only an incomplete rest
                // remains.
                QByteArray &buffer = m_buffers[socket];
                buffer += socket->readAll();
                QCborMap message;
                bool broken = false;
                while (QNHelperChannel::takeMessage(&buffer, &message, &broken)) {
                    // Recorded before the handler runs, so the handler already finds its request
                    // in the list. Without a handler the request stays unanswered.
                    requests.append(message);
                    if (m_handler)
                        m_handler(socket, message);
                }
            });
        }
    });
}

void FakeHelper::answer(QLocalSocket *socket, qint64 id, const QCborArray &args)
{
    // The id has to be that of the request, as it ties the reply to its caller.
    socket->write(QNHelperChannel::frame(QNHelperChannel::reply(id, args)));
    socket->flush();
}

void TwoComputers::SetUp()
{
    env.set("TANDEMO_QUIPNOTES_CLOUD_DIR", cloud.path());
    logInto(QString(), m_userId, QStringLiteral("token-a"));
    // The same user id with a different token: one account, logged in on two computers.
    logInto(second.appGroupSettingsFile(), m_userId, QStringLiteral("token-b"));
    ASSERT_TRUE(second.startHelper(cloud.path()));
    // The endpoint names the second home's socket; the client would otherwise talk to this
    // process's own helper.
    secondClient =
        std::make_unique<QNNoteStoreClient>(&secondViews, QNHelperConnection::Endpoint{second.socketPath(), {}, {}});
}

void TwoComputers::TearDown()
{
    // The client goes before its helper is killed. The first helper is ended later by firstReaper,
    // when the fixture is destroyed.
    secondClient.reset();
    killHelper(second.socketPath());
}

void TwoComputers::sync(QNNoteStoreClient &client, RecordingViews &views)
{
    // Only a new end counts. After two syncs the states are 1, 2, 1, 2, so the wait lasts until a
    // third 2 appears. A timeout leaves only this function, and the test goes on with a recorded
    // failure.
    const qsizetype ends = views.syncStates.count(2);
    client.userLogin(); // switches sync on, which starts one
    ASSERT_TRUE(testsupport::waitFor([&] { return views.syncStates.count(2) > ends; }, HelperWaitMs));
}

QNRightView *openNotesPage(QNMainViewController &page, int width, int height)
{
    QWidget *view = page.view();
    view->resize(width, height);
    view->show();
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view));
    QNRightView *pane = page.rightView();
    const bool shown =
        pane &&
        testsupport::waitFor(
            [&] { return pane->leftItem() && pane->leftItem()->identifier() == 1 && !pane->isLoadingAttachs(); },
            HelperWaitMs);
    // The fatal checks work only in functions returning void, so a failure is recorded here and
    // callers have to test for a null pane.
    EXPECT_TRUE(shown) << "the page shows the All list";
    return shown ? pane : nullptr;
}

void selectNotesList(QNMainViewController &page, qint64 identifier)
{
    QNRightView *pane = page.rightView();
    bool shown = false;
    // The reply means the selection was handled. The pane is then checked for the new list, and
    // its attachments, which load separately, are awaited last.
    page.client()->leftViewDoSelectItemWithReply(identifier, [&](bool) { shown = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return shown; }, HelperWaitMs));
    ASSERT_TRUE(pane->leftItem() && pane->leftItem()->identifier() == identifier);
    ASSERT_TRUE(testsupport::waitFor([&] { return !pane->isLoadingAttachs(); }, HelperWaitMs));
}

QStringList noteTexts(const QNRightView &pane)
{
    QStringList result;
    for (const auto &element : pane.items()) {
        // A header row yields no item and is skipped.
        if (auto item = QNRightView::itemOf(element))
            result << item->quipnote()->text();
    }
    return result;
}

} // namespace qntest
