// What an export or import that stopped says of the files copied before the
// stop: nothing when there were none, "the file" for one, the number for
// several, and the same places otherwise.
#include "content/ZVPageTransfer.h"
#include "content/ZVRightViewController.h"

#include "platform/Localization.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// One row of the table at the end of the file. Rows are filled by position, so a field added or
// moved here shifts the values in each of them.
struct StopTextCase
{
    const char *name;
    const char *key;
    QStringList arguments; // the places other than the count
    // Where the count goes among the arguments, from 0 (before the first) to their number (after
    // the last). It follows the order in which the sentence names things: file, count, folder in
    // PhoneGoneThree makes it 1, while DiskFullOne tells of the copied file after folder and file,
    // which makes it 2.
    qsizetype countAt;
    // Picks the wording as well as filling a place: 0 leaves the copied files out, 1 gives a
    // sentence without a number, and the larger counts are written as digits.
    quint64 copied;
    // The full English text, quotation marks included, so a change to an English wording has to be
    // made here as well.
    QString expected;
};

class TransferStopTexts : public ::testing::TestWithParam<StopTextCase>
{
protected:
    // The rows compare whole English sentences, so the language is fixed before each of them and
    // does not depend on the computer that runs the tests.
    void SetUp() override { platform::Localization::setLanguage(QStringLiteral("en")); }
    // The language is not held by the fixture and would stay in force for later tests of the same
    // program, so the choice of English is dropped again.
    void TearDown() override { platform::Localization::setLanguage(QString()); }
};

// These only fill places in sentences; no such file or folder has to exist.
const QString kFile = QStringLiteral("z.bin");
const QString kFolder = QStringLiteral("/home/u/Export");

} // namespace

// The formatting is a static function, so a row needs no phone, page or running transfer.
TEST_P(TransferStopTexts, TellTheFilesCopiedBeforeOnlyWhenThereAreSome)
{
    const StopTextCase &c = GetParam();
    const QString text = ZVPageTransfer::formattedWithCopiedCount(c.key, c.arguments, c.countAt, c.copied);
    EXPECT_EQ(text, c.expected);
    // This check and the next follow from the equality while it holds. When it fails they still
    // run, since EXPECT does not end the test, and point to a particular cause: here, a count of
    // zero told to the user.
    EXPECT_FALSE(text.contains(QStringLiteral("(0)"))) << text.toStdString();
    // A percent sign left over means a place that was not filled, as when a sentence has more
    // places than there are arguments and count.
    EXPECT_FALSE(text.contains(QStringLiteral("%"))) << text.toStdString();
}

// Each key has a row for 0 and at least one for a larger count, so both wordings are pinned. The
// arguments stay the same within a key: PhoneGoneNone passes the folder although its sentence does
// not name it, because the count alone decides which sentence is used. With {kFile, kFolder}, 1
// and 3, the places are filled in the order z.bin, 3, /home/u/Export.
INSTANTIATE_TEST_SUITE_P(
    Texts, TransferStopTexts,
    ::testing::Values(
        StopTextCase{"PhoneGoneNone",
                     "ExportStoppedPhoneGone",
                     {kFile, kFolder},
                     1,
                     0,
                     QStringLiteral("The phone was disconnected while “z.bin” was being copied. Nothing of that file "
                                    "was kept on this computer.")},
        StopTextCase{"PhoneGoneOne",
                     "ExportStoppedPhoneGone",
                     {kFile, kFolder},
                     1,
                     1,
                     QStringLiteral("The phone was disconnected while “z.bin” was being copied. Nothing of that file "
                                    "was kept on this computer. The file copied before it is complete in "
                                    "“/home/u/Export”.")},
        StopTextCase{"PhoneGoneThree",
                     "ExportStoppedPhoneGone",
                     {kFile, kFolder},
                     1,
                     3,
                     QStringLiteral("The phone was disconnected while “z.bin” was being copied. Nothing of that file "
                                    "was kept on this computer. The 3 files copied before it are complete in "
                                    "“/home/u/Export”.")},
        StopTextCase{"PhoneGoneBeforeFileNone",
                     "ExportStoppedPhoneGoneBeforeFile",
                     {kFolder},
                     0,
                     0,
                     QStringLiteral("The phone was disconnected before the export was finished. Nothing partial was "
                                    "kept in “/home/u/Export”.")},
        StopTextCase{"PhoneGoneBeforeFileTwo",
                     "ExportStoppedPhoneGoneBeforeFile",
                     {kFolder},
                     0,
                     2,
                     QStringLiteral("The phone was disconnected before the export was finished. The 2 files copied "
                                    "are complete in “/home/u/Export”; nothing partial was kept.")},
        StopTextCase{"DiskFullNone",
                     "ExportStoppedDiskFull",
                     {kFolder, kFile},
                     2,
                     0,
                     QStringLiteral("The disk of this computer is full: there is no room in “/home/u/Export” for "
                                    "“z.bin”. Nothing of that file was kept. Free some space and export again.")},
        StopTextCase{"DiskFullOne",
                     "ExportStoppedDiskFull",
                     {kFolder, kFile},
                     2,
                     1,
                     QStringLiteral("The disk of this computer is full: there is no room in “/home/u/Export” for "
                                    "“z.bin”. Nothing of that file was kept. The file copied before it is complete. "
                                    "Free some space and export again.")},
        StopTextCase{"DiskFullBeforeFileNone",
                     "ExportStoppedDiskFullBeforeFile",
                     {kFolder},
                     1,
                     0,
                     QStringLiteral("The disk of this computer is full: there is no more room in “/home/u/Export”. "
                                    "Nothing partial was kept. Free some space and export again.")},
        StopTextCase{"DiskFullBeforeFileFive",
                     "ExportStoppedDiskFullBeforeFile",
                     {kFolder},
                     1,
                     5,
                     QStringLiteral("The disk of this computer is full: there is no more room in “/home/u/Export”. "
                                    "Nothing partial was kept; the 5 files copied are complete. Free some space and "
                                    "export again.")},
        StopTextCase{"PhoneFullNone",
                     "ImportStoppedPhoneFull",
                     {QStringLiteral("/sdcard/Documents"), kFile},
                     2,
                     0,
                     QStringLiteral("The phone's storage is full: there is no room in “/sdcard/Documents” for "
                                    "“z.bin”. Nothing of that file was kept on the phone. Free some space on the "
                                    "phone and import again.")},
        StopTextCase{"PhoneFullTwo",
                     "ImportStoppedPhoneFull",
                     {QStringLiteral("/sdcard/Documents"), kFile},
                     2,
                     2,
                     QStringLiteral("The phone's storage is full: there is no room in “/sdcard/Documents” for "
                                    "“z.bin”. Nothing of that file was kept on the phone. The 2 files copied before "
                                    "it are complete. Free some space on the phone and import again.")},
        StopTextCase{"PhoneFullBeforeFileNone",
                     "ImportStoppedPhoneFullBeforeFile",
                     {QStringLiteral("/sdcard/Documents")},
                     1,
                     0,
                     QStringLiteral("The phone's storage is full: there is no more room in “/sdcard/Documents”. "
                                    "Nothing partial was kept on the phone. Free some space on the phone and import "
                                    "again.")},
        StopTextCase{"PhoneFullBeforeFileOne",
                     "ImportStoppedPhoneFullBeforeFile",
                     {QStringLiteral("/sdcard/Documents")},
                     1,
                     1,
                     QStringLiteral("The phone's storage is full: there is no more room in “/sdcard/Documents”. "
                                    "Nothing partial was kept on the phone; the file copied is complete. Free some "
                                    "space on the phone and import again.")}),
    testsupport::CaseName());
