/*
 * Runs the shared account manager against a fake cloud server with a demo account and gathers what
 * the tests compare. Login notifications and end callbacks are appended to one event list, so
 * their order can be checked as well as their number. The login helpers start a login, run the
 * event loop until the callback arrives or the wait ends, and return a copy of the outcome. Other
 * helpers read back what a login left in the settings, the account folder and its database, while
 * PlantedFiles reports files that were altered or removed.
 */
#include "CloudAccountHarness.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "cloud/ZVAccountFileManager.h"
#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZVThirdOAuthRequest.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace cloudtest {

CloudAccountHarness::CloudAccountHarness(const ZVFakeCloudDemoAccount::Profile &profile)
{
    // Without a server nothing below is set up, neither demo answers nor log file nor observers,
    // so a test that logs in has to check started() first.
    if (!m_cloud.started())
        return;
    ZVFakeCloudDemoAccount::installOn(m_cloud.server(), profile);
    ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
    // Tests look for expected lines in logs/cloud.log, so the level is lowered to DEBUG before the
    // login runs.
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("cloud.log"),
                                      QDir(testsupport::homeDir()).filePath(QStringLiteral("logs")));
    for (const QString &name : {ZVLoginSuccess, ZVFetchUserInfoSuccess, ZVLogoutSuccess}) {
        // The callback keeps its own copy of the pointer to the event list and does not use the
        // harness itself. Its checks apply to each notification received: no object and no user
        // info.
        platform::NotificationCenter::defaultCenter().addObserver(&m_observer, name, nullptr,
                                                                  [events = m_events](const platform::Notification &n) {
                                                                      EXPECT_EQ(n.object, nullptr);
                                                                      EXPECT_TRUE(n.userInfo.isEmpty());
                                                                      events->append(n.name);
                                                                  });
    }
    // Made before any test step, as the shell makes it at start.
    ZVCloudAccountManager::shareInstance();
}

CloudAccountHarness::~CloudAccountHarness()
{
    ZVLogger::setFilenameAtFolderPath(QString(), QString());
}

bool CloudAccountHarness::waitForEvent(const QString &name, int timeoutMs)
{
    // Searches the whole list, so an event that arrived before this call ends the wait at once.
    return testsupport::waitFor([&] { return m_events->contains(name); }, timeoutMs);
}

CloudAccountHarness::Outcome CloudAccountHarness::passwordLogin(const QString &userName, const QString &password,
                                                                bool phone, const QString &captcha)
{
    return login([&](ZVCloudAccountManager::EndBlock end) {
        // The manager takes the captcha before the account type flag, the reverse of this helper's
        // order.
        ZVCloudAccountManager::shareInstance()->loginWithUserNamePasswordCaptchaAccountTypeAndEndBlk(
            userName, password, captcha, phone, std::move(end));
    });
}

CloudAccountHarness::Outcome CloudAccountHarness::ticketLogin(const QString &ticket, const QString &secret,
                                                              const QString &userName, bool thirdPlatform)
{
    return login([&](ZVCloudAccountManager::EndBlock end) {
        ZVCloudAccountManager::shareInstance()->loginWithTicketAndSecretUserNameThirdPlatformAndEndBlk(
            ticket, secret, userName, thirdPlatform, std::move(end));
    });
}

CloudAccountHarness::Outcome
CloudAccountHarness::login(const std::function<void(ZVCloudAccountManager::EndBlock)> &start)
{
    // Shared with the callback, so that a callback arriving after the wait has given up still
    // writes to a live object.
    auto outcome = std::make_shared<Outcome>();
    start([outcome, events = m_events](const QVariantMap &result) {
        ++outcome->calls;
        outcome->result = result;
        // Recorded next to the notifications, which lets a test see whether one came before or
        // after the end callback.
        events->append(QStringLiteral("end"));
    });
    // Read before the event loop gets a turn: a count above 0 here means the callback ran inside
    // the login call itself.
    outcome->calledInsideTheCall = outcome->calls > 0;
    // A timeout is reported but does not stop the function; the caller then gets an outcome with 0
    // calls.
    EXPECT_TRUE(testsupport::waitFor([&] { return outcome->calls > 0; }, 20000));
    // A second call would come through the same event loop right behind.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    return *outcome;
}

// Fetches a ticket and secret from the fake server with a request of its own, outside the account
// manager. An answer without the data dictionary gives two empty strings.
std::pair<QString, QString> CloudAccountHarness::wechatTicket()
{
    ZVThirdOAuthRequest request(QStringLiteral("wechat"), QStringLiteral("wx-client"), QStringLiteral("code"));
    const networktest::FakeCloud::Outcome answer = m_cloud.send(request);
    const QVariantMap data = answer.response.toMap().value(QStringLiteral("data")).toMap();
    return {data.value(QStringLiteral("ticket")).toString(), data.value(QStringLiteral("secret")).toString()};
}

int CloudAccountHarness::requestCount(const QString &path)
{
    int count = 0;
    // Paths must match exactly; requests of all methods count.
    for (const ZVFakeCloudServer::LoggedRequest &request : m_cloud.server().requestLog())
        count += request.path == path ? 1 : 0;
    return count;
}

QString CloudAccountHarness::supportDir()
{
    return NSApplicationZorvia::applicationSupportFolder();
}

QString CloudAccountHarness::cloudDir()
{
    return supportDir() + QStringLiteral("/CloudAccount");
}

QString CloudAccountHarness::userDir(const QString &uid)
{
    // The id is joined in unchanged. With 100001 this is CloudAccount/100001 in the support
    // folder, while ../x leads out of CloudAccount to x beside it.
    return cloudDir() + QLatin1Char('/') + uid;
}

// Reads the rows from the user's own database, for 100001 the file 100001/100001.db in the cloud
// folder. A missing file and a failed select both give an empty list, so an empty result does not
// tell them apart.
QList<std::shared_ptr<ZVAccountModel>> CloudAccountHarness::storedRows(const QString &uid)
{
    const QString path = QStringLiteral("%1/%2.db").arg(userDir(uid), uid);
    if (!QFileInfo::exists(path))
        return {};
    ZVDBModelConvertor db(path);
    return db.selectModels<ZVAccountModel>().value_or(QList<std::shared_ptr<ZVAccountModel>>());
}

// Lists the login settings that exist, by key and not by value, so a key stored with an empty
// value is reported too. The expiry is looked up in the standard settings, the others in the app
// group's.
QStringList CloudAccountHarness::storedLoginKeys()
{
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    group.synchronize();
    QStringList keys;
    for (const QString &key :
         {ZVCloudAccountManager::kUserIDKey, ZVCloudAccountManager::kSyncStateKey, ZVCloudAccountManager::kSyncTimeKey,
          ZVCloudAccountManager::kSyncCountKey, ZVCloudAccountManager::kSyncErrorCodeKey,
          ZVNetworkUtil::kAccessTokenKey, ZVNetworkUtil::kRefreshTokenKey}) {
        if (group.containsKey(key))
            keys.append(key);
    }
    platform::UserDefaults &standard = platform::UserDefaults::standard();
    standard.synchronize();
    if (standard.containsKey(ZVCloudAccountManager::kTokenExpiresInKey))
        keys.append(ZVCloudAccountManager::kTokenExpiresInKey);
    return keys;
}

void PlantedFiles::plant(const QString &path, const QByteArray &content)
{
    // QFile does not create parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this leaves only plant(), not the calling test, and the file is not recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
    m_files.insert(path, content);
}

QStringList PlantedFiles::changed() const
{
    QStringList changed;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // Existence is tested separately, so a deleted file is reported even if it was planted
        // empty. Files added beside the planted ones are not noticed.
        if (!QFileInfo::exists(it.key()) || testsupport::readFile(it.key()) != it.value())
            changed.append(it.key());
    }
    return changed;
}

} // namespace cloudtest
