// The file page's side of its two views: the icon/list switch, the grid's
// tiles, clicks and selection, the list's lazy tree, cell texts and colours,
// column sorting, and selecting one entry in both views.
#include "files/ZVFileViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVScrollView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTextFieldCell.h"
#include "files/ZVFileItemView.h"
#include "files/ZVFileSort.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace {

// Shows the style switch's tooltip of the half under the pointer.
class StyleSwitchTips : public QObject
{
public:
    // The page is passed on as the QObject parent, so the filter is destroyed together with the
    // page and m_page cannot outlive what it points to.
    explicit StyleSwitchTips(ZVFileViewController *page) : QObject(page), m_page(page) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets events of other types travel on to the button; a tooltip event is
        // answered here and consumed with true.
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        // The button is resized to 67 wide, so its middle lies at 33.5: a pointer at x = 33 gets
        // segment 0 (icons) and one at x = 34 gets segment 1 (list).
        const int segment = help->pos().x() < 33.5 ? 0 : 1;
        QToolTip::showText(help->globalPos(), m_page->toolTipForViewStyleSegment(segment),
                           static_cast<QWidget *>(watched));
        return true;
    }

private:
    ZVFileViewController *m_page;
};

} // namespace

// ---------------------------------------------------------------- style switch

ZVSegButton *ZVFileViewController::viewStyleButton()
{
    // Built on first use and kept in m_viewStyleButton; later calls return the same button, which
    // setListStyle and switchViewAction rely on when they write and read its selected segment.
    if (m_viewStyleButton)
        return m_viewStyleButton;
    auto *button = new ZVSegButton();
    button->setObjectName(QStringLiteral("viewStyleButton"));
    button->resize(67, 25);
    button->setSegmentStyle(4);
    button->setSegmentCount(2);
    button->setControlSize(0);
    button->setTrackingMode(0);
    button->setTarget(this);
    // The action is given by name and paired with the target set above, so renaming
    // switchViewAction means changing this string too.
    button->setAction(QByteArrayLiteral("switchViewAction"));
    // The row is the segment (0 icons, 1 list) and the column the state (0 normal, 1 selected), as
    // the loop below reads them.
    const QString images[2][2] = {
        {QStringLiteral("Tandemo_顶部栏_平铺icon_normal"), QStringLiteral("Tandemo_顶部栏_平铺icon_pressed")},
        {QStringLiteral("Tandemo_顶部栏_列表icon_normal"), QStringLiteral("Tandemo_顶部栏_列表icon_pressed")}};
    for (int segment = 0; segment < 2; ++segment) {
        button->setImageForSegment(NSImageFinderImage::imageNamed(images[segment][0]), segment);
        button->setSelectedImageForSegment(NSImageFinderImage::imageNamed(images[segment][1]), segment);
        // The segments show pictures only; their label is one blank.
        button->setLabelForSegmentWithTag(QStringLiteral(" "), segment, segment);
        button->setWidthForSegment(38, segment);
        button->setImageScalingForSegment(0, segment);
    }
    button->installEventFilter(new StyleSwitchTips(this));
    // Segment 0 stands for the icon grid and 1 for the list, the mapping that setListStyle writes
    // and switchViewAction reads.
    button->setSelectedSegment(0);
    m_viewStyleButton = button;
    return button;
}

// The answer depends on the two tooltip tag members rather than on fixed segment numbers; a
// segment matching neither gets a null string.
QString ZVFileViewController::toolTipForViewStyleSegment(int segment) const
{
    if (segment == m_iconToolTipTag)
        return platform::L(QStringLiteral("Nav.Segment.ShowAsIcon"));
    if (segment == m_listToolTipTag)
        return platform::L(QStringLiteral("Nav.Segment.ShowAsList"));
    return QString();
}

bool ZVFileViewController::isListStyle() const
{
    return m_listStyle;
}

// Goes through the button, as a click would: the segment is set first because switchViewAction
// takes the wanted style from it. Asking for the style already shown therefore only reloads the
// current view.
void ZVFileViewController::setListStyle(bool list)
{
    viewStyleButton()->setSelectedSegment(list ? 1 : 0);
    switchViewAction(viewStyleButton());
}

// Compares the button's segment with m_listStyle and carries selection and scroll offset over to
// the other view. In both directions the old view's selection is read and its offset saved before
// the flag flips; the new view is then placed, reloaded, scrolled and selected.
void ZVFileViewController::switchViewAction(QObject *)
{
    const bool toList = viewStyleButton()->selectedSegment() == 1;
    // Nothing to switch when the segment already matches the style, for example after a click on
    // the active half, so the click serves as a reload.
    if (toList == m_listStyle) {
        reloadCurrentViewData();
        return;
    }
    if (toList) {
        const ZVViewModelList selected = selectedItemsFromGridview();
        // Must run while m_listStyle still names the view being left; restoreScrollViewOffset is
        // the counterpart, called after the flag has changed and the new view has its content.
        saveScrollViewOffset();
        m_listStyle = true;
        // The list takes over the area the grid occupied, before layoutSubView settles the final
        // layout.
        m_listScrollView->setGeometry(m_gridView->geometry());
        addContentViewShowPathView(m_listScrollView, false);
        // Both branches honour m_dataViewsHidden, so switching styles does not bring a view back
        // while the data views are meant to be hidden.
        m_listScrollView->setVisible(!m_dataViewsHidden);
        reloadList();
        restoreScrollViewOffset();
        // The loop below extends the selection row by row, so it has to start from an empty one or
        // earlier rows of the list would stay selected. Entries without a row are skipped.
        m_listView->clearSelection();
        for (const ZVViewModelPtr &item : selected)
            if (items().contains(item)) {
                const int row = m_listView->rowForItem(listItemForModel(item));
                if (row >= 0)
                    m_listView->selectRow(row, true);
            }
    } else {
        const ZVViewModelList selected = selectedItemsFromListview();
        saveScrollViewOffset();
        m_listView->clearSelection();
        m_listStyle = false;
        addContentViewShowPathView(m_gridView, true);
        m_gridView->setVisible(!m_dataViewsHidden);
        reloadGrid();
        restoreScrollViewOffset();
        // Positions are gathered first and selected in one call. With entries 2 and 5 of the page
        // selected in the list, the pairs are (0, 2) and (0, 5); an entry inside an opened folder
        // has index -1 and is left out.
        QList<IBSectionIndexSet> pairs;
        for (const ZVViewModelPtr &item : selected) {
            // Entries inside an open folder of the list are not on the grid.
            const qsizetype index = items().indexOf(item);
            if (index >= 0)
                pairs.append(IBSectionIndexSet(0, index));
        }
        if (pairs.isEmpty())
            m_gridView->deselectAll();
        else
            m_gridView->selectItemWithIndexSets(pairs);
    }
    layoutSubView();
    // Focus moves to the view now in use only if it sits in the same window as the page; a page
    // without a view or responder leaves focus alone.
    QWidget *responder = firstResponder();
    if (responder && view() && responder->window() == view()->window())
        responder->setFocus(Qt::OtherFocusReason);
    updateStatusLabel();
}

// ---------------------------------------------------------------- grid

quint64 ZVFileViewController::collectionViewItemCountSectionIndex(IBCollectionView *, qint64)
{
    return quint64(items().size());
}

IBSectionViewLayoutManager *ZVFileViewController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                                                 qint64)
{
    return sectionLayoutManager();
}

IBCollectionItemView *ZVFileViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                               const IBSectionIndexSet &indexSet)
{
    // The index is checked against the current entries because items() may have a different length
    // from when the grid laid itself out; an index out of range yields no tile.
    const qint64 index = indexSet.itemIndex();
    if (index < 0 || index >= items().size())
        return nullptr;
    // A spare tile is reused if the grid has one; the cast gives null both when there is none and
    // when it is of another class, and then a new tile is made with the identifier that lets it be
    // reused later.
    auto *tile = qobject_cast<ZVFileItemView *>(view->dequeueReusableViewWithIdentifier(kItemViewIdentifier));
    if (!tile) {
        tile = new ZVFileItemView();
        tile->setReuseIdentifier(kItemViewIdentifier);
        tile->resize(int(kItemWidth), int(kItemHeight));
    }
    configureTile(tile, items().at(index), indexSet);
    return tile;
}

// Fills a new or reused tile, so title, subtitle and flags are set on every call and leave nothing
// of the previous entry. Images and videos show an icon until their thumbnail arrives; other
// entries take their icon at once, and folders may gain a subtitle or an app icon.
void ZVFileViewController::configureTile(ZVFileItemView *tile, const ZVViewModelPtr &entry,
                                         const IBSectionIndexSet &indexSet)
{
    // Set before any loading starts, because the thumbnail callback compares the represented
    // object with its own model to tell whether the tile still shows that entry.
    tile->setRepresentedObject(entry);
    tile->setTitle(entry->displayname());
    ZVDeviceClient *device = client();
    // Without a connected device client the entry counts as not being a system file, and the
    // warning subtitle below stays empty.
    tile->setIsKeyItem(device && device->isSystemFileWithFile(entry->zvfile()));
    tile->setIsHiddenFile(entry->isHiddenFile());
    tile->setIsVideo(entry->isVideo());
    tile->setSubTitle(tile->isKeyItem() ? platform::L(QStringLiteral("DoNotTouch")) : QString());
    if (entry->isImage() || entry->isVideo()) {
        if (tile->image().isNull()) {
            tile->setNeedIconShadow(false);
            tile->setImage(entry->icon());
        }
        // The flag allows one running load per entry. It is raised before the load is requested
        // and lowered either by the callback or by collectionViewDidRemoveItemViewIndexSet.
        if (!entry->observerThumbnailLoading) {
            entry->observerThumbnailLoading = true;
            m_observedVisibleView.insert(indexSet, tile);
            // The callback may come after the page or the entry is gone, so it holds the page by a
            // guarded pointer and the entry by a weak one, and does nothing if either has
            // vanished.
            QPointer<ZVFileViewController> self(this);
            std::weak_ptr<ZVViewModel> weak = entry;
            entry->loadThumbnailWithCallBack([self, weak](const QImage &image, const QString &) {
                const ZVViewModelPtr model = weak.lock();
                if (!self || !model)
                    return;
                model->observerThumbnailLoading = false;
                // The position is looked up afresh, since the entries can be sorted or replaced
                // while the thumbnail loads.
                const qsizetype index = self->items().indexOf(model);
                const IBSectionIndexSet pair(0, index);
                QPointer<ZVFileItemView> waiting = self->m_observedVisibleView.value(pair);
                // The image is set only if the entry is still on the page and a waiting tile still
                // represents it; a tile reused for another entry is left untouched, and a null
                // image leaves the icon in place.
                if (index >= 0 && waiting && waiting->representedObject() == model && !image.isNull()) {
                    waiting->setNeedIconShadow(true);
                    waiting->setImage(image);
                    waiting->update();
                }
                self->m_observedVisibleView.remove(pair);
            });
        }
    } else {
        tile->setNeedIconShadow(false);
        tile->setImage(entry->icon());
        if (entry->isDir()) {
            // The real folder name is the last part of the path without its trailing slash:
            // "/a/Music/" becomes "/a/Music" and then "Music". Without the chop the last section
            // would be empty.
            QString folderName = entry->path();
            if (folderName.endsWith(QLatin1Char('/')))
                folderName.chop(1);
            folderName = folderName.section(QLatin1Char('/'), -1);
            if (entry->hasAppIcon()) {
                tile->setSubTitle(folderName);
                // observerIconLoading plays the part for app icons that observerThumbnailLoading
                // plays for thumbnails: no second observation starts while one is running.
                if (!entry->observerIconLoading)
                    observeAppIcon(entry, tile, indexSet);
            } else if (entry->displayname() != entry->rawfilename()) {
                // A special folder shown under a localized name.
                tile->setSubTitle(folderName);
            }
        }
    }
    tile->update();
}

// Undoes what configureTile started for a tile that leaves the grid: the entry's flags are
// lowered, the waiting tile is forgotten and the load is cancelled. With the flags down, the entry
// can load again when it gets its next tile.
void ZVFileViewController::collectionViewDidRemoveItemViewIndexSet(IBCollectionView *, IBCollectionItemView *,
                                                                   const IBSectionIndexSet &indexSet)
{
    const qint64 index = indexSet.itemIndex();
    if (index < 0 || index >= items().size()) {
        ZVLogger::warning(QStringLiteral("didRemoveItemView e = index %1 beyond the entries").arg(index));
        return;
    }
    const ZVViewModelPtr entry = items().at(index);
    if (entry->observerThumbnailLoading) {
        // Flag and waiting tile are cleared before the cancel call, so the page's records are
        // already settled should cancelling lead back into this code.
        entry->observerThumbnailLoading = false;
        m_observedVisibleView.remove(indexSet);
        entry->cancelLoadThumbnail();
    }
    if (entry->observerIconLoading) {
        entry->observerIconLoading = false;
        m_observedVisibleIcons.removeAll(entry);
        m_observedVisibleView.remove(indexSet);
        // Asks for the notifier only if one was already made, so that removing a tile does not
        // create one just to disconnect from it.
        if (ZVViewModelNotifier *notifier = entry->notifierIfMade())
            disconnect(notifier, &ZVViewModelNotifier::gotAppIconChanged, this, nullptr);
        entry->cancelLoadIcon();
    }
}

// Everything that depends on the selection is brought up to date here: the buttons, the last item
// of the path view, the status label and, if open, the preview.
void ZVFileViewController::collectionViewSelectionDidChange(IBCollectionView *)
{
    validationButtons();
    resetPathViewLastItem();
    updateStatusLabel();
    reloadQuicklookIfShown();
}

void ZVFileViewController::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                const IBSectionIndexSet &indexSet)
{
    const qint64 index = indexSet.itemIndex();
    if (index < 0 || index >= items().size())
        return;
    const ZVViewModelPtr entry = items().at(index);
    doubleClickItemSaveToHistoryStack(entry, true);
    // After a file is opened, the selection is reduced to the tile that was double-clicked. For a
    // folder this step is left out and the index is not used again.
    if (view && !entry->isDir()) {
        view->deselectAll();
        view->selectItemWithIndexSet(indexSet);
    }
}

QMenu *ZVFileViewController::collectionViewMenuIndextSet(IBCollectionView *, const IBSectionIndexSet &)
{
    return rightClickMenu();
}

void ZVFileViewController::selectAll(QObject *)
{
    if (m_gridView)
        m_gridView->selectAll();
}

// Selects in the grid and in the list whichever style is shown, so both agree after a switch. An
// entry that is neither among the page's items itself nor by its path changes nothing in either
// view.
void ZVFileViewController::selectItemByExtendingSelection(const ZVViewModelPtr &item, bool extending)
{
    if (!item)
        return;
    qsizetype position = items().indexOf(item);
    ZVViewModelPtr entry = item;
    if (position < 0) {
        ZVLogger::debug(QStringLiteral("selectItem not in items: %1").arg(item->path()));
        // The caller may hold an older model of the same file; matching by path finds the model
        // the page uses now, and both views are then given that one.
        position = indexOfViewModelForPath(item->path());
        if (position < 0)
            return;
        entry = items().at(position);
    }
    if (m_gridView) {
        m_gridView->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, position), extending);
        m_gridView->scrollToIndexSet(IBSectionIndexSet(0, position));
    }
    if (m_listView) {
        const int row = m_listView->rowForItem(listItemForModel(entry));
        if (row >= 0)
            m_listView->selectRow(row, extending);
    }
}

// ---------------------------------------------------------------- list tree

QVariant ZVFileViewController::listItemForModel(const ZVViewModelPtr &item)
{
    return item ? QVariant(item->path()) : QVariant();
}

ZVViewModelPtr ZVFileViewController::modelForListItem(const QVariant &item) const
{
    // A path no longer in m_listIndex resolves to null, which callers have to expect from an item
    // the view still remembers.
    return item.isValid() ? m_listIndex.value(item.toString()) : nullptr;
}

// Starts the index over with the top level of the current directory. Clearing m_listedFolders as
// well makes each subfolder count as unlisted, so it is read again when the view next asks for its
// children.
void ZVFileViewController::reindexList()
{
    m_listIndex.clear();
    m_listedFolders.clear();
    if (!m_currentDirectory)
        return;
    for (const ZVViewModelPtr &entry : m_currentDirectory->childrenViewModels())
        m_listIndex.insert(entry->path(), entry);
}

ZVViewModelList ZVFileViewController::listChildrenOf(const ZVViewModelPtr &folder) const
{
    if (!folder)
        return m_currentDirectory ? m_currentDirectory->childrenViewModels() : ZVViewModelList();
    return folder->childrenViewModels();
}

// Loads subfolders lazily. The first question about a folder starts a listing and answers 0; when
// the reply arrives the children are stored, the tree is reloaded, and the view asks again and
// gets the real count. With three visible children the answers are 0 and then 3.
int ZVFileViewController::outlineViewNumberOfChildrenOfItem(ZVOutlineView *, const QVariant &item)
{
    if (!item.isValid())
        return m_currentDirectory ? int(m_currentDirectory->childrenViewModels().size()) : 0;
    const ZVViewModelPtr folder = modelForListItem(item);
    // While a drag from the list is under way folders report no children, matching
    // outlineViewIsItemExpandable, so none is listed during the drag.
    if (!folder || !folder->isDir() || m_dragFromListView)
        return 0;
    const QString path = folder->path();
    if (m_listedFolders.contains(path))
        return int(folder->childrenViewModels().size());
    // The view can ask for the count many times before the reply comes; m_listingFolders keeps
    // that to one request per path.
    if (!m_listingFolders.contains(path)) {
        m_listingFolders.insert(path);
        QPointer<ZVFileViewController> self(this);
        // Remembered so the reply can be checked against the directory shown on arrival; the user
        // may have moved on meanwhile.
        const ZVViewModelPtr listedIn = m_currentDirectory;
        loadFilesInDirectoryWatchMakeIsCurrentDirectoryCallback(
            folder, false, false,
            [self, folder, path, listedIn](const ZVFileList &children, const platform::Error &error) {
                if (!self)
                    return;
                // Taken off the list before the error check, so that a failed folder, which never
                // enters m_listedFolders, is requested again at the next question.
                self->m_listingFolders.remove(path);
                if (!error.isNull()) {
                    ZVLogger::error(QStringLiteral("load File in Direcotry error %1").arg(error.description()));
                    self->updateSpinStatus(false);
                    return;
                }
                // A folder of a listing that is no longer shown is dropped.
                if (self->m_currentDirectory != listedIn || self->m_listIndex.value(path) != folder)
                    return;
                folder->setZVFileChildren(children);
                // Hidden entries are filtered out and the rest sorted by the list's last column
                // before being stored back, so the child count and outlineViewChildOfItem's
                // indexes refer to the same sequence.
                ZVViewModelList shown;
                const bool showHidden = platform::UserDefaults::standard().boolForKey(ZVViewModel::ShowHiddenFilesKey);
                for (const ZVViewModelPtr &child : folder->childrenViewModels())
                    if (showHidden || !child->isHiddenFile())
                        shown.append(child);
                if (self->m_listView && self->m_listView->lastSortingColumn())
                    self->outlineSortByTagWithTableColumn(shown, self->m_listView->lastSortingColumn());
                folder->setChildrenViewModels(shown);
                for (const ZVViewModelPtr &child : shown)
                    self->m_listIndex.insert(child->path(), child);
                // Has to precede the reload below: the reloaded tree asks for this folder's
                // children, and an unmarked folder would answer 0 and start another listing.
                self->m_listedFolders.insert(path);
                // Reloading the tree closes its folders: open them again, with this one.
                QVariantList expanded = self->m_listView ? self->m_listView->expandedItems() : QVariantList();
                if (!expanded.contains(QVariant(path)))
                    expanded.append(path);
                // Only pending folders already in the index can be opened now. For "/a/b" that is
                // not before "/a" has been listed; until then it waits for a later reply.
                for (const QString &pending : std::as_const(self->m_pendingExpansions))
                    if (self->m_listIndex.contains(pending) && !expanded.contains(QVariant(pending)))
                        expanded.append(pending);
                // And keeps its selection.
                QStringList selectedPaths;
                for (const ZVViewModelPtr &item : self->selectedItemsFromListview())
                    selectedPaths << item->path();
                self->reloadList();
                if (ZVOutlineView *list = self->m_listView) {
                    list->restoreExpandedStateWithArray(expanded);
                    // A path that has no row after the reload gives -1 and is skipped, so the
                    // selection may come back smaller.
                    for (const QString &selectedPath : std::as_const(selectedPaths))
                        if (const int row = list->rowForItem(selectedPath); row >= 0)
                            list->selectRow(row, true);
                }
                self->updateStatusLabel();
            });
    }
    return 0;
}

// An invalid item asks for children of the current directory. An index outside the children gives
// an invalid item rather than an out-of-range access.
QVariant ZVFileViewController::outlineViewChildOfItem(ZVOutlineView *, int index, const QVariant &item)
{
    const ZVViewModelList children = listChildrenOf(item.isValid() ? modelForListItem(item) : nullptr);
    return index >= 0 && index < children.size() ? listItemForModel(children.at(index)) : QVariant();
}

bool ZVFileViewController::outlineViewIsItemExpandable(ZVOutlineView *, const QVariant &item)
{
    const ZVViewModelPtr entry = modelForListItem(item);
    // Each folder is expandable without being read first, so an empty one shows as expandable too.
    return entry && entry->isDir() && !m_dragFromListView;
}

// An empty identifier is treated as the name column, and an unknown one gives a null string, which
// outlineViewObjectValueForTableColumnByItem turns into an invalid value. Missing names, sizes,
// kinds and dates get a localized placeholder.
QString ZVFileViewController::cellText(const QString &column, const ZVViewModelPtr &item) const
{
    if (!item)
        return QString();
    const QString identifier = column.isEmpty() ? QStringLiteral("filename") : column;
    if (identifier == QLatin1String("filename")) {
        const QString name = item->displayname();
        return name.isEmpty() ? platform::L(QStringLiteral("(Untitled)")) : name;
    }
    if (identifier == QLatin1String("filesize")) {
        // Folders are answered before the file object is consulted, so a folder shows "--" even
        // where its size is unknown. For files, a missing file object or a negative size means
        // unknown, while 0 is a real size and is formatted.
        if (item->isDir())
            return QStringLiteral("--");
        const ZVFilePtr file = item->zvfile();
        if (!file || file->size() < 0)
            return platform::L(QStringLiteral("(Unknown Size)"));
        return NSStringFormat::formatFromByteSize(qint64(item->filesize()));
    }
    if (identifier == QLatin1String("filetype")) {
        if (item->isDir())
            return platform::L(QStringLiteral("filetype folder"));
        const QString kind = item->fileKind();
        return kind.isEmpty() ? platform::L(QStringLiteral("filetype document")) : kind;
    }
    if (identifier == QLatin1String("lastmodifieddate")) {
        const QString date = item->modifiedDateLocalized();
        return date.isEmpty() ? platform::L(QStringLiteral("(Unknown Modified Date)")) : date;
    }
    return QString();
}

QVariant ZVFileViewController::outlineViewObjectValueForTableColumnByItem(ZVOutlineView *, ZVTableColumn *column,
                                                                          const QVariant &item)
{
    const QString text = cellText(column ? column->identifier() : QString(), modelForListItem(item));
    return text.isNull() ? QVariant() : QVariant(text);
}

QColor ZVFileViewController::cellTextColor(bool systemFile, bool hidden)
{
    // The combined case must come first, or a hidden system file would be painted plain red by the
    // next test.
    if (systemFile && hidden)
        return QColor::fromRgbF(1.0f, 0.54f, 0.505f, 1.0f);
    if (systemFile)
        return QColor(Qt::red);
    if (hidden)
        return NSColorTandemoTheme::TDCellTextLightColor();
    return NSColorTandemoTheme::TDCellTextColor();
}

void ZVFileViewController::outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *, ZVTextFieldCell *cell,
                                                                        ZVTableColumn *column, const QVariant &item)
{
    const ZVViewModelPtr entry = modelForListItem(item);
    if (!cell || !column || !entry)
        return;
    cell->setFont(NSFontTypography::zorviaCellFont());
    ZVDeviceClient *device = client();
    cell->setTextColor(cellTextColor(device && device->isSystemFileWithFile(entry->zvfile()), entry->isHiddenFile()));
    const QString identifier = column->identifier();
    if (identifier == QLatin1String("filename")) {
        // The icon is set only if the cell is of the class that can draw one; another cell class
        // in the name column keeps its text.
        if (auto *nameCell = qobject_cast<ZVCenterIconTextFieldCell *>(cell))
            nameCell->setIcon(QPixmap::fromImage(entry->smallIcon()));
    } else if (identifier == QLatin1String("filesize") || identifier == QLatin1String("lastmodifieddate")) {
        cell->setStringValue(cellText(identifier, entry));
    }
}

void ZVFileViewController::outlineViewDoubleClicked(int row)
{
    if (!m_listView || row < 0)
        return;
    if (const ZVViewModelPtr entry = modelForListItem(m_listView->itemAtRow(row))) {
        doubleClickItemSaveToHistoryStack(entry, true);
        // For a file the selection is reduced to the double-clicked row. A folder skips this, so
        // the row number is not used after the folder has been opened.
        if (!entry->isDir()) {
            m_listView->clearSelection();
            m_listView->selectRow(row);
        }
    }
}

// ---------------------------------------------------------------- column sort

void ZVFileViewController::outlineSortByTagWithTableColumn(ZVViewModelList &entries, ZVTableColumn *column)
{
    if (!column)
        return;
    const qint64 tag = ZVFileSort::flagForColumnIdentifier(column->identifier());
    if (!tag)
        return;
    m_sortFlag = tag;
    ZVFileSort::sortByColumnIdentifier(entries, column->identifier());
}

void ZVFileViewController::clickListColumn(const QString &identifier)
{
    if (!m_listView)
        return;
    if (ZVTableColumn *column = m_listView->tableColumnWithIdentifier(identifier))
        outlineViewDidClickTableColumn(m_listView, column);
}

// A click on the current sort column flips the direction; a click on another starts ascending.
// Three clicks on one new column thus give ascending, descending, ascending. The children are then
// sorted, put back and the tree reloaded.
void ZVFileViewController::outlineViewDidClickTableColumn(ZVOutlineView *outline, ZVTableColumn *column)
{
    if (!outline || !column)
        return;
    if (outline->lastSortingColumn() == column) {
        outline->setSortDescending(!outline->sortDescending());
    } else {
        outline->setSortDescending(false);
        // The old column's arrow must be removed before setLastSortingColumn, after which
        // lastSortingColumn would return the new column.
        if (ZVTableColumn *previous = outline->lastSortingColumn())
            outline->setIndicatorImageInTableColumn(QString(), previous);
        outline->setLastSortingColumn(column);
        outline->setHighlightedTableColumn(column);
    }
    if (!m_currentDirectory)
        return;
    ZVViewModelList children = m_currentDirectory->childrenViewModels();
    outlineSortByTagWithTableColumn(children, column);
    ZVFileSort::sortByColumnIdentifier(items(), column->identifier());
    m_typeSelectNamesKey = {nullptr, -1};
    if (!children.isEmpty()) {
        // The sort takes no direction, so descending order is made by reversing its result: sizes
        // 3, 1, 2 become 1, 2, 3 and then 3, 2, 1.
        if (outline->sortDescending())
            std::reverse(children.begin(), children.end());
        m_currentDirectory->setChildrenViewModels(children);
    }
    outline->setIndicatorImageInTableColumn(outline->sortDescending() ? QStringLiteral("NSDescendingSortIndicator")
                                                                      : QStringLiteral("NSAscendingSortIndicator"),
                                            column);
    // Read before reloadData, which closes the open folders; restoring afterwards reopens them in
    // the new order.
    const QVariantList expanded = outline->expandedItems();
    outline->reloadData();
    outline->restoreExpandedStateWithArray(expanded);
}
