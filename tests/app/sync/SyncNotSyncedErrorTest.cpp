// The error of a run that left photos behind, as the views read it: why each
// device failure counts (the side whose disk is full, a name that cannot be
// held, anything else), and a message that gives the count, each reason and
// the photos' names.

#include "support/CaseName.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncLocalDevice.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSynchManager.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Checks how failures of single photos become one error that a view can show. A table of errors
// goes through reasonOfError, which picks a reason for each; the tests further down build lists of
// photos with reasons, pass them to errorWithFiles, and read the result back through its count,
// its text and its user info. The texts are compared word for word, so they depend on the current
// language: the message fixture sets English before each test, and two tests switch to Chinese
// midway. No sync runs here and no phone is needed, since every error is made by hand.
struct ReasonCase
{
    const char *name;
    platform::Error error;
    ZVSyncNotSyncedReason reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReasonCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ReasonCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncNotSyncedReasonTest : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(SyncNotSyncedReasonTest, EachFailureIsToldByTheSideThatAnsweredIt)
{
    EXPECT_EQ(ZVSyncNotSynced::reasonOfError(GetParam().error), GetParam().reason);
}

// An errno value as the library side reports it. The domain matters as much as the number: ENOSPC
// in this domain means the computer's disk, while a full phone comes as a ZVDeviceError.
platform::Error posix(int code)
{
    return platform::Error(QStringLiteral("NSPOSIXErrorDomain"), code);
}

// Several causes share a reason, so the rows pin both the grouping and the borders.
// HostStorageFull and StorageFull both come from ZVDeviceError, yet the first counts for the
// computer and the second for the phone. CopyFailed is the fallback: a vanished file, EISDIR and
// even a null error end there. The last argument turns each parameter into a test name, which
// GoogleTest requires to be unique in the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Errors, SyncNotSyncedReasonTest,
    ::testing::Values(ReasonCase{"LibraryWriteOutOfSpace", posix(ENOSPC), ZVSyncNotSyncedReason::ComputerDiskFull},
                      ReasonCase{"LibraryWriteOverQuota", posix(EDQUOT), ZVSyncNotSyncedReason::ComputerDiskFull},
                      ReasonCase{"DownloadOntoAFullComputer",
                                 ZVDeviceError::errorWithCode(ZVDeviceError::HostStorageFull),
                                 ZVSyncNotSyncedReason::ComputerDiskFull},
                      ReasonCase{"UploadOntoAFullPhone", ZVDeviceError::errorWithCode(ZVDeviceError::StorageFull),
                                 ZVSyncNotSyncedReason::PhoneStorageFull},
                      ReasonCase{"NameTooLongForTheLibrary", posix(ENAMETOOLONG), ZVSyncNotSyncedReason::NameNotHeld},
                      ReasonCase{"NameWithoutPlaceInTheLibrary",
                                 platform::Error(ZVSyncLocalDevice::ErrorDomain, ZVSyncLocalDevice::ErrorRefusedPath),
                                 ZVSyncNotSyncedReason::NameNotHeld},
                      ReasonCase{"NameThePhoneRefuses", ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName),
                                 ZVSyncNotSyncedReason::NameNotHeld},
                      ReasonCase{"AVanishedPhoneFile", ZVDeviceError::errorWithCode(ZVDeviceError::NotFound),
                                 ZVSyncNotSyncedReason::CopyFailed},
                      ReasonCase{"AFolderInThePhotosPlace", posix(EISDIR), ZVSyncNotSyncedReason::CopyFailed},
                      ReasonCase{"NoErrorAtAll", platform::Error(), ZVSyncNotSyncedReason::CopyFailed},
                      ReasonCase{"APushMetTheLibrarysCopyChanged", ZVSyncNotSynced::changedSinceLastSyncError(true),
                                 ZVSyncNotSyncedReason::ChangedOnComputerSinceLastSync},
                      ReasonCase{"APushMetThePhonesCopyChanged", ZVSyncNotSynced::changedSinceLastSyncError(false),
                                 ZVSyncNotSyncedReason::ChangedOnPhoneSinceLastSync}),
    testsupport::CaseName());

class SyncNotSyncedMessageTest : public ::testing::Test
{
protected:
    // Runs before each test, so a test that ended in zh_CN, even by a failed check, cannot change
    // the texts the next one compares.
    void SetUp() override { platform::Localization::setLanguage(QStringLiteral("en")); }
    void TearDown() override { platform::Localization::setLanguage(QString()); }
};

TEST_F(SyncNotSyncedMessageTest, TheMessageGivesTheCountEachReasonAndTheFirstNames)
{
    QList<ZVSyncNotSyncedFile> files;
    // Five photos with one reason are more than a reason line names: the text below lists IMG_0 to
    // IMG_2 and sums up the other two as "and 2 more".
    for (int i = 0; i < 5; ++i)
        files.append(
            {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i), ZVSyncNotSyncedReason::ComputerDiskFull});
    // A second reason with a single photo gives a line of its own, in the singular and without a
    // "more" part.
    files.append({QStringLiteral("/ROOT__DIR/DCIM/Camera/case.jpg"), ZVSyncNotSyncedReason::CaseClash});

    const platform::Error error = ZVSyncNotSynced::errorWithFiles(files);
    EXPECT_EQ(error.domain(), ZVSyncErrorDomain);
    // The number is written out so that a changed value of the code shows up here, which a
    // comparison with the constant would not do.
    EXPECT_EQ(error.code(), -1220);
    EXPECT_EQ(ZVSyncNotSynced::countOfError(error), 6);
    // The first line gives the total, then comes one line per reason with its own count, here 5 +
    // 1 = 6. Names are shown without the leading "/ROOT__DIR/".
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("6 photos were not synced.\n"
                             "5 did not fit: this computer's disk is full. (DCIM/Camera/IMG_0.jpg, "
                             "DCIM/Camera/IMG_1.jpg, DCIM/Camera/IMG_2.jpg, and 2 more)\n"
                             "1 differs from another photo of the same folder only in upper and lower case. "
                             "(DCIM/Camera/case.jpg)"));
    // The text names only four of the photos, but the user info keeps all six, so code that needs
    // the full list must read it from there and not from the message.
    EXPECT_EQ(error.userInfo().value(ZVSyncNotSynced::FilesUserInfoKey).toList().size(), 6);

    // Found among the errors of a complete notification, after others.
    const QVariantMap userInfo{{ZVSyncSufPrecessErrorUserInfoKey,
                                QVariant::fromValue(QList<platform::Error>{
                                    ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeEndNotification), error})}};
    // The end-notification error stands first in the list, so a lookup that took the first entry
    // would give a count of 0 here.
    EXPECT_EQ(ZVSyncNotSynced::countOfError(ZVSyncNotSynced::errorOfUserInfo(userInfo)), 6);
    EXPECT_EQ(ZVSyncNotSynced::shortMessageWithCount(6), QStringLiteral("6 photos not synced"));
    EXPECT_EQ(ZVSyncNotSynced::shortMessageWithCount(1), QStringLiteral("1 photo not synced"));
}

TEST_F(SyncNotSyncedMessageTest, EachReasonSpeaksOfOnePhotoInTheSingularAndOfSeveralInThePlural)
{
    struct Case
    {
        ZVSyncNotSyncedReason reason;
        const char *one;
        const char *several;
    };
    // Both wordings are spelled out because more than the verb can change: "its copy" becomes
    // "their copies", and the disk-full line does not change at all apart from the number.
    const Case cases[] = {
        {ZVSyncNotSyncedReason::ComputerDiskFull, "1 did not fit: this computer's disk is full.",
         "2 did not fit: this computer's disk is full."},
        {ZVSyncNotSyncedReason::PhoneStorageFull, "1 did not fit: the phone's storage is full.",
         "2 did not fit: the phone's storage is full."},
        {ZVSyncNotSyncedReason::NameNotHeld,
         "1 has a name the photo library cannot hold (too long, or a folder name with \"___\").",
         "2 have names the photo library cannot hold (too long, or a folder name with \"___\")."},
        {ZVSyncNotSyncedReason::CaseClash,
         "1 differs from another photo of the same folder only in upper and lower case.",
         "2 differ from another photo of the same folder only in upper and lower case."},
        {ZVSyncNotSyncedReason::CopyFailed, "1 could not be copied.", "2 could not be copied."},
        {ZVSyncNotSyncedReason::NotReached, "1 was not reached before the sync ended.",
         "2 were not reached before the sync ended."},
        {ZVSyncNotSyncedReason::UnreadableOnComputer,
         "1 could not be read on this computer and stayed as before on both sides.",
         "2 could not be read on this computer and stayed as before on both sides."},
        {ZVSyncNotSyncedReason::UnreadableOnPhone,
         "1 could not be read on the phone and stayed as before on both sides.",
         "2 could not be read on the phone and stayed as before on both sides."},
        {ZVSyncNotSyncedReason::EmptyOnComputer,
         "1 is empty (0 bytes) on this computer and stayed as before on both sides.",
         "2 are empty (0 bytes) on this computer and stayed as before on both sides."},
        {ZVSyncNotSyncedReason::EmptyOnPhone, "1 is empty (0 bytes) on the phone and stayed as before on both sides.",
         "2 are empty (0 bytes) on the phone and stayed as before on both sides."},
        {ZVSyncNotSyncedReason::NameTakenMeanwhile,
         "1 met a file saved at its place during the sync; that file was kept, and the next sync takes the photo up "
         "again.",
         "2 met files saved at their places during the sync; those files were kept, and the next sync takes the "
         "photos up again."},
        {ZVSyncNotSyncedReason::ChangedOnComputerSinceLastSync,
         "1 was left as it is on both sides: its copy on this computer changed since the last sync, and a full sync "
         "compares both sides.",
         "2 were left as they are on both sides: their copies on this computer changed since the last sync, and a "
         "full sync compares both sides."},
        {ZVSyncNotSyncedReason::ChangedOnPhoneSinceLastSync,
         "1 was left as it is on both sides: its copy on the phone changed since the last sync, and a full sync "
         "compares both sides.",
         "2 were left as they are on both sides: their copies on the phone changed since the last sync, and a full "
         "sync compares both sides."},
    };
    // The line of the reason in the message for that many photos.
    const auto reasonLine = [](ZVSyncNotSyncedReason reason, int count) {
        // All photos get the same reason, so the message has exactly two lines: the total at index
        // 0 and the reason at index 1, which section(…, 1, 1) cuts out.
        QList<ZVSyncNotSyncedFile> files;
        for (int i = 0; i < count; ++i)
            files.append({QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i), reason});
        return ZVSyncNotSynced::errorWithFiles(files).localizedDescription().section(QLatin1Char('\n'), 1, 1);
    };
    for (const Case &c : cases) {
        // Names the row in a failure, as all rows share the same checks.
        SCOPED_TRACE(c.one);
        EXPECT_EQ(reasonLine(c.reason, 1), QString::fromUtf8(c.one) + QStringLiteral(" (DCIM/Camera/IMG_0.jpg)"));
        EXPECT_EQ(reasonLine(c.reason, 2),
                  QString::fromUtf8(c.several) + QStringLiteral(" (DCIM/Camera/IMG_0.jpg, DCIM/Camera/IMG_1.jpg)"));
    }
    // The Chinese table holds the texts for one photo too.
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    // reasonLine builds a new error on each call, so its text is made after the switch of
    // language. Only the start is compared: an English text left in place would begin "1 did" or
    // "1 has" and fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.one);
        const QString line = reasonLine(c.reason, 1);
        EXPECT_TRUE(line.startsWith(QStringLiteral("1 张"))) << line.toStdString();
    }
}

TEST_F(SyncNotSyncedMessageTest, APushsOwnReasonIsTranslatedAndNamesTheSideWhoseCopyChanged)
{
    // Makes the error afresh on each call, so that the description can follow the language set at
    // that moment.
    const auto descriptionOf = [](bool onComputer) {
        return ZVSyncNotSynced::changedSinceLastSyncError(onComputer).localizedDescription();
    };
    EXPECT_EQ(descriptionOf(true),
              QStringLiteral("The library's copy changed since the last sync; a full sync compares both sides"));
    EXPECT_EQ(descriptionOf(false),
              QStringLiteral("The phone's copy changed since the last sync; a full sync compares both sides"));
    // Neither side's error is a failure to copy, and neither borrows the
    // other's: each is told by a reason line of its own.
    EXPECT_NE(ZVSyncNotSynced::changedSinceLastSyncError(true).domain(), ZVSyncLocalDevice::ErrorDomain);
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(descriptionOf(true), QStringLiteral("照片库中的副本自上次同步后已更改；完整同步会比较两边"));
    EXPECT_EQ(descriptionOf(false), QStringLiteral("手机上的副本自上次同步后已更改；完整同步会比较两边"));
    // The entry comes from fileOfFailure, the path from a failed copy to a listed photo, instead
    // of a reason set by hand. This covers the whole way from the push's error to the Chinese
    // reason line.
    const platform::Error left = ZVSyncNotSynced::errorWithFiles({ZVSyncNotSynced::fileOfFailure(
        QStringLiteral("/ROOT__DIR/DCIM/Camera/photo_cyan.jpg"), ZVSyncNotSynced::changedSinceLastSyncError(false))});
    // "changed since" occurs in the English text of either side, so this catches the push's own
    // wording carried over untranslated into the message.
    EXPECT_FALSE(left.localizedDescription().contains(QStringLiteral("changed since"))) << "no English inside";
    EXPECT_TRUE(left.localizedDescription().contains(QStringLiteral("它在手机上的副本自上次同步后已更改")))
        << left.localizedDescription().toStdString();
}

TEST_F(SyncNotSyncedMessageTest, NothingLeftBehindIsNoError)
{
    // An empty list gives a null error, so a caller can pass on whatever it collected without
    // checking for emptiness first.
    EXPECT_TRUE(ZVSyncNotSynced::errorWithFiles({}).isNull());
    EXPECT_TRUE(ZVSyncNotSynced::errorOfUserInfo({}).isNull());
    EXPECT_TRUE(ZVSyncNotSynced::shortMessageWithCount(0).isEmpty());
    // The code alone, without photos, is no count.
    EXPECT_EQ(ZVSyncNotSynced::countOfError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeFilesNotSynced)), 0);
}

} // namespace
