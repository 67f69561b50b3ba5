/*
 * Checks what AppDelegate::recordLaunchEvents() sends and what it logs. A local HTTP server stands
 * in for the statistics service and counts requests, while logged events are read back from the
 * reporter's property list file. What was already reported is remembered in the user defaults, so
 * the tests call the method repeatedly and look at what changes between calls.
 */
#include "support/TestSupport.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "UsageStatistics/FRLog.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <gtest/gtest.h>

namespace {

// The statistics service on 127.0.0.1, accepting every report.
class LaunchEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No routes are defined, so every request falls to this handler, whatever its path.
        server.setMissingHandler([this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            ++requests;
            responder.write(QByteArray("{\"code\":0}"), "application/json");
        });
        // Port 0 lets the system pick a free port; a result of 0 means listening failed.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"),
                                    QStringLiteral("http://127.0.0.1:%1/apptracker").arg(port));
    }

    QStringList eventIds() const
    {
        QStringList ids;
        // Writes to the file may still be under way, so they are finished before it is read. A
        // file that can't be read gives an empty list.
        FRLog::sharedReporter()->waitForEventListWrites();
        const QVariantList records =
            platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
        for (const QVariant &record : records)
            ids << record.toMap().value(QStringLiteral("event_id")).toString();
        return ids;
    }

    QHttpServer server;
    int requests = 0;
};

} // namespace

TEST_F(LaunchEventsTest, VersionIsReportedUntilAcceptedThenOnlyTheOpenEventIsLogged)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    {
        AppDelegate delegate;
        delegate.recordLaunchEvents();
        ASSERT_TRUE(testsupport::waitFor([&] { return defaults.containsKey(QStringLiteral("TandemoVersion")); }));
        EXPECT_EQ(requests, 1);
        EXPECT_FALSE(eventIds().contains(QStringLiteral("A400001")));
    }
    // A second delegate plays the next launch, with the defaults the first one left.
    AppDelegate again;
    again.recordLaunchEvents();
    EXPECT_TRUE(eventIds().contains(QStringLiteral("A400001")));
    // Lets a wrongly sent second report reach the server before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST_F(LaunchEventsTest, SetupStateIsLoggedOnlyWhenItChanges)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    AppDelegate delegate;
    delegate.recordLaunchEvents();
    // With nothing stored yet, the first state counts as a change. The count then goes 1, 1, 2:
    // the same state adds nothing, and the user ID set below turns the cloud login to true and
    // adds one.
    EXPECT_EQ(eventIds().count(QStringLiteral("A400002")), 1);
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("TandemoSetupInfo")),
              (QVariantMap{{QStringLiteral("TandemoSetupInfoCloudLogin"), false},
                           {QStringLiteral("TandemoSetupInfoQuipnoteSyncState"), false}}));

    delegate.recordLaunchEvents();
    EXPECT_EQ(eventIds().count(QStringLiteral("A400002")), 1);

    NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().setObjectForKey(
        QStringLiteral("user-1"), QStringLiteral("ZVCloudUserID"));
    delegate.recordLaunchEvents();
    EXPECT_EQ(eventIds().count(QStringLiteral("A400002")), 2);
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("TandemoSetupInfo"))
                    .value(QStringLiteral("TandemoSetupInfoCloudLogin"))
                    .toBool());
}
