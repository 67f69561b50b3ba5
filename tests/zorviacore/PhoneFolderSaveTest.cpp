// A phone folder's files on a full disk: each save keeps the earlier file
// byte for byte and no temporary, the caller gets the error, and the
// zorvia-phone tool says so and exits with failure.

#include "support/CaseName.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The file size limit that plays the full disk. It has to stay below what each tested save writes,
// or the save would succeed; the fixture writes its files without it.
constexpr qint64 kFullDiskBytes = 16;

// One way of saving a file of the phone: save runs it, and fileName tells which file must survive.
// fileName is a reference, so the string it is bound to has to outlive the case; a temporary would
// leave it dangling.
struct PhoneSaveCase
{
    const char *name;
    const QString &fileName;
    std::function<bool(const ZVPhoneFolder &phone, platform::Error *error)> save;
};

// A phone with all three of its files written.
class PhoneFolderFixture : public ::testing::Test
{
protected:
    // The asserts matter because the tests compare against these files: a setup that failed
    // halfway would leave nothing to be kept.
    void SetUp() override
    {
        ASSERT_TRUE(
            ZVPhoneFolder::create(path, {{QStringLiteral("serialNumber"), QStringLiteral("KEEPME1")}}, {}, nullptr));
        ASSERT_TRUE(phone.setTransport(ZVPhoneFolder::TransportUSB));
        ASSERT_TRUE(ZVPhoneFolder::writeJson(path + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName,
                                             QVariantList{QVariantMap{{QStringLiteral("text"), QStringLiteral("x")}}}));
    }
    // The order of these members counts: path is taken from phones, and phone from path.
    // Destruction runs in reverse, so the temporary folder outlives the phone that refers to it.
    testsupport::TempDir phones;
    const QString path = phones.filePath(QStringLiteral("P1"));
    const ZVPhoneFolder phone{path};
};

// Adds the parameter to the plain fixture, so the parameterized saves and the tool test start from
// the same phone.
class PhoneFolderFullDiskTest : public PhoneFolderFixture, public ::testing::WithParamInterface<PhoneSaveCase>
{
};

using PhoneToolFullDiskTest = PhoneFolderFixture;

TEST_P(PhoneFolderFullDiskTest, KeepsTheEarlierFileAndAnswersTheError)
{
    const QString file = path + QLatin1Char('/') + GetParam().fileName;
    const QByteArray before = testsupport::readFile(file);
    // An empty text here would let the later comparison pass for a file that was never there.
    ASSERT_FALSE(before.isEmpty());

    // Only the save runs under the limit. The result is a number: 0 when the save answered false
    // and also filled in the error, 1 when either is missing.
    const int told = testsupport::runWithFileSizeLimit(kFullDiskBytes, [&] {
        platform::Error error;
        const bool saved = GetParam().save(phone, &error);
        return !saved && error ? 0 : 1;
    });

    EXPECT_EQ(told, 0) << "the save answered success on a full disk";
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_EQ(testsupport::temporariesBeside(file), QStringList());
    // Reads the identity back through the phone folder, also in the cases that save another file,
    // to show that it still parses and holds its serial number.
    EXPECT_EQ(phone.identity().value(QStringLiteral("serialNumber")).toString(), QStringLiteral("KEEPME1"));
}

// 4096 one-byte characters, far above the 16 bytes allowed, so whatever JSON holds this text
// cannot fit.
const QString LongText = QString(4096, QLatin1Char('x'));

// The connection file appears twice because setTransport and setFault each have to pass the error
// on. The fault gets a text where its name suggests a number; only its length matters here.
INSTANTIATE_TEST_SUITE_P(
    Files, PhoneFolderFullDiskTest,
    ::testing::Values(PhoneSaveCase{"UpdateIdentity", ZVPhoneFolder::IdentityFileName,
                                    [](const ZVPhoneFolder &phone, platform::Error *error) {
                                        return phone.updateIdentity({{QStringLiteral("phoneName"), LongText}}, error);
                                    }},
                      PhoneSaveCase{"SetTransport", ZVPhoneFolder::ConnectionFileName,
                                    [](const ZVPhoneFolder &phone, platform::Error *error) {
                                        return phone.setTransport(LongText, error);
                                    }},
                      PhoneSaveCase{"SetFault", ZVPhoneFolder::ConnectionFileName,
                                    [](const ZVPhoneFolder &phone, platform::Error *error) {
                                        return phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), LongText,
                                                              error);
                                    }},
                      PhoneSaveCase{"Clipboard", ZVPhoneFolder::ClipboardFileName,
                                    [](const ZVPhoneFolder &phone, platform::Error *error) {
                                        return ZVPhoneFolder::writeJson(phone.path() + QLatin1Char('/') +
                                                                            ZVPhoneFolder::ClipboardFileName,
                                                                        QVariantList{LongText}, error);
                                    }}),
    testsupport::CaseName());

TEST_F(PhoneToolFullDiskTest, SaysTheSetFailedAndExitsWithFailure)
{
    const QString file = path + QLatin1Char('/') + ZVPhoneFolder::IdentityFileName;
    const QByteArray before = testsupport::readFile(file);

    QProcess tool;
    tool.setProgram(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"));
    // Both values go in one call. The file must end up unchanged, so the short battery value may
    // not be saved when the long name fails.
    tool.setArguments(
        {QStringLiteral("set"), path, QStringLiteral("phoneName=") + LongText, QStringLiteral("batteryPercentage=12")});
    // Set before the start, so that the limit holds for the tool from its beginning and not for
    // this test process.
    testsupport::limitFileSize(&tool, kFullDiskBytes);
    tool.start();
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());

    // Going over a file size limit can kill a process by signal, and the exit code means something
    // only after a normal exit, so this is checked as well.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("could not update ") + path)) << qPrintable(errors);
    // A write beyond the size limit fails with EFBIG, not with the ENOSPC of a disk that is really
    // full, so the tool has to show that system message.
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << qPrintable(errors);
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_EQ(testsupport::temporariesBeside(file), QStringList());
}

} // namespace
