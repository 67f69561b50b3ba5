// The attachment strip and its tiles as real widgets: widths, tile pictures,
// thumbnails, saving and the pending actions of downloads, the menu, the
// delete question, opening, and a screenshot.
#include "AttachTestSupport.h"

#include "attach/QNAttachmentImageCell.h"
#include "attach/QNAttachmentQuickLookPreviewItem.h"
#include "attach/QNAttachmentRules.h"
#include "attach/QNAttachmentView.h"
#include "attach/ZVAttachmentProgressBar.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using namespace attachtest;

// Makes records without a path and without a note, which is how the strip sees attachments that
// still have to be downloaded. The tests fill in whatever else they need.
QList<QNAttachModelPtr> records(int count, qint64 type = 80)
{
    QList<QNAttachModelPtr> list;
    for (int i = 0; i < count; ++i) {
        auto attach = std::make_shared<QNAttachModel>();
        attach->setType(type);
        attach->setName(QStringLiteral("file%1.txt").arg(i));
        // The index is padded with zeros to 12 digits, so record 3 ends in 000000000003. Ids
        // differ within one call, but two calls start again from 0 and give the same ids.
        attach->setLocal_uuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        list << attach;
    }
    return list;
}

struct WidthCase
{
    const char *name;
    int count;
    double width;
};

class StripWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(StripWidthTest, TheStripGrowsByATilePerAttachmentUpToFourteen)
{
    EXPECT_EQ(QNAttachmentView::viewWidthWithAttachments(records(GetParam().count)), GetParam().width);
}

// An empty strip is 26 wide. From one tile on the width is 36 + 25 * count: 36 + 25 = 61 and 36 +
// 14 * 25 = 386. Twenty records give the width of fourteen, because no more tiles are shown.
INSTANTIATE_TEST_SUITE_P(Counts, StripWidthTest,
                         ::testing::Values(WidthCase{"none", 0, 26}, WidthCase{"one", 1, 61},
                                           WidthCase{"fourteen", 14, 386}, WidthCase{"twenty", 20, 386}),
                         testsupport::CaseName());

struct KindCase
{
    const char *name;
    const char *path;
    const char *image;
};

class TileKindTest : public ::testing::TestWithParam<KindCase>
{
};

// Only the text of the path is looked at; none of these files exist.
TEST_P(TileKindTest, TheFileKindChoosesTheTilePicture)
{
    EXPECT_EQ(QNAttachmentImageCell::kindImageNameWithPath(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().image));
}

// Unlike the type codes, this lookup ignores case: PNG and DOCX are recognised. The order of the
// checks shows in .ts, which is taken as audio before video is considered. An unknown extension
// and an empty path both end at att_other. The picture names are compared letter for letter,
// att_nembers included.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TileKindTest,
    ::testing::Values(KindCase{"picture", "/s/a.png", "att_photo_bg"},
                      KindCase{"capital picture", "/s/a.PNG", "att_photo_bg"},
                      KindCase{"audio", "/s/a.flac", "att_music"},
                      KindCase{"ts is audio first", "/s/a.ts", "att_music"}, KindCase{"video", "/s/a.mkv", "att_video"},
                      KindCase{"apk", "/s/a.apk", "att_apk"}, KindCase{"excel", "/s/a.xlsx", "att_excel"},
                      KindCase{"word", "/s/a.DOCX", "att_word"}, KindCase{"powerpoint", "/s/a.pptx", "att_ppt"},
                      KindCase{"keynote", "/s/a.key", "att_keynote"},
                      KindCase{"numbers", "/s/a.numbers", "att_nembers"}, KindCase{"pages", "/s/a.page", "att_pages"},
                      KindCase{"pdf", "/s/a.pdf", "att_pdf"}, KindCase{"text", "/s/a.rtf", "att_txt"},
                      KindCase{"archive", "/s/a.7z", "att_zip"}, KindCase{"other", "/s/a.bin", "att_other"},
                      KindCase{"no path", "", "att_other"}),
    testsupport::CaseName());

TEST(TileThumbnailTest, APictureGetsItsThumbnailAndAnEmptyOneFallsBackToTheFrame)
{
    testsupport::TempDir dir;
    // The picture is wider than it is high, while the expected thumbnail is 14 by 16, so the
    // thumbnail's size does not follow the proportions of the picture.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(220, 30, 30));
    const QString path = dir.filePath(QStringLiteral("red.PNG"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    const QImage thumbnail = QNAttachmentImageCell::thumbnailImageWithPath(path);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(14, 16));
    QNAttachmentImageCell cell;
    cell.reloadWithFilePath(path);
    EXPECT_EQ(cell.imageName(), QStringLiteral("thumbnail"));

    // The extension still says picture, but zero bytes cannot be decoded. The thumbnail is null
    // and the cell falls back to the frame instead of staying blank.
    const QString empty = dir.writeFile(QStringLiteral("empty.png"), QByteArray());
    EXPECT_TRUE(QNAttachmentImageCell::thumbnailImageWithPath(empty).isNull());
    cell.reloadWithFilePath(empty);
    EXPECT_EQ(cell.imageName(), QStringLiteral("att_photo_bg"));
    EXPECT_FALSE(cell.image().isNull());
}

class StripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The opener is set on the class, not on one strip. This one only notes the path and
        // reports success, so no application is started during the tests.
        QNAttachmentView::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Requests for a download are just collected and nothing is fetched. A test plays the end
        // of the download itself by calling finish.
        strip.setDownloadTarget(&target, [this](const QNAttachModelPtr &attach) { downloads << attach; });
        strip.resize(400, 26);
    }
    // The opener captures this fixture and would outlive it, so it has to be taken back after each
    // test.
    void TearDown() override { QNAttachmentView::setFileOpener(nullptr); }

    // The records are set before reloadData, which builds the tiles from them. The tiles may
    // appear later; tests that need them wait for visibleItemViews.
    void show(const QList<QNAttachModelPtr> &list)
    {
        strip.setAttachments(list);
        strip.reloadData();
        strip.show();
    }
    void select(int index)
    {
        strip.collectionView()->selectItemWithIndexSet(
            IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, index));
    }
    // Posts the same announcement as a real download. The localPath key is present only when a
    // path is given, just as a failed download leaves it out. The strip matches the announcement
    // to its records by localID.
    static void finish(const QString &localID, const QString &status, const QString &path = QString())
    {
        QVariantMap info{{QStringLiteral("localID"), localID}, {QStringLiteral("status"), status}};
        if (!path.isEmpty())
            info.insert(QStringLiteral("localPath"), path);
        QNAttachmentRules::postDownLoadActionNotification(info);
    }

    testsupport::TempDir dir;
    PrompterScope prompts;
    // Declared before strip, so it is destroyed after it and stays valid for as long as the strip
    // knows it.
    QObject target;
    QNAttachmentView strip;
    QStringList opened;
    QList<QNAttachModelPtr> downloads;
};

TEST_F(StripTest, TheVoiceRecordingIsNeverATileAndAtMostFourteenAreShown)
{
    // 20 ordinary records plus one of type 1 in front make 21. The strip keeps 20 of them and
    // shows 14 tiles, so the limit applies to the display and not to the list.
    QList<QNAttachModelPtr> list = records(20);
    list.prepend(records(1, 1).first());
    show(list);
    EXPECT_EQ(strip.attachments().size(), 20);
    EXPECT_EQ(strip.collectionView()->itemCountInSectionIndex(0), 14);
    EXPECT_EQ(strip.viewWidth(), 386);
    EXPECT_FALSE(strip.separatorRect().isEmpty());
    // Without attachments the separator has nothing to separate and its rectangle is empty.
    show({});
    EXPECT_TRUE(strip.separatorRect().isEmpty());
}

TEST_F(StripTest, SavingOverAnExistingFileAlertsAndLeavesItUntouched)
{
    // This local string hides the fixture's list of the same name inside this test. It is the real
    // download location of the running process, so report.txt is removed before and after.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(downloads);
    auto attach = records(1).first();
    attach->setQuipnote_aid(3);
    // The name carries a folder part, and the file must still land directly in the download
    // folder.
    attach->setName(QStringLiteral("../report.txt"));
    attach->setLocal_path(dir.writeFile(QStringLiteral("stored.txt"), QByteArray("new")));
    QFile::remove(downloads + QStringLiteral("/report.txt"));
    show({attach});
    select(0);
    strip.saveToDownload();
    EXPECT_EQ(testsupport::readFile(downloads + QStringLiteral("/report.txt")), QByteArray("new"))
        << "saved under the last component of its name";
    // The saved copy is given other content, so that a second save that overwrote it would show as
    // "new" below.
    QFile out(downloads + QStringLiteral("/report.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("old");
    out.close();
    strip.saveToDownload();
    EXPECT_EQ(prompts.alertTitles(), QStringList{QStringLiteral("FileExistsAlert")});
    EXPECT_EQ(testsupport::readFile(downloads + QStringLiteral("/report.txt")), QByteArray("old"));
    QFile::remove(downloads + QStringLiteral("/report.txt"));
}

TEST_F(StripTest, ANameThatIsOnlyDotsIsNeverSaved)
{
    auto attach = records(1).first();
    attach->setName(QStringLiteral(".."));
    attach->setLocal_path(dir.writeFile(QStringLiteral("s.txt"), QByteArray("x")));
    // The name is refused before the target folder is made, which is why even the folder out must
    // not exist afterwards.
    EXPECT_FALSE(strip.saveAttachmentToFolder(attach, dir.filePath(QStringLiteral("out"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

TEST_F(StripTest, ARecordNotHereIsDownloadedAndCopiedWhenItArrives)
{
    auto attach = records(1).first();
    show({attach});
    const QString destination = dir.filePath(QStringLiteral("chosen.txt"));
    // False means not saved yet: there is no local file, so the strip asks for a download and
    // remembers the destination under the record's id.
    EXPECT_FALSE(strip.saveAttachmentToPath(attach, destination));
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_TRUE(strip.toSaveAttachments().contains(attach->local_uuid()));

    // Announcements reach every strip, including those for other notes. One with an unknown id
    // must leave the waiting save alone.
    finish(QStringLiteral("00000000-0000-4000-8000-999999999999"), QStringLiteral("SUCCESS"), QStringLiteral("/x"));
    EXPECT_TRUE(strip.toSaveAttachments().contains(attach->local_uuid())) << "another note's download";

    const QString arrived = dir.writeFile(QStringLiteral("arrived.txt"), QByteArray("from the cloud"));
    // The copy is made from the path in the announcement, and the waiting entry is dropped once it
    // has been used.
    finish(attach->local_uuid(), QStringLiteral("SUCCESS"), arrived);
    EXPECT_EQ(testsupport::readFile(destination), QByteArray("from the cloud"));
    EXPECT_TRUE(strip.toSaveAttachments().isEmpty());

    // The record still has no path of its own, so this save waits for a download as well.
    strip.saveAttachmentToPath(attach, dir.filePath(QStringLiteral("second.txt")));
    finish(attach->local_uuid(), QStringLiteral("FAIL"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("second.txt"))));
    EXPECT_TRUE(strip.toSaveAttachments().isEmpty()) << "a failure forgets the save";
}

TEST_F(StripTest, OpeningDownloadsFirstAndNeverHandsAProgramToTheOpener)
{
    auto attach = records(1).first();
    show({attach});
    // Nothing to open yet: the strip asks for the download and opens the file when its
    // announcement comes.
    strip.openAttachment(attach);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(downloads.size(), 1);
    const QString arrived = dir.writeFile(QStringLiteral("a.txt"), QByteArray("text"));
    finish(attach->local_uuid(), QStringLiteral("SUCCESS"), arrived);
    EXPECT_EQ(opened, QStringList{arrived});

    // Named as text but a desktop entry inside. The check has to be made on the file that arrived,
    // since nothing was known about its content when opening was asked for.
    const QString entry = dir.writeFile(QStringLiteral("b.txt"), QByteArray("[Desktop Entry]\nExec=sh -c x\n"));
    strip.openAttachment(attach);
    finish(attach->local_uuid(), QStringLiteral("SUCCESS"), entry);
    EXPECT_EQ(opened.size(), 1) << "a desktop entry is not opened";
}

TEST_F(StripTest, ATilesSpinnerRunsUntilItsDownloadEndsAndAFailureIsMarked)
{
    auto list = records(2);
    show(list);
    // The tiles are created while events are handled, so looking one up right after show could
    // find nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return strip.collectionView()->visibleItemViews().size() == 2; }));
    auto *tile = qobject_cast<QNAttachmentImageCell *>(strip.collectionView()->itemViewWithIndexSet(
        IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 0)));
    ASSERT_TRUE(tile);
    strip.downloadAttachment(list.first());
    EXPECT_TRUE(tile->progressBar()->isLoading());
    // The announcement carries the id of the second record. The first tile must compare ids and
    // keep spinning.
    finish(list.at(1)->local_uuid(), QStringLiteral("FAIL"));
    EXPECT_TRUE(tile->progressBar()->isLoading()) << "another tile's download";
    finish(list.first()->local_uuid(), QStringLiteral("FAIL"));
    EXPECT_FALSE(tile->progressBar()->isLoading());
    EXPECT_FALSE(tile->isDownSuccess());
    EXPECT_TRUE(tile->hasFailImage());
    // The kind comes from the local path and not from the name. The record has no path, so the
    // tile shows att_other although it is called file0.txt.
    EXPECT_EQ(tile->imageName(), QStringLiteral("att_other"));
}

TEST_F(StripTest, TheMenuOfARecordWithoutNoteHasNoSaveItemsAndDeletingAsksNothing)
{
    QList<QNAttachModelPtr> list = records(2);
    // Just the second record belongs to a stored note. That decides both which menu items appear
    // and whether deleting asks first.
    list.at(1)->setQuipnote_aid(9);
    show(list);
    QList<QList<QNAttachModelPtr>> deleted;
    struct Delegate : QNAttachmentViewDelegate
    {
        // A local struct cannot capture variables of the test, so the list to fill is handed in
        // through this pointer.
        QList<QList<QNAttachModelPtr>> *out;
        void attachmentViewDidDeleteAttachments(QNAttachmentView *, const QList<QNAttachModelPtr> &d) override
        {
            out->append(d);
        }
    } delegate;
    delegate.out = &deleted;
    strip.setDelegate(&delegate);

    // Nothing is selected in this test: deleteFile further down acts on the tile the menu was
    // opened for.
    QMenu *menu = strip.menuForIndexSet(IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 0));
    ASSERT_TRUE(menu);
    QStringList names;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    // Compared by object name and without the separators. The names are part of what is tested, so
    // they have to match the code exactly, oepnFile included.
    EXPECT_EQ(names, (QStringList{QStringLiteral("oepnFile"), QStringLiteral("deleteFile")}));
    // The file name takes the place of %@ directly, with no space added, so this reads "Quick
    // Lookfile0.txt".
    EXPECT_EQ(menu->actions().first()->text(),
              QStringLiteral("Quick Look%@").replace(QStringLiteral("%@"), list.first()->name()));
    // The first record has no note, so the delegate is told at once.
    strip.deleteFile();
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
    ASSERT_EQ(deleted.size(), 1);

    menu = strip.menuForIndexSet(IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 1));
    EXPECT_EQ(menu->actions().size(), 6) << "Quick Look, Save as, Save to Download, Delete and two separators";
    // The question is asked inside deleteFile, so the answer has to be queued before it. The
    // answer is an index into the buttons: 0 is Delete, 1 is Cancel.
    prompts.prompter.queueAlertAnswer(1); // Cancel
    strip.deleteFile();
    ASSERT_EQ(prompts.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompts.prompter.askedAlerts().first().buttons,
              (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    // Still the one deletion from the first record: cancelling must not reach the delegate.
    EXPECT_EQ(deleted.size(), 1) << "cancelled";
}

TEST_F(StripTest, PreviewOfARecordNotHereWaitsForItsDownload)
{
    // Stands in for the preview window and notes what the strip asks of it. It keeps the item it
    // was given, so the test can watch that item change.
    struct Panel : QNAttachmentPreviewPanel
    {
        bool visible = false;
        QNAttachmentQuickLookPreviewItem *item = nullptr;
        int reloads = 0;
        bool isVisible() const override { return visible; }
        void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *i) override
        {
            item = i;
            visible = true;
        }
        void reloadData() override { ++reloads; }
        void orderOut() override { visible = false; }
    } panel;
    // The shared panel is global and this one lives on the stack, so it is taken back at the end
    // of the test.
    QNAttachmentPreviewPanel::setShared(&panel);
    auto list = records(1);
    show(list);
    select(0);
    strip.oepnFile();
    ASSERT_TRUE(panel.item);
    // The panel opens at once with the title alone; the address stays empty until the file is
    // there.
    EXPECT_TRUE(panel.item->previewItemURL().isEmpty());
    EXPECT_EQ(panel.item->previewItemTitle(), list.first()->name());
    EXPECT_EQ(strip.toPreviewAttachment(), list.first());
    finish(list.first()->local_uuid(), QStringLiteral("SUCCESS"), QStringLiteral("/tmp/arrived.txt"));
    // The item already on show gets its address and the panel is reloaded once; no second item is
    // made. The path need not exist, since nothing reads it here.
    EXPECT_EQ(panel.item->previewItemURL(), QUrl::fromLocalFile(QStringLiteral("/tmp/arrived.txt")));
    EXPECT_EQ(panel.reloads, 1);

    strip.downloadToPreviewAttachment(list.first());
    finish(list.first()->local_uuid(), QStringLiteral("FAIL"));
    EXPECT_FALSE(panel.visible) << "the panel closes when its download fails";
    QNAttachmentPreviewPanel::setShared(nullptr);
}

TEST_F(StripTest, ClicksOpenAFileHereAndDownloadAMissingOneWithItsSpinner)
{
    auto list = records(2);
    list.first()->setLocal_path(dir.writeFile(QStringLiteral("here.txt"), QByteArray("x")));
    // A path is set but no file is there. A click has to check the file itself, as a path alone
    // does not prove that it is still present.
    list.at(1)->setLocal_path(dir.filePath(QStringLiteral("gone.txt")));
    show(list);
    ASSERT_TRUE(testsupport::waitFor([&] { return strip.collectionView()->visibleItemViews().size() == 2; }));
    const auto first = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 0);
    const auto second = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 1);
    // The handlers are called directly instead of sending mouse events, so the result does not
    // depend on where the tiles are laid out.
    strip.collectionViewDidClickItemView(strip.collectionView(), first);
    EXPECT_TRUE(downloads.isEmpty()) << "a file that is here needs no download";
    // The missing file is asked for again, and the spinner of its own tile starts.
    strip.collectionViewDidClickItemView(strip.collectionView(), second);
    EXPECT_EQ(downloads, QList<QNAttachModelPtr>{list.at(1)});
    auto *tile = qobject_cast<QNAttachmentImageCell *>(strip.collectionView()->itemViewWithIndexSet(second));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->progressBar()->isLoading());
    strip.collectionViewDidDoubleClickItemView(strip.collectionView(), first);
    EXPECT_EQ(opened, QStringList{list.first()->local_path()});
    // A path set whose file has gone is still handed over: nothing opens.
    strip.collectionViewDidDoubleClickItemView(strip.collectionView(), second);
    // The recording opener counts the call; a double click does not look whether the file exists
    // and starts no download.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(StripTest, DeleteAndSpaceActOnTheSelectedTiles)
{
    // Needs only the visible flag, because this test is about Space opening and closing the panel.
    struct Panel : QNAttachmentPreviewPanel
    {
        bool visible = false;
        bool isVisible() const override { return visible; }
        void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *) override { visible = true; }
        void reloadData() override {}
        void orderOut() override { visible = false; }
    } panel;
    QNAttachmentPreviewPanel::setShared(&panel);
    struct Delegate : QNAttachmentViewDelegate
    {
        int deletes = 0;
        void attachmentViewDidDeleteAttachments(QNAttachmentView *, const QList<QNAttachModelPtr> &) override
        {
            ++deletes;
        }
    } delegate;
    strip.setDelegate(&delegate);
    show(records(2));
    select(0);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The key acts on the selected tile, so select(0) has to come first. The record has no path,
    // and the panel opens all the same.
    strip.collectionViewDidKeyDownEvent(strip.collectionView(), &space);
    EXPECT_TRUE(panel.visible);
    strip.collectionViewDidKeyDownEvent(strip.collectionView(), &space);
    EXPECT_FALSE(panel.visible) << "Space closes it again";
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // The records belong to no note, so no question is asked and the delegate is called straight
    // away.
    strip.collectionViewDidKeyDownEvent(strip.collectionView(), &backspace);
    EXPECT_EQ(delegate.deletes, 1);
    // The same key with the same selection: the count staying at 1 is due to the disabled state
    // alone.
    strip.setEnable(false);
    strip.collectionViewDidKeyDownEvent(strip.collectionView(), &backspace);
    EXPECT_EQ(delegate.deletes, 1) << "a disabled strip deletes nothing";
    QNAttachmentPreviewPanel::setShared(nullptr);
}

TEST_F(StripTest, DraggingOutWritesTheSelectedFilesIntoTheDropFolder)
{
    auto list = records(3);
    // The name tries to leave the drop folder; the file must arrive there as escape.txt.
    list.at(0)->setName(QStringLiteral("../../escape.txt"));
    list.at(0)->setLocal_path(dir.writeFile(QStringLiteral("a.txt"), QByteArray("one")));
    list.at(1)->setName(QStringLiteral("b.txt"));
    list.at(1)->setLocal_path(dir.writeFile(QStringLiteral("b.txt"), QByteArray("two")));
    show(list);
    strip.collectionView()->selectItemWithIndexSets(
        {IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 0),
         IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 1),
         IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 2)});
    testsupport::TempDir drop;
    EXPECT_TRUE(strip.collectionViewDragPromisedFilesOfTypes(strip.collectionView()).has_value());
    // The files are written during this call, and the names returned are those actually written.
    // The third record has no file, so it is missing from the list and goes to the download
    // instead.
    const auto names = strip.collectionViewNamesOfPromisedFilesDroppedAtDestination(strip.collectionView(),
                                                                                    QUrl::fromLocalFile(drop.path()));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QStringList{QStringLiteral("escape.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(testsupport::readFile(drop.filePath(QStringLiteral("escape.txt"))), QByteArray("one"));
    EXPECT_EQ(downloads, QList<QNAttachModelPtr>{list.at(2)}) << "the record not here is downloaded";
}

TEST_F(StripTest, TheStripDrawsItsButtonSeparatorAndTiles)
{
    testsupport::TempDir files;
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 220));
    const QString png = files.filePath(QStringLiteral("sky.png"));
    ASSERT_TRUE(picture.save(png));
    QList<QNAttachModelPtr> list = records(6);
    // One path per record, six in all. The last is empty, which gives a tile for a record that is
    // not here yet.
    const QStringList paths{png,
                            files.writeFile(QStringLiteral("a.pdf"), "x"),
                            files.writeFile(QStringLiteral("b.docx"), "x"),
                            files.writeFile(QStringLiteral("c.mp3"), "x"),
                            files.writeFile(QStringLiteral("d.zip"), "x"),
                            QString()};
    for (int i = 0; i < list.size(); ++i)
        list.at(i)->setLocal_path(paths.at(i));
    QWidget window;
    window.setAutoFillBackground(true);
    window.setStyleSheet(QStringLiteral("background: #3a3f47"));
    window.resize(220, 40);
    // The window is its parent and deletes it, so there is no delete in the test.
    auto *shown = new QNAttachmentView(&window);
    shown->setAttachments(list);
    // The width is taken from the strip after its attachments are set: 36 + 6 * 25 = 186, checked
    // at the end.
    shown->setGeometry(8, 7, int(shown->viewWidth()), 26);
    shown->reloadData();
    window.show();
    // All six tiles have to exist before the picture is taken, or the strip would be shot half
    // empty.
    ASSERT_TRUE(testsupport::waitFor([&] { return shown->collectionView()->visibleItemViews().size() == 6; }));
    const QImage shot = window.grab().toImage();
    // The picture is saved for people to look at. No pixels are compared; the test fails only if
    // it cannot be written.
    ASSERT_TRUE(shot.save(screenshotFolder() + QStringLiteral("/quipnotes-attachment-strip.png")));
    EXPECT_EQ(shown->width(), 186);
}

} // namespace
