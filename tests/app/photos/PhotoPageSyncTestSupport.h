#pragma once
// What the photo page's sync, album-edit and action tests share: the
// computer page over the real library of the test's HOME (loaded, on its
// album tab), its album tiles, the rename editor driven as the user types,
// and the alerts the page asked through the scripted prompter.

#include "../sync/SyncHarness.h"

#include "photos/browser/ZVFileNameEditor.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"

#include "Views/IBCollectionView/IBCollectionView.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace photosynctest {

// A real JPEG the library and the phone both take as a photo.
inline QByteArray photoBytes(int seed)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv(seed * 47 % 360, 180, 200));
}

// The computer page, loaded from the library on disk.
inline std::unique_ptr<ZVPhotoViewController> loadedComputerPage()
{
    auto page = std::make_unique<ZVPhotoLocalViewController>();
    page->view()->resize(900, 700);
    page->view()->show();
    bool loaded = false;
    QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { loaded = true; });
    page->setDeviceDone();
    EXPECT_TRUE(testsupport::waitFor([&] { return loaded; }, 20000));
    testsupport::runQueuedEvents();
    return page;
}

inline void showTab(ZVPhotoViewController &page, qint64 tag)
{
    ZVSegButton *tabs = page.folderButton();
    for (int i = 0; i < tabs->segmentCount(); ++i) {
        tabs->setSelectedSegment(i);
        if (tabs->selectedTag() == tag)
            break;
    }
    page.folderAction(tabs);
    testsupport::runQueuedEvents();
}

inline qint64 indexOfAlbum(const ZVPhotoViewController &page, const QString &name)
{
    const ZVPhotoAlbumViewModelList albums = page.pmodelAlbums()->itemlist();
    for (qint64 i = 0; i < albums.size(); ++i)
        if (albums.at(i)->displayname() == name)
            return i;
    return -1;
}

inline ZVPhotoAlbumViewModelPtr albumNamed(const ZVPhotoViewController &page, const QString &name)
{
    const qint64 index = indexOfAlbum(page, name);
    return index < 0 ? nullptr : page.pmodelAlbums()->itemlist().at(index);
}

// Selects the album's tile alone and answers it (scrolled into view).
inline ZVPhotoAlbumItemView *selectAlbum(ZVPhotoViewController &page, const QString &name)
{
    const qint64 index = indexOfAlbum(page, name);
    EXPECT_GE(index, 0) << name.toStdString();
    if (index < 0)
        return nullptr;
    const IBSectionIndexSet pair(0, index);
    page.gridView()->scrollToIndexSet(pair);
    page.gridView()->selectItemWithIndexSetByExtendingSelection(pair, false);
    testsupport::runQueuedEvents();
    return qobject_cast<ZVPhotoAlbumItemView *>(page.gridView()->itemViewWithIndexSet(pair));
}

// Replaces the open rename editor's text as typed and presses Return.
inline void typeIntoRenameEditor(const QString &text)
{
    ZVFileNameEditor *editor = ZVPhotoAlbumItemView::renameEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// The informative texts of the alerts asked so far.
inline QStringList alertTexts(const platform::ScriptedPrompter &prompter)
{
    QStringList texts;
    for (const platform::AlertRequest &request : prompter.askedAlerts())
        texts << request.title + QLatin1Char('|') + request.informative;
    return texts;
}

inline bool waitSyncIdle()
{
    return testsupport::waitFor(
        [] { return !ZVSynchManager::sharedManager()->isSyncIngForItem(syncharness::SyncHarness::item()); }, 60000);
}

// The computer page over the library and a simulated phone, with alerts
// answered by the scripted prompter and waiting sync starts let through soon.
class ComputerPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
    }
    void TearDown() override
    {
        page.reset();
        platform::Prompter::setCurrent(nullptr);
    }

    platform::ScriptedPrompter prompter;
    syncharness::SyncHarness h;
    std::unique_ptr<ZVPhotoViewController> page;
};

} // namespace photosynctest
