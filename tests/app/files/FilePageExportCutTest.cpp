// An export from the file page that cannot finish, in the real window over a
// simulated phone: the phone unplugged in the middle of a file, and a disk
// of this computer that fills up. The user is told that the export stopped,
// at which file, where, and that nothing of that file was kept; and indeed
// nothing partial is left in the folder, while the files copied before are
// whole.
#include "FilePageTestSupport.h"

#include "platform/Localization.h"
#include "support/SmallFileSystem.h"
#include "zorviacore/ZVLocalFileSink.h"

#include <QDir>
#include <QPointer>

using namespace filepagetest;

namespace {

class FilePageExportCutTest : public FilePageFixture
{
protected:
    // The alert that told of the stop, if one did.
    std::optional<platform::AlertRequest> stopAlert() const
    {
        return alertTitled(platform::L(QStringLiteral("ExportStopped")));
    }
    static bool writingStarted(const QString &folder)
    {
        for (const QString &name : entriesOf(folder))
            if (name.startsWith(ZVLocalFileSink::TemporaryPrefix))
                return true;
        return false;
    }
    // Selects the two files of Documents and exports them into the folder.
    QPointer<ZVFileViewController> exportDocuments(const QString &folder)
    {
        ZVFileViewController *page = open();
        if (!page || !openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))))
            return nullptr;
        page->selectItemByExtendingSelection(entry(page, QStringLiteral("a.txt")), false);
        page->selectItemByExtendingSelection(entry(page, QStringLiteral("z.bin")), true);
        f.prompter.queueFilePanelAnswer({folder});
        page->exportMenuAction(nullptr);
        return page;
    }
};

} // namespace

TEST_F(FilePageExportCutTest, UnpluggingDuringAnExportSaysWhereItStoppedAndKeepsNothingPartial)
{
    const QByteArray small("a whole small file");
    write(QStringLiteral("Documents/a.txt"), small);
    write(QStringLiteral("Documents/z.bin"), pattern(6 * 1024 * 1024, 'z'));
    // Slow enough to unplug in the middle of the large file.
    ASSERT_TRUE(ZVPhoneFolder(phonePath).setFault(QStringLiteral("slowTransferBytesPerSecond"), 1024 * 1024));
    testsupport::TempDir mac;
    QPointer<ZVFileViewController> page = exportDocuments(mac.path());
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(testsupport::waitFor([&] { return writingStarted(mac.path()); }, 15000));
    ASSERT_TRUE(testsupport::waitFor([&] { return entriesOf(mac.path()).contains(QStringLiteral("a.txt")); }, 15000));

    ASSERT_TRUE(ZVPhoneFolder(phonePath).setTransport(ZVPhoneFolder::TransportNone));
    ASSERT_TRUE(testsupport::waitFor([&] { return stopAlert().has_value(); }, 15000));
    const platform::AlertRequest alert = *stopAlert();
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("“z.bin”"))) << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(mac.path())) << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("disconnected"))) << alert.informative.toStdString();
    // Nothing of the cut file, no temporary; the file before it whole.
    EXPECT_EQ(entriesOf(mac.path()), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(testsupport::readFile(mac.filePath(QStringLiteral("a.txt"))), small);
    // Told once.
    int told = 0;
    for (const platform::AlertRequest &asked : f.prompter.askedAlerts())
        told += asked.title == alert.title ? 1 : 0;
    EXPECT_EQ(told, 1);
}

// Cut in the first file: there are no files copied before it to speak of.
TEST_F(FilePageExportCutTest, UnpluggingInTheFirstFileSaysNothingOfFilesCopiedBefore)
{
    write(QStringLiteral("Documents/z.bin"), pattern(6 * 1024 * 1024, 'z'));
    ASSERT_TRUE(ZVPhoneFolder(phonePath).setFault(QStringLiteral("slowTransferBytesPerSecond"), 1024 * 1024));
    testsupport::TempDir mac;
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("z.bin")), false);
    f.prompter.queueFilePanelAnswer({mac.path()});
    page->exportMenuAction(nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return writingStarted(mac.path()); }, 15000));

    ASSERT_TRUE(ZVPhoneFolder(phonePath).setTransport(ZVPhoneFolder::TransportNone));
    ASSERT_TRUE(testsupport::waitFor([&] { return stopAlert().has_value(); }, 15000));
    const QString told = stopAlert()->informative;
    EXPECT_TRUE(told.contains(QStringLiteral("“z.bin”"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("copied before"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("(0)"))) << told.toStdString();
    EXPECT_TRUE(entriesOf(mac.path()).isEmpty());
}

TEST_F(FilePageExportCutTest, AFullDiskSaysSoAndWhereAndKeepsNothingPartial)
{
    testsupport::TempDir mac;
    const QString folder = mac.filePath(QStringLiteral("Small Disk"));
    testsupport::SmallFileSystem disk(folder, 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << disk.error().toStdString();
    const QByteArray small("a whole small file");
    write(QStringLiteral("Documents/a.txt"), small);
    write(QStringLiteral("Documents/z.bin"), pattern(3 * 1024 * 1024, 'z'));
    QPointer<ZVFileViewController> page = exportDocuments(folder);
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(testsupport::waitFor([&] { return stopAlert().has_value(); }, 15000));
    const platform::AlertRequest alert = *stopAlert();
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("full"))) << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(folder)) << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("“z.bin”"))) << alert.informative.toStdString();
    EXPECT_FALSE(alert.informative.contains(platform::L(QStringLiteral("ZVDeviceError.IOFailure"))));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/a.txt")), small);
    ASSERT_TRUE(testsupport::waitFor([&] { return page && !page->isImportingOrExporting(); }));
}
