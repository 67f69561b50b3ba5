#pragma once
// What the note-store tests share: the built helper, a helper per home, a
// fake helper that answers when the test says, views that record what the
// client made them do, and a look into the log.

#include "core/QNHelperChannel.h"
#include "core/QNHelperConnection.h"
#include "core/QNNoteStoreClient.h"
#include "core/QNNoteStoreViews.h"
#include "support/TestSupport.h"

#include <QCborMap>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QNMainViewController;
class QNRightView;

namespace qntest {

// The helper bundle and program the build laid out as a login item.
QString helperBundle();
QString helperProgram();

// The process id written in the lock of the helper serving the socket, when
// that process still runs; 0 otherwise.
qint64 runningHelperPid(const QString &socketPath);
// Kills the helper of the socket and waits until it is gone.
void killHelper(const QString &socketPath);

// Ends the helper of the socket when the test ends.
class HelperReaper
{
public:
    explicit HelperReaper(QString socketPath) : m_socketPath(std::move(socketPath)) {}
    ~HelperReaper() { killHelper(m_socketPath); }

private:
    QString m_socketPath;
};

// A second home on this computer: its own settings, data and runtime folder.
class Home
{
public:
    Home();
    QString path() const { return m_dir.path(); }
    QString socketPath() const;
    QString sharedFolder() const;
    // The app-group settings file of the home, as the helper reads it.
    QString appGroupSettingsFile() const;
    QProcessEnvironment environment(const QString &cloudRoot) const;
    // Starts the helper in this home and waits until it answers.
    bool startHelper(const QString &cloudRoot);

private:
    testsupport::TempDir m_dir;
};

// Logs the account into the app-group settings of a file (a home's) or of
// this process: user id, note sync on, and an access token unless empty.
void logInto(const QString &settingsFile, const QString &userId, const QString &token);

// Lines written by ZVLogger while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QString text() const;

private:
    testsupport::TempDir m_dir;
};

// A helper on the socket that answers only through the test's handler.
class FakeHelper
{
public:
    using Handler = std::function<void(QLocalSocket *socket, const QCborMap &request)>;
    explicit FakeHelper(const QString &socketPath);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    static void answer(QLocalSocket *socket, qint64 id, const QCborArray &args);
    QList<QCborMap> requests;

private:
    QLocalServer m_server;
    QList<QLocalSocket *> m_sockets;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    Handler m_handler;
};

// Records every view call of the client (main thread).
class RecordingViews : public QNNoteStoreViews
{
public:
    void leftViewReloadWithModel(const QNCountModelPtr &c) override { counts.append(c); }
    void addLogEvent(const QNCountModelPtr &c) override { loggedCounts.append(c); }
    void rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes, qint64 item) override
    {
        listed.append(notes);
        listedItems.append(item);
    }
    void rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes, const QString &text) override
    {
        found.append(notes);
        searchTexts.append(text);
    }
    void rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action) override
    {
        cloudChanges.append({record, action});
    }
    void rightViewMakeFirstResponder() override { ++focusRequests; }
    void syncButtonStartAnimation() override { syncStates.append(1); }
    void syncButtonStopAnimation() override { syncStates.append(2); }

    QList<QNCountModelPtr> counts;
    QList<QNCountModelPtr> loggedCounts;
    QList<QList<QuipnoteModelPtr>> listed;
    QList<qint64> listedItems;
    QList<QList<QuipnoteModelPtr>> found;
    QStringList searchTexts;
    QList<std::pair<std::shared_ptr<QObject>, int>> cloudChanges;
    int focusRequests = 0;
    QList<int> syncStates;
};

// The helper takes longer than a reply under a loaded machine's test run.
constexpr int HelperWaitMs = 20000;

// Has the client start its helper through a request that waits for no
// deadline (the counts), so that the waiting operations a test checks do not
// race the helper's start on a loaded machine.
bool startHelperThrough(QNNoteStoreClient &client, const RecordingViews &views);

// This process's home (the first computer) and a second home, both logged
// into one account (userId) whose cloud is one folder.
class TwoComputers : public ::testing::Test
{
protected:
    explicit TwoComputers(const QString &userId = QStringLiteral("user-7")) : m_userId(userId) {}
    void SetUp() override;
    void TearDown() override;

    // Syncs and waits for its end (state 2).
    static void sync(QNNoteStoreClient &client, RecordingViews &views);

    testsupport::EnvironmentOverride env;
    testsupport::TempDir cloud;
    Home second;
    RecordingViews firstViews;
    QNNoteStoreClient firstClient{&firstViews};
    HelperReaper firstReaper{QNHelperChannel::socketPath()};
    RecordingViews secondViews;
    std::unique_ptr<QNNoteStoreClient> secondClient;

private:
    QString m_userId;
};

// Shows the notes page in a real window, waits until its pane shows the All
// list with its attachments (the page shows it once the first counts
// arrive), and answers the pane; none when that did not happen.
QNRightView *openNotesPage(QNMainViewController &page, int width = 1000, int height = 700);
// Asks the page for a list and waits until the pane shows it with its attachments.
void selectNotesList(QNMainViewController &page, qint64 identifier);
// The texts of the notes the pane shows, in row order (headers left out).
QStringList noteTexts(const QNRightView &pane);

} // namespace qntest
