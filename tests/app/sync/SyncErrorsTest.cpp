// The photo-sync errors as callers see them: the message of every code from
// the localization tables, how an error is built from a code and a user info,
// and the combined error of a finished session with the usage events it
// logs.

#include "SyncRecordTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"

#include "UsageStatistics/FRLog.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace syncrecordtest;

namespace {

// Code → the English text shown for it.
struct MessageCase
{
    const char *code;
    const char *english;
};

class SyncErrorMessageTest : public ::testing::TestWithParam<MessageCase>
{
protected:
    void SetUp() override { platform::Localization::setLanguage(QStringLiteral("en")); }
};

TEST_P(SyncErrorMessageTest, EachCodeShowsItsTextAndTheErrorCarriesIt)
{
    const MessageCase &c = GetParam();
    const QString code = QString::fromLatin1(c.code);
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(code), QString::fromUtf8(c.english));

    const platform::Error error = ZVSynchManager::syncErrorWithCode(code);
    EXPECT_EQ(error.domain(), ZVSyncErrorDomain);
    EXPECT_EQ(error.code(), code.toLongLong());
    EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.english));
    EXPECT_EQ(error.userInfo().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SyncErrorMessageTest,
    ::testing::Values(
        MessageCase{"-1000", "Unknown error"}, MessageCase{"-1010", "The folder of the sync records is missing"},
        MessageCase{"-1020", "The phone's information could not be read"},
        MessageCase{"-1030", "Real-time sync could not be turned on"},
        MessageCase{"-1040", "Real-time sync could not be turned off"}, MessageCase{"-1060", "Sync stopped"},
        MessageCase{"-1080", "A sync is already under way"}, MessageCase{"-1090", "Automatic sync is already on"},
        MessageCase{"-1100", "Not enough free space"}, MessageCase{"-1200", "Not enough free space"},
        MessageCase{"-1210", "Not enough free space"}, MessageCase{"-1110", "The sync record could not be written"},
        MessageCase{"-1120", "The photos on this computer could not be listed"},
        MessageCase{"-1130", "The phone's photos could not be listed. Reconnect the phone, then sync again."},
        MessageCase{"-1140", "The free space could not be checked"},
        MessageCase{"-1150", "This kind of sync is not supported"},
        MessageCase{"-1170", "The phone could not be told that the sync ended"},
        MessageCase{"-1180", "The first-sync mark could not be written"},
        MessageCase{"-1190", "The sync scope could not be written"}),
    testsupport::CaseName());

TEST(SyncErrorTextTest, ACodeOutsideTheTableAndNoCodeShowTheUnknownError)
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(QStringLiteral("-4242")), QStringLiteral("Unknown error"));
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(QString()), QStringLiteral("Unknown error"));
    EXPECT_EQ(ZVSynchManager::syncErrorWithCode(QStringLiteral("-4242")).localizedDescription(),
              QStringLiteral("Unknown error"));
}

TEST(SyncErrorTextTest, TheChineseTableTranslatesEveryMessage)
{
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(ZVSyncErrorCodeRemoteFiles),
              QStringLiteral("获取文件失败，请重新连接手机后再同步"));
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(ZVSyncErrorCodeBothDiskSpace), QStringLiteral("可用空间不足"));
    for (const QString &code :
         {ZVSyncErrorCodeUnknown, ZVSyncErrorCodeTrackFolderMissing, ZVSyncErrorCodePhoneInformation,
          ZVSyncErrorCodeRealTimeOpen, ZVSyncErrorCodeRealTimeClose, ZVSyncErrorCodeStopped,
          ZVSyncErrorCodeAlreadyUnderway, ZVSyncErrorCodeAutoSyncOpened, ZVSyncErrorCodeDevice1DiskSpace,
          ZVSyncErrorCodeUpdateRecord, ZVSyncErrorCodeLocalFiles, ZVSyncErrorCodeCheckDiskSpace,
          ZVSyncErrorCodeItemType, ZVSyncErrorCodeEndNotification, ZVSyncErrorCodeFirstSync, ZVSyncErrorCodeScopes}) {
        const QString message = ZVSynchManager::errorMessageWithCode(code);
        EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](QChar c) { return c.unicode() >= 0x4e00; }))
            << code.toStdString() << " shows " << message.toStdString();
    }
}

TEST(SyncErrorTextTest, TheTableIsReadOnceAndKeptForTheProcess)
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    const QString english = ZVSynchManager::errorMessageWithCode(ZVSyncErrorCodeStopped);
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(ZVSynchManager::errorMessageWithCode(ZVSyncErrorCodeStopped), english);
}

// Building an error from a code text and a user info.
TEST(SyncErrorBuildingTest, AGivenDescriptionIsKeptAndAMissingOneIsAdded)
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    const QVariantMap own{{platform::Error::LocalizedDescriptionKey, QStringLiteral("mine")},
                          {QStringLiteral("extra"), 7}};
    const platform::Error kept = ZVSynchManager::syncErrorWithCodeUserInfo(ZVSyncErrorCodeLocalFiles, own);
    EXPECT_EQ(kept.code(), -1120);
    EXPECT_EQ(kept.userInfo(), own);

    const platform::Error added =
        ZVSynchManager::syncErrorWithCodeUserInfo(ZVSyncErrorCodeLocalFiles, QVariantMap{{QStringLiteral("extra"), 7}});
    EXPECT_EQ(added.localizedDescription(), QStringLiteral("The photos on this computer could not be listed"));
    EXPECT_EQ(added.userInfo().value(QStringLiteral("extra")).toInt(), 7);
}

TEST(SyncErrorBuildingTest, WithoutAUserInfoTheErrorCarriesNone)
{
    const platform::Error bare = ZVSynchManager::syncErrorWithCodeUserInfo(ZVSyncErrorCodeRealTimeClose, std::nullopt);
    EXPECT_EQ(bare.domain(), ZVSyncErrorDomain);
    EXPECT_EQ(bare.code(), -1040);
    EXPECT_TRUE(bare.userInfo().isEmpty());
}

TEST(SyncErrorBuildingTest, AnEmptyCodeGivesCodeZeroAndAddsNoDescription)
{
    const platform::Error error =
        ZVSynchManager::syncErrorWithCodeUserInfo(QString(), QVariantMap{{QStringLiteral("extra"), 1}});
    EXPECT_EQ(error.code(), 0);
    EXPECT_FALSE(error.userInfo().contains(platform::Error::LocalizedDescriptionKey));
}

// The combined error of a finished session and its usage events.
class SyncSessionEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A local address that is never contacted: events only wait in the list.
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));
        FRLog::sharedReporter()->waitForEventListWrites();
        QFile::remove(FRLog::sharedReporter()->eventsFilePath());
    }

    // The sync events logged so far: "A120003", or "A120004:<reason>".
    static QStringList syncEvents()
    {
        QStringList result;
        FRLog::sharedReporter()->waitForEventListWrites();
        const QVariantList list =
            platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
        for (const QVariant &entry : list) {
            const QVariantMap record = entry.toMap();
            const QString id = record.value(QStringLiteral("event_id")).toString();
            if (id == QStringLiteral("A120003"))
                result << id;
            else if (id == QStringLiteral("A120004"))
                result << id + QLatin1Char(':') +
                              record.value(QStringLiteral("event_data"))
                                  .toMap()
                                  .value(QStringLiteral("reason"))
                                  .toString();
        }
        return result;
    }

    static platform::Error error(const QString &code, const QString &description)
    {
        return platform::Error(ZVSyncErrorDomain, code.toLongLong(),
                               {{platform::Error::LocalizedDescriptionKey, description}});
    }

    static QVariantMap totalErrors(const platform::Error &total)
    {
        return total.userInfo().value(ZVSyncTotalErrorsUserInfoKey).toMap();
    }

    ZVSyncSession session;
};

TEST_F(SyncSessionEndTest, ACleanSessionHasNoErrorAndLogsSuccessOnlyWhenAsked)
{
    EXPECT_FALSE(ZVSynchManager::totalErrorWithSessionLoggingEvents(session, false));
    EXPECT_TRUE(syncEvents().isEmpty());
    EXPECT_FALSE(ZVSynchManager::totalErrorWithSessionLoggingEvents(session, true));
    EXPECT_EQ(syncEvents(), texts({"A120003"}));
}

TEST_F(SyncSessionEndTest, PreProcessErrorsLogOneEventEachWithThePhoneInformationReason)
{
    session.preProcessErrors() << error(ZVSyncErrorCodePhoneInformation, QStringLiteral("phone"))
                               << error(ZVSyncErrorCodeLocalFiles, QStringLiteral("library"));
    const platform::Error total = ZVSynchManager::totalErrorWithSessionLoggingEvents(session, true);
    EXPECT_EQ(total.domain(), ZVSyncErrorDomain);
    EXPECT_EQ(total.code(), -1000);
    EXPECT_FALSE(total.userInfo().contains(platform::Error::LocalizedDescriptionKey));
    const QVariantMap errors = totalErrors(total);
    EXPECT_EQ(errors.keys(), (texts({"-1020", "-1120"})));
    EXPECT_EQ(errors.value(QStringLiteral("-1120")).value<platform::Error>().localizedDescription(),
              QStringLiteral("library"));
    EXPECT_EQ(syncEvents(), (texts({"A120004:1", "A120004:0"}))) << "and no success event";
}

TEST_F(SyncSessionEndTest, DiskSpaceErrorsLogNoEventHere)
{
    session.preProcessErrors() << error(ZVSyncErrorCodeDevice1DiskSpace, QStringLiteral("computer full"))
                               << error(ZVSyncErrorCodeDevice2DiskSpace, QStringLiteral("phone full"))
                               << error(ZVSyncErrorCodeBothDiskSpace, QStringLiteral("both full"));
    const platform::Error total = ZVSynchManager::totalErrorWithSessionLoggingEvents(session, true);
    EXPECT_EQ(totalErrors(total).size(), 3);
    EXPECT_TRUE(syncEvents().isEmpty());
}

TEST_F(SyncSessionEndTest, PostProcessErrorsLogNoEventAndWinOverAPreProcessErrorOfTheSameCode)
{
    session.preProcessErrors() << error(ZVSyncErrorCodeUnknown, QStringLiteral("before"));
    session.sufProcessErrors() << error(ZVSyncErrorCodeUnknown, QStringLiteral("after"))
                               << error(ZVSyncErrorCodeUpdateRecord, QStringLiteral("record"));
    const platform::Error total = ZVSynchManager::totalErrorWithSessionLoggingEvents(session, true);
    const QVariantMap errors = totalErrors(total);
    EXPECT_EQ(errors.keys(), (texts({"-1000", "-1110"})));
    EXPECT_EQ(errors.value(QStringLiteral("-1000")).value<platform::Error>().localizedDescription(),
              QStringLiteral("after"));
    EXPECT_EQ(syncEvents(), texts({"A120004:0"})) << "only the pre-process error logs";
}

TEST_F(SyncSessionEndTest, AWaitingItemsSecondPassRepeatsTheErrorEventsButNotSuccess)
{
    session.preProcessErrors() << error(ZVSyncErrorCodeRemoteFiles, QStringLiteral("phone list"));
    ZVSynchManager::totalErrorWithSessionLoggingEvents(session, true);
    ZVSynchManager::totalErrorWithSessionLoggingEvents(session, false);
    EXPECT_EQ(syncEvents(), (texts({"A120004:0", "A120004:0"})));

    ZVSyncSession clean;
    ZVSynchManager::totalErrorWithSessionLoggingEvents(clean, false);
    EXPECT_EQ(syncEvents().count(QStringLiteral("A120003")), 0);
}

} // namespace
