#pragma once
// One cloud account test's world: the fake cloud with its demo account, the
// requests pointed at it, the log written into the test's home at DEBUG, the
// manager's notifications and end callbacks recorded in one list in the order
// they came, and readers of what the manager leaves on disk and in the
// settings.

#include "cloud/ZVAccountModel.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloudserver/ZVFakeCloudDemoAccount.h"
#include "network/FakeCloud.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace cloudtest {

class CloudAccountHarness
{
public:
    explicit CloudAccountHarness(
        const ZVFakeCloudDemoAccount::Profile &profile = ZVFakeCloudDemoAccount::defaultProfile());
    ~CloudAccountHarness();

    bool started() const { return m_cloud.started(); }
    QString error() const { return m_cloud.error(); }
    ZVFakeCloudServer &server() { return m_cloud.server(); }
    networktest::FakeCloud &cloud() { return m_cloud; }

    // "ZVLoginSuccess", "ZVFetchUserInfoSuccess", "ZVLogoutSuccess" and "end"
    // (an end callback) in the order they came.
    const QStringList &events() const { return *m_events; }
    void clearEvents() { m_events->clear(); }
    bool waitForEvent(const QString &name, int timeoutMs = 10000);

    // A login through the manager, waited for until its end callback ran;
    // the result of the one call (calls counts them).
    struct Outcome
    {
        int calls = 0;
        bool calledInsideTheCall = false;
        QVariantMap result;
    };
    Outcome passwordLogin(const QString &userName, const QString &password, bool phone,
                          const QString &captcha = QString());
    Outcome ticketLogin(const QString &ticket, const QString &secret, const QString &userName, bool thirdPlatform);
    // A WeChat ticket and secret from the fake cloud.
    std::pair<QString, QString> wechatTicket();

    // Requests of the fake cloud to the path.
    int requestCount(const QString &path);

    static QString supportDir();
    static QString cloudDir();
    static QString userDir(const QString &uid);
    // The rows of the user's database read through a mapper of its own.
    static QList<std::shared_ptr<ZVAccountModel>> storedRows(const QString &uid);
    // The app-group and standard settings the login writes, present or not.
    static QStringList storedLoginKeys();

private:
    // Runs start with an end callback that records its calls, and waits.
    Outcome login(const std::function<void(ZVCloudAccountManager::EndBlock)> &start);

    networktest::FakeCloud m_cloud;
    QObject m_observer;
    std::shared_ptr<QStringList> m_events = std::make_shared<QStringList>();
};

// Files planted around the account folders, to prove they outlive whatever
// the manager does.
class PlantedFiles
{
public:
    void plant(const QString &path, const QByteArray &content);
    // Paths whose content differs from what was planted, or that are gone.
    QStringList changed() const;

private:
    QMap<QString, QByteArray> m_files;
};

} // namespace cloudtest
