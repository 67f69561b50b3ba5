// The application's file dialogs: where they open (the folder the request
// names, else the last one chosen for the same kind of page, else the
// folder of that kind of media, else home; never the working folder) and
// columns wide enough to read a date and a size whole.
#include "common/ZVSidebarRows.h"
#include "dialogs/TDDialogPrompter.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Checks where a file dialog starts and how wide its list columns end up, by calling
// TDDialogPrompter's static functions. The fixture installs a provider that reads `row`, so a test
// changes the kind of page just by assigning that member. The parameterized test takes one kind of
// page through the sources in turn: its media folder, a remembered choice, the media folder again
// once that choice is deleted, and a folder named by the request. The other two tests cover a
// missing media folder and a shown QFileDialog.
class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(QDir::homePath());
        // The lambda reads `row` at the time of the call, so a later assignment takes effect
        // without installing the provider again.
        TDDialogPrompter::setPageRowProvider([this] { return row; });
    }
    // The provider holds a pointer to this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { TDDialogPrompter::setPageRowProvider({}); }

    // Leaves `directory` unset, so the start folder has to come from the page's kind.
    static platform::FilePanelRequest exportRequest()
    {
        platform::FilePanelRequest request;
        request.canChooseFiles = false;
        request.canChooseDirectories = true;
        return request;
    }

    QString row;
};

struct KindCase
{
    const char *name;
    QString row;
    QStandardPaths::StandardLocation location;
};

// Takes the parameter through WithParamInterface because FileDialogTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class FileDialogKindTest : public FileDialogTest, public ::testing::WithParamInterface<KindCase>
{
};

} // namespace

TEST_P(FileDialogKindTest, OpensInThePagesMediaFolderThenWhereTheUserLastChose)
{
    const KindCase &c = GetParam();
    row = c.row;
    const QString media = QStandardPaths::writableLocation(c.location);
    ASSERT_TRUE(QDir().mkpath(media));
    // If the media folder were also the working folder, the next check could pass for the wrong
    // reason.
    ASSERT_NE(QDir::cleanPath(media), QDir::cleanPath(QDir::currentPath()));
    EXPECT_EQ(TDDialogPrompter::startFolder(exportRequest()), media);

    // A choice is remembered for this kind of page; another kind keeps its own.
    const QString chosen = QDir::homePath() + QStringLiteral("/Exports/") + QString::fromLatin1(c.name);
    ASSERT_TRUE(QDir().mkpath(chosen));
    TDDialogPrompter::rememberChoice({chosen}, QString());
    EXPECT_EQ(TDDialogPrompter::startFolder(exportRequest()), chosen);
    // Picks a kind other than the one under test: the Files case switches to audio, the other
    // cases switch to files.
    row = c.row == ZVSidebarRows::SidebarFile ? ZVSidebarRows::SidebarAudio : ZVSidebarRows::SidebarFile;
    EXPECT_NE(TDDialogPrompter::startFolder(exportRequest()), chosen);
    row = c.row;

    // A remembered folder that went away gives the media folder again.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    EXPECT_EQ(TDDialogPrompter::startFolder(exportRequest()), media);

    // A folder the request names wins.
    testsupport::TempDir named;
    platform::FilePanelRequest request = exportRequest();
    request.directory = named.path();
    EXPECT_EQ(TDDialogPrompter::startFolder(request), named.path());
    // A file chosen remembers the folder it lies in.
    const QString file = named.writeFile(QStringLiteral("in/song.mp3"), "x");
    // `row` is back at the tested kind, so this choice replaces the deleted one; the expected
    // folder is the file's parent, `in`.
    TDDialogPrompter::rememberChoice({file}, QString());
    EXPECT_EQ(TDDialogPrompter::startFolder(exportRequest()), named.filePath(QStringLiteral("in")));
}

// The two photo pages share the pictures folder but are different rows; for Files the media folder
// is home itself.
INSTANTIATE_TEST_SUITE_P(
    Pages, FileDialogKindTest,
    ::testing::Values(KindCase{"PhonePhotos", ZVSidebarRows::SidebarPhonePicture, QStandardPaths::PicturesLocation},
                      KindCase{"ComputerPhotos", ZVSidebarRows::SidebarLocalPicture, QStandardPaths::PicturesLocation},
                      KindCase{"Music", ZVSidebarRows::SidebarAudio, QStandardPaths::MusicLocation},
                      KindCase{"Videos", ZVSidebarRows::SidebarVideo, QStandardPaths::MoviesLocation},
                      KindCase{"Files", ZVSidebarRows::SidebarFile, QStandardPaths::HomeLocation}),
    testsupport::CaseName());

TEST_F(FileDialogTest, AMissingMediaFolderGivesHome)
{
    row = ZVSidebarRows::SidebarVideo;
    QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).removeRecursively();
    EXPECT_EQ(TDDialogPrompter::startFolder(exportRequest()), QDir::homePath());
}

TEST_F(FileDialogTest, TheDialogOpensThereWithColumnsWideEnoughToRead)
{
    row = ZVSidebarRows::SidebarPhonePicture;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    testsupport::TempDir scratch;
    QFile(scratch.writeFile(QStringLiteral("x"), "x")).copy(pictures + QStringLiteral("/a long photo name.jpg"));

    QFileDialog dialog;
    // Qt's own dialog is needed here: a native one has no `treeView` child to find and measure.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    platform::FilePanelRequest request = exportRequest();
    request.prompt = QStringLiteral("Export");
    TDDialogPrompter::prepareFileDialog(dialog, request);
    EXPECT_EQ(QDir::cleanPath(dialog.directory().absolutePath()), QDir::cleanPath(pictures));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);

    dialog.show();
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return list->isVisible(); }));
    TDDialogPrompter::makeColumnsReadable(dialog);
    const QHeaderView *header = list->header();
    ASSERT_GE(header->count(), 4);
    const QFontMetrics metrics(list->font());
    // Two-digit day, month, hour and minute make the short date about as long as it gets.
    const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    EXPECT_GT(header->sectionSize(3), metrics.horizontalAdvance(date));
    // Just below the step to the next unit, since 1,024 MiB is 1 GiB, so this is a long size text.
    EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("1,023.9 MiB")));
    // The labels are measured in the header's font, which may differ from the list's.
    for (int column = 0; column < header->count(); ++column) {
        const QString label = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GT(header->sectionSize(column), QFontMetrics(header->font()).horizontalAdvance(label)) << column;
    }
    // The name column keeps a fair share, however the dialog is sized.
    EXPECT_GE(header->sectionSize(0), 20 * metrics.averageCharWidth());
    dialog.reject();
}
