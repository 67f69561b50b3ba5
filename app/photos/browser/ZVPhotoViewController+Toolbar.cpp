// The toolbar's slots and the grid's frame, the status text, the selection
// operations the other page work builds on, the image finder, the empty-space
// menu, Get Info and the guard on a disabled delete button.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVViewModel+DataProvider.h"

#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

namespace {

// Places a child by a frame whose origin is the parent's bottom-left corner.
void setBottomLeftFrame(QWidget *view, const QRectF &frame, qreal parentHeight)
{
    // A null view is skipped. The flip turns a bottom-left origin into Qt's top-left one: in a
    // 60-point bar, a frame at y 5 with height 25 ends up with its top at 60 - 5 - 25 = 30.
    if (view)
        view->setGeometry(platform::Geometry::flipped(frame, parentHeight).toRect());
}

qreal barHeight(const QWidget *bar)
{
    return bar->height();
}

} // namespace

// ---------------------------------------------------------------- layout

void ZVPhotoViewController::layoutSubView()
{
    // The base may call this early, so the add-album button stands for all of the page's own
    // widgets. The layout calls below, several of which use their widgets unchecked, rely on that
    // test.
    ZVRightViewController::layoutSubView();
    // The base lays out before the page's own views exist.
    if (!m_addAlbumButton)
        return;
    // This goes first because the time and add-album buttons take their x from the delete button's
    // new position.
    layoutDeleteButton();
    layoutTimeButton();
    layoutAddAlbumButton();
    layoutFolderButton();
    layoutSyncConfigButton();
    layoutClearButton();
    layoutBackButton();
    layoutPathView();
    // Must follow layoutPathView: the grid's height depends on whether the path view has a parent
    // by now, and on its height.
    setGridFrame();
    layoutOverlays();
}

void ZVPhotoViewController::layoutDeleteButton()
{
    ZVNavbarView *bar = navbarView();
    ZVButton *button = deleteButton();
    setBottomLeftFrame(button,
                       QRectF(bar->width() - bar->rightMargin() - button->width(), bar->bottomButtonY(),
                              button->width(), button->height()),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutFolderButton()
{
    if (!m_folderButton)
        return;
    ZVNavbarView *bar = navbarView();
    // The width is read only after sizeToFit, so the centring uses the size the button needs for
    // its current content.
    m_folderButton->sizeToFit();
    const qreal width = m_folderButton->width();
    // Rounding keeps the button on whole points: a bar 801 wide and a button 200 wide give 300.5,
    // placed at 301.
    setBottomLeftFrame(m_folderButton, QRectF(std::round((bar->width() - width) / 2), bar->bottomButtonY(), width, 25),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutSyncConfigButton()
{
    ZVNavbarView *bar = navbarView();
    setBottomLeftFrame(m_syncConfigButton,
                       QRectF(bar->leftMargin(), bar->bottomButtonY(), m_syncConfigButton->width(), 25),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutClearButton()
{
    ZVNavbarView *bar = navbarView();
    // Ends at the same right margin as the delete button, so both occupy one slot, but this one
    // has a fixed 40 by 27 size.
    setBottomLeftFrame(m_clearButton, QRectF(bar->width() - bar->rightMargin() - 40, bar->bottomButtonY(), 40, 27),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutBackButton()
{
    ZVButton *button = backButton();
    // A back button without a parent is not on the bar and needs no place. When it is, it starts
    // at the same left margin as the sync config button.
    if (!button || !button->parentWidget())
        return;
    ZVNavbarView *bar = navbarView();
    setBottomLeftFrame(button, QRectF(bar->leftMargin(), bar->bottomButtonY(), button->width(), button->height()),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutPathView()
{
    ZVPathView *path = pathView();
    navbarView()->setHasPathView(false);
    // The path strip belongs to the album tab only. Without a folder button no tab counts as
    // selected, and the strip is taken off.
    const bool albumTab = m_folderButton && m_folderButton->selectedTag() == FolderAlbum;
    if (!albumTab) {
        // Detaching also hides the widget and ends the parent's ownership of it. setGridFrame
        // reads the missing parent as "no strip" and gives the space back to the grid.
        if (path->parentWidget())
            path->setParent(nullptr);
        return;
    }
    QWidget *root = view();
    // Visibility is set only when the strip is attached, so later layouts leave it as it is. Qt
    // hides a widget on setParent, which is why it has to be set again here. The strip shows only
    // for an open album that is not the garbage album.
    if (path->parentWidget() != root) {
        path->setParent(root);
        path->setHidden(!m_pmodelOpenedAlbum || isGarbageAlbum(m_pmodelOpenedAlbum));
    }
    // Measured from the bottom, this y puts the strip at the very top of the page: with a root 600
    // high and a strip of 30, the origin is 570 and the top is 0.
    setBottomLeftFrame(path, QRectF(0, root->height() - kPathBarHeight, navbarView()->width(), kPathBarHeight),
                       root->height());
    // Keeps the strip above its siblings in the root view, such as the grid.
    path->raise();
}

void ZVPhotoViewController::layoutTimeButton()
{
    if (!m_timeButton || !m_timeButton->parentWidget())
        return;
    ZVNavbarView *bar = navbarView();
    m_timeButton->sizeToFit();
    const qreal width = m_timeButton->width();
    // Leaves a gap of 10 before the delete button: with that button at x 700 and a width of 80,
    // this one starts at 610.
    setBottomLeftFrame(m_timeButton, QRectF(deleteButton()->x() - 10 - width, bar->bottomButtonY(), width, 25),
                       barHeight(bar));
}

void ZVPhotoViewController::layoutAddAlbumButton()
{
    // The pointer itself is not tested here, because layoutSubView returns before this call when
    // the button does not exist.
    if (!m_addAlbumButton->parentWidget())
        return;
    ZVNavbarView *bar = navbarView();
    const qreal width = m_addAlbumButton->width();
    setBottomLeftFrame(m_addAlbumButton, QRectF(deleteButton()->x() - width - 10, bar->bottomButtonY(), width, 25),
                       barHeight(bar));
}

void ZVPhotoViewController::setGridFrame()
{
    if (!m_gridView)
        return;
    QWidget *root = view();
    const qreal width = root->width();
    const qreal height = root->height();
    // Room is reserved only while the strip is attached and an ordinary album is open, matching
    // the condition under which layoutPathView unhides it.
    const bool pathShown = m_pmodelOpenedAlbum && !isGarbageAlbum(m_pmodelOpenedAlbum) && pathView()->parentWidget();
    const qreal pathHeight = pathShown ? pathView()->height() : 0;
    // The bottom 20 points stay free for the status strip. With a root 600 high and a path strip
    // of 30, the grid is 550 high and its top lies 30 below the root's top.
    setBottomLeftFrame(m_gridView, QRectF(0, 20, width, height - pathHeight - 20), height);
    // The status strip, taller than the 20 points left free, lies over the
    // grid's bottom edge.
    m_gridView->setBottomCoveredHeight(std::max(0, StatusViewHeight - 20));
}

// ---------------------------------------------------------------- the base's questions

QWidget *ZVPhotoViewController::firstResponder() const
{
    return m_gridView;
}

ZVViewModelPtr ZVPhotoViewController::currentDirectory() const
{
    // Without a folder button the tag is -1, meant to match neither tab, so the result is null.
    // Callers must also expect null for an album that has no file behind it.
    const qint64 tag = m_folderButton ? m_folderButton->selectedTag() : -1;
    if (tag == FolderCamera)
        return ZVViewModelDataProvider::initWithZVFileDataProvider(m_cameraRoot, m_dataProvider);
    if (tag == FolderAlbum && m_pmodelOpenedAlbum && m_pmodelOpenedAlbum->zvfile())
        return ZVViewModelDataProvider::initWithZVFileDataProvider(m_pmodelOpenedAlbum->zvfile(), m_dataProvider);
    return {};
}

QStringList ZVPhotoViewController::allowedFileTypes() const
{
    // Extensions are lower case and carry no dot. findAllImages does not consult this list but
    // asks ZVFile::isSupportedImageExt.
    return {QStringLiteral("jpg"),  QStringLiteral("jpg_"), QStringLiteral("jpeg"),
            QStringLiteral("gif"),  QStringLiteral("png"),  QStringLiteral("bmp"),
            QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif")};
}

// ---------------------------------------------------------------- selection

ZVViewModelList ZVPhotoViewController::itemsForIndexSets(const QList<IBSectionIndexSet> &pairs) const
{
    // An open album answers with its photos. Otherwise, in the album list, the albums themselves
    // are the items, and with neither the result is empty.
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemsForIndexSets(pairs);
    ZVViewModelList items;
    // This test has to come before std::get, which throws if the variant holds another model.
    if (isShowingAlbumList())
        for (const ZVPhotoAlbumViewModelPtr &album :
             std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemsForIndexSets(pairs))
            items.append(album);
    return items;
}

ZVViewModelList ZVPhotoViewController::selectedViewModelItems() const
{
    return m_gridView ? itemsForIndexSets(m_gridView->selectedItemIndexSets()) : ZVViewModelList();
}

ZVViewModelList ZVPhotoViewController::sortedSelectedViewModelItems() const
{
    if (!m_gridView)
        return {};
    // The index sets are sorted rather than the items, since the grid can give a position only for
    // an index set. The items are looked up afterwards from the ordered pairs.
    QList<IBSectionIndexSet> pairs = m_gridView->selectedItemIndexSets();
    std::stable_sort(pairs.begin(), pairs.end(), [this](const IBSectionIndexSet &a, const IBSectionIndexSet &b) {
        return m_gridView->indexForIndexSet(a) < m_gridView->indexForIndexSet(b);
    });
    return itemsForIndexSets(pairs);
}

ZVViewModelList ZVPhotoViewController::deletingViewModelItems() const
{
    ZVViewModelList items;
    // Clearing everything ignores the selection and takes the whole content of the garbage album,
    // found in the full album collection rather than in the model on screen. Without such an album
    // the list is empty.
    if (m_isClearAllState) {
        if (m_pmodelAlbums)
            for (const ZVPhotoAlbumViewModelPtr &album : m_pmodelAlbums->itemlist())
                if (isGarbageAlbum(album))
                    items = album->itemlist();
    } else {
        items = selectedViewModelItems();
    }
    return items;
}

ZVViewModelList ZVPhotoViewController::allViewModelItems() const
{
    // Only an open album has items here. In the album list the result is empty, unlike
    // selectedViewModelItems, which can return albums.
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemlist();
    return {};
}

ZVViewModelPtr ZVPhotoViewController::itemForPath(const QString &path) const
{
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemForPath(path);
    if (isShowingAlbumList())
        return std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->albumByPath(path);
    return {};
}

void ZVPhotoViewController::selectItem(const ZVViewModelPtr &item)
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (!album || !m_gridView)
        return;
    // An item the album does not contain yields no index set, and the selection stays as it was.
    if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(item))
        m_gridView->selectItemWithIndexSet(*pair);
}

namespace {

// The item's index in the album: by identity, else by the file's uniPath.
qsizetype indexInAlbum(const ZVPhotoAlbumViewModelPtr &album, const ZVViewModelPtr &item)
{
    if (!album || !item)
        return -1;
    const ZVViewModelList &items = album->itemlist();
    qsizetype index = items.indexOf(item);
    // The caller may hold a different object for the same file, so a failed identity search is
    // repeated by path. If that fails too, the index stays -1.
    if (index < 0 && item->zvfile()) {
        if (const ZVViewModelPtr same = album->itemForPath(item->zvfile()->uniPath()))
            index = items.indexOf(same);
    }
    return index;
}

} // namespace

ZVViewModelPtr ZVPhotoViewController::nextItemAfter(const ZVViewModelPtr &item) const
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    const qsizetype index = indexInAlbum(album, item);
    // A null album gives index -1, and the first test then stops before the album is dereferenced.
    // Of five items, index 3 leads to 4, while index 4 is the last and returns null.
    if (index < 0 || index >= album->itemlist().size() - 1)
        return {};
    return album->itemlist().at(index + 1);
}

ZVViewModelPtr ZVPhotoViewController::previousItemBefore(const ZVViewModelPtr &item) const
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    const qsizetype index = indexInAlbum(album, item);
    // Covers both an item that was not found (-1) and the first one (0), which has nothing before
    // it.
    if (index <= 0)
        return {};
    return album->itemlist().at(index - 1);
}

void ZVPhotoViewController::selectAll(QObject *sender)
{
    (void)sender;
}

// ---------------------------------------------------------------- status

void ZVPhotoViewController::updateStatusLabel()
{
    qint64 total = 0;
    if (isShowingAlbumList()) {
        const ZVPhotoAlbumsViewModelPtr albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
        total = isLocalDataProvider() ? albums->totalItemNumberWithContainedEmptyContainedGarbage(true, true)
                                      : albums->totalItemNumber();
    } else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        total = album->totalItemNumber();
    }
    // Counting index sets rather than items works alike for photos and albums.
    const qint64 selected = m_gridView ? m_gridView->selectedItemIndexSets().size() : 0;
    const auto word = [](qint64 count) {
        return platform::Localization::stringForCount(qint64(count), QStringLiteral("item"), QStringLiteral("items"));
    };
    QString text;
    // Each arg call fills the lowest numbered places still open, so the order of the calls must
    // follow the numbering. In English, 2 selected of 10 reads "Selected 2 items (Total 10
    // items)".
    if (selected > 0)
        text = QStringLiteral("%1 %2 %3 (%4 %5 %6)")
                   .arg(platform::L(QStringLiteral("Selected")))
                   .arg(selected)
                   .arg(word(selected), platform::L(QStringLiteral("Total")))
                   .arg(total)
                   .arg(word(total));
    else
        text = QStringLiteral("%1 %2").arg(total).arg(word(total));
    // While a sync runs, both the status strip and the base's label get an empty text.
    if (isPhotoSyncRunning())
        text.clear();
    setStatusStripText(text);
    ZVRightViewController::updateStatusLabel(text);
}

// ---------------------------------------------------------------- images, menus and info

QList<QUrl> ZVPhotoViewController::findAllImages(const QVariantList &entries)
{
    const auto supported = [](const QString &path) {
        // The suffix is what follows the last dot, and lowering its case lets "IMG.JPG" pass as
        // "jpg".
        const QString extension = QFileInfo(path).suffix().trimmed().toLower();
        return ZVFile::isSupportedImageExt(extension);
    };
    QList<QUrl> found;
    for (const QVariant &entry : entries) {
        QString path;
        // Entries may be URLs or plain path strings, and other types are skipped. A URL that is
        // not a local file turns into an empty path and is dropped by the check below.
        if (entry.typeId() == QMetaType::QUrl)
            path = entry.toUrl().toLocalFile();
        else if (entry.typeId() == QMetaType::QString)
            path = entry.toString();
        else
            continue;
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            continue;
        if (info.isDir()) {
            // Hidden entries are not listed, so nothing below a hidden
            // folder (a package's contents) is reached either.
            QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QFileInfo fileInfo = it.fileInfo();
                // The iterator lists folders as well, so a folder named "trip.png" has to be kept
                // out here.
                if (!fileInfo.isDir() && supported(file))
                    found.append(QUrl::fromLocalFile(file));
            }
        } else if (supported(path)) {
            found.append(QUrl::fromLocalFile(info.absoluteFilePath()));
        }
    }
    return found;
}

QMenu *ZVPhotoViewController::clickEmptyMenu()
{
    // The menu has no parent, so whoever receives it must delete it. It is never null, but has no
    // paste entry when the clipboard offers no images.
    auto *menu = new QMenu();
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasUrls()) {
        QVariantList paths;
        for (const QString &path : getAllFilePathsFromPastebord())
            paths.append(path);
        // Folders on the clipboard are searched through to the bottom each time the menu is built,
        // so the title can give the real number of images.
        const QList<QUrl> images = findAllImages(paths);
        if (!images.isEmpty()) {
            // Three images put "3" in place of "%@" in the translated title. A single image gets
            // the plain title without a number.
            const QString title = images.size() > 1 ? platform::L(QStringLiteral("Paste More"))
                                                          .replace(QStringLiteral("%@"), QString::number(images.size()))
                                                    : platform::L(QStringLiteral("Paste"));
            addMenuItemWithTitleActionTag(menu, title, "paste", 0);
        }
    }
    return menu;
}

void ZVPhotoViewController::getInfoMenuAction(QObject *sender)
{
    logUsage(QStringLiteral("MENU_EVENT"), QStringLiteral("Photo getInfoMenuAction"));
    // The menu entry only adds the usage log; calling getInfoAction directly shows the same info
    // without logging.
    getInfoAction(sender);
}

void ZVPhotoViewController::getInfoAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    // Info is shown for one item only, the first in the order the grid reports its selection,
    // which is not sorted by position.
    showInfoForItem(selected.first());
}

void ZVPhotoViewController::disableDeleteAction(QObject *sender)
{
    auto *button = qobject_cast<ZVButton *>(sender);
    // Only a disabled button that has a disable action set gets past this point; a click on an
    // enabled one is left alone.
    if (!button || button->isEnabled() || button->disableAction().isEmpty())
        return;
    // The message explains the one cause known here, a running sync. If the button is disabled for
    // another reason, nothing is shown.
    if (isPhotoSyncRunning())
        showHUDWithMsg(platform::L(QStringLiteral("Sync is in progress, unable to complete the operation")));
}

ZVProgressHUD *ZVPhotoViewController::showHUDWithMsg(const QString &message)
{
    return ZVProgressHUD::showHUDAddedToWithMsgAnimated(view(), message, true);
}

void ZVPhotoViewController::removeFromWindow()
{
    // An unfinished album rename is cancelled while m_editingItemView is still set, then its state
    // is cleared, all before the base removes the page.
    if (m_editingItemView) {
        cancelAlbumTitleEdit();
        m_editingItemView = nullptr;
        m_currentNewAlbumName.clear();
    }
    ZVRightViewController::removeFromWindow();
}
