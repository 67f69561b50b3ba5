// The alert for a service error: only the maintenance code 901 of the
// account, sync and vault hosts shows one (through the prompter); every call
// logs the host's line.
#include "Utils/ZVLogger.h"
#include "network/ZVNetworkErrorManager.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One host type and code, whether an alert must appear, and a text that the log must contain.
struct AlertCase
{
    const char *name;
    quint64 hostType;
    qint64 code;
    bool alert;
    QString logLine;
};

// Swaps in a scripted prompter and a private log file, since the error manager reaches both
// through process-wide settings.
class NetworkErrorManagerTest : public ::testing::TestWithParam<AlertCase>
{
protected:
    void SetUp() override
    {
        // The alert lands in m_prompter, where the test can read it, instead of waiting for a
        // user.
        platform::Prompter::setCurrent(&m_prompter);
        // Lowers the threshold to DEBUG, so that the host's line is not filtered out.
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("alerts.log"), m_logs.path());
    }
    void TearDown() override
    {
        // The prompter is a member of this fixture and the global pointer does not own it, so it
        // has to be cleared before the fixture is destroyed.
        platform::Prompter::setCurrent(nullptr);
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
    }
    // Reads the file anew at each call, so a line must have been written by the time the manager
    // returns.
    QString log() const
    {
        return QString::fromUtf8(testsupport::readFile(m_logs.filePath(QStringLiteral("alerts.log"))));
    }

    platform::ScriptedPrompter m_prompter;
    testsupport::TempDir m_logs;
};

TEST_P(NetworkErrorManagerTest, OnlyMaintenanceShowsAnAlert)
{
    const AlertCase &c = GetParam();
    ZVNetworkErrorManager::showErrorAlertWithHostTypeErrorCode(c.hostType, c.code);

    EXPECT_TRUE(log().contains(c.logLine)) << qPrintable(log());
    const QList<platform::AlertRequest> alerts = m_prompter.askedAlerts();
    // Fatal on purpose: at(0) below is out of range when the expected alert did not come.
    ASSERT_EQ(alerts.size(), c.alert ? 1 : 0);
    if (c.alert) {
        EXPECT_EQ(alerts.at(0).style, QStringLiteral("warning"));
        EXPECT_EQ(alerts.at(0).title, QStringLiteral("Request Failed"));
        EXPECT_EQ(alerts.at(0).informative,
                  QStringLiteral("The service is under maintenance. Please try again later."));
        EXPECT_EQ(alerts.at(0).buttons, QStringList{QStringLiteral("OK")});
    }
}

// Types 2 and 3 share the "sync host" line, and 4 has its own. Types 0 and 7 take the fallback
// line and show no alert even for 901. The log texts, "unknow" included, have to match the
// program's output letter for letter.
INSTANTIATE_TEST_SUITE_P(
    Hosts, NetworkErrorManagerTest,
    ::testing::Values(AlertCase{"AccountHostOtherCode", 2, 1205, false, QStringLiteral("sync host error code = 1205")},
                      AlertCase{"AccountHostMaintenance", 2, 901, true, QStringLiteral("sync host error code = 901")},
                      AlertCase{"SyncHostMaintenance", 3, 901, true, QStringLiteral("sync host error code = 901")},
                      AlertCase{"VaultHostMaintenance", 4, 901, true,
                                QStringLiteral("vaultpass host error code = 901")},
                      AlertCase{"VaultHostOtherCode", 4, 1, false, QStringLiteral("vaultpass host error code = 1")},
                      AlertCase{"UnknownHost", 7, 901, false, QStringLiteral("unknow host type = 7")},
                      AlertCase{"GeneralHostIsNotAlerted", 0, 901, false, QStringLiteral("unknow host type = 0")}),
    testsupport::CaseName());

// Calls the sync host's function directly, so this covers the translated title and not the choice
// by host type.
TEST(NetworkErrorAlertTextTest, ChineseTextsUnderAChineseLanguage)
{
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    ZVNetworkErrorManager::showSyncHostErrAlertWithCode(901);
    // Language and prompter are reset before the first ASSERT, which would leave the function
    // early and let both leak into later tests.
    platform::Localization::setLanguage(QString());
    platform::Prompter::setCurrent(nullptr);
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts().at(0).title, QString::fromUtf8("请求失败"));
}

} // namespace
