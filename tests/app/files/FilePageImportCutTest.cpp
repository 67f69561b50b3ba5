// An import into the phone that cannot finish because the phone's storage
// fills up, in the real window over a simulated phone whose folder is a small
// file system of its own. The user is told that the phone is full, which file
// did not arrive and in which folder, and the phone keeps nothing partial of
// it, while the file copied before it arrives whole.
#include "FilePageTestSupport.h"

#include "platform/Localization.h"
#include "support/SmallFileSystem.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

using namespace filepagetest;

namespace {

class FilePageImportCutTest : public FilePageFixture
{
protected:
    std::optional<platform::AlertRequest> stopAlert() const
    {
        return alertTitled(platform::L(QStringLiteral("ImportStopped")));
    }
};

} // namespace

TEST_F(FilePageImportCutTest, AFullPhoneSaysSoAndWhichFileDidNotArriveAndKeepsNothingPartial)
{
    mkdir(QStringLiteral("Documents"));
    testsupport::SmallFileSystem phoneDisk(local(QStringLiteral("Documents")), 1024 * 1024);
    if (!phoneDisk.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << phoneDisk.error().toStdString();
    testsupport::TempDir mac;
    const QByteArray small("a whole small file");
    const QString first = mac.writeFile(QStringLiteral("a.txt"), small);
    const QString second = mac.writeFile(QStringLiteral("z.bin"), pattern(3 * 1024 * 1024, 'z'));

    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(page->importFilesFromPasteboardToDirReloadAfterImport(&data, page->currentDirectory(), true));

    ASSERT_TRUE(testsupport::waitFor([&] { return stopAlert().has_value(); }, 15000));
    const platform::AlertRequest alert = *stopAlert();
    const std::string told = alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("phone"))) << told;
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("full"))) << told;
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("“z.bin”"))) << told;
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("Documents"))) << told;
    // Not the generic failure on top of it.
    for (const platform::AlertRequest &asked : f.prompter.askedAlerts())
        EXPECT_NE(asked.title, platform::L(QStringLiteral("ZVDeviceError.StorageFull")));

    // Nothing of the cut file, no temporary of the phone; the file before it whole.
    EXPECT_EQ(entriesOf(phoneDisk.folder()), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(testsupport::readFile(local(QStringLiteral("Documents/a.txt"))), small);
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }));
}

// A phone that refuses the copy (its storage read-only): a paste (Edit >
// Paste) is answered with the file, the folder and what to do, and the phone
// holds nothing of it.
TEST_F(FilePageImportCutTest, APhoneThatRefusesThePastedFileSaysWhichFileAndWhy)
{
    mkdir(QStringLiteral("Documents"));
    testsupport::TempDir mac;
    const QString file = mac.writeFile(QStringLiteral("notes.txt"), QByteArrayLiteral("from the computer"));
    ASSERT_TRUE(ZVPhoneFolder(phonePath).setFault(QStringLiteral("readOnly"), QStringLiteral("all")));

    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(file)});
    QGuiApplication::clipboard()->setMimeData(data.release());
    page->paste(nullptr);

    ASSERT_TRUE(testsupport::waitFor([&] { return stopAlert().has_value(); }, 15000));
    EXPECT_EQ(stopAlert()->informative,
              QStringLiteral("The phone did not allow files to be written into “%1”, so “notes.txt” was not copied. "
                             "Check on the phone that this folder can be changed, or import into another folder.")
                  .arg(path(QStringLiteral("Documents"))));
    EXPECT_EQ(entriesOf(local(QStringLiteral("Documents"))), QStringList());
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }));
}
