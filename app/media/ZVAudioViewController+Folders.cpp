// The folders tab: the songs grouped by the phone folder they lie in, one
// top-level row per folder; sorting, expansion and selection kept by path
// over rebuilds; keys, menus, drops; and the page-wide paste of audio files.

#include "media/ZVAudioViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "media/ZVAudioTextFieldCell.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDirectoryFile.h"

#include <QCollator>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

using platform::L;

namespace {

// Adds up only the folder's direct children and skips null ones. Nothing is cached: the size
// column calls it for each folder cell it draws, and a sort by size calls it twice per comparison,
// so the cost grows with the songs per folder.
quint64 totalSize(const ZVViewModelPtr &folder)
{
    quint64 total = 0;
    for (const ZVViewModelPtr &song : folder->childrenViewModels())
        if (song)
            total += song->filesize();
    return total;
}

QString parentPath(const QString &path)
{
    return NSStringZVPath::stringByDeletingLastPathComponent(path);
}

} // namespace

void ZVAudioViewController::buildFoldersOutline()
{
    m_allFoldersView = new ZVOutlineView(view());
    m_allFoldersView->resize(513, 351);
    m_allFoldersView->setIdentifier(QStringLiteral("allfoldertable"));
    m_allFoldersView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    ZVTableColumn *name = m_allFoldersView->addColumnWithTitleWithAlignment(
        QStringLiteral("filename"), L(QStringLiteral("TableHeaderFilename")), Qt::AlignLeft);
    name->setMinWidth(450);
    name->setMaxWidth(700);
    name->setWidth(200);
    name->setCanHide(false);
    name->setDataCell(new ZVAudioTextFieldCell);
    ZVTableColumn *size = m_allFoldersView->addColumnWithTitleWithAlignment(
        QStringLiteral("filesize"), L(QStringLiteral("TableHeaderFilesize")), Qt::AlignRight);
    size->setMinWidth(80);
    size->setWidth(120);
    size->setMaxWidth(120);
    ZVTableColumn *count = m_allFoldersView->addColumnWithTitleWithAlignment(
        QStringLiteral("songnum"), L(QStringLiteral("TableHeaderSongNum")), Qt::AlignRight);
    count->setMinWidth(80);
    count->setWidth(90);
    count->setMaxWidth(100);
    ZVTableColumn *path = m_allFoldersView->addColumnWithTitleWithAlignmentDefaultHide(
        QStringLiteral("filepath"), L(QStringLiteral("TableHeaderFolderPath")), Qt::AlignRight, true);
    path->setHidden(true);
    path->setCanHide(false);
    m_allFoldersView->setupTableHeaderMenu();
    m_allFoldersView->setDataSource(this);
    m_allFoldersView->setDelegate(this);
    const auto statusChanged = [this] { updateStatusLabel(); };
    connect(m_allFoldersView, &QTreeView::expanded, this, statusChanged);
    connect(m_allFoldersView, &QTreeView::collapsed, this, statusChanged);
    // The connection belongs to the selection model the view has at this moment. Qt gives a view a
    // new selection model when its model is set, so this must come after any step that does that.
    connect(m_allFoldersView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        validationButtons();
        const QStringList paths = selectedFolderPaths();
        // An empty selection is not stored. Clearing the rows during a rebuild or before a
        // reselect also fires this signal, and storing the empty list would lose the paths that
        // restoreAllFolderViewSelection needs.
        if (!paths.isEmpty())
            m_folderSelectedPaths = paths;
    });
    // Qt delivers drag and drop events of a scroll area to its viewport, so both the drop flag and
    // the event filter go there and not on the view itself.
    m_allFoldersView->viewport()->setAcceptDrops(true);
    m_allFoldersView->viewport()->installEventFilter(this);
    m_allFoldersView->hide();
}

// Gives a null pointer when the variant is invalid or holds another type, so callers test the
// result before using it.
ZVViewModelPtr ZVAudioViewController::modelOfItem(const QVariant &item)
{
    return item.value<ZVViewModelPtr>();
}

// A null model becomes an invalid variant, which the data source methods below take to mean the
// root of the tree.
QVariant ZVAudioViewController::itemOfModel(const ZVViewModelPtr &model)
{
    return model ? QVariant::fromValue(model) : QVariant();
}

// Rebuilds the folder rows from m_allSongArray. Expanded paths are saved while the old rows still
// exist, the songs are grouped, the tree is reloaded and expanded again, then sorted. Selection
// comes last, because song rows can be found only once their folders are open.
void ZVAudioViewController::resetAudioFolder()
{
    saveOutlineExpandedItems();
    ZVDeviceClient *device = client();
    ZVViewModelList folders;
    QHash<QString, ZVViewModelPtr> byPath;
    for (const ZVAudioViewModelPtr &song : std::as_const(m_allSongArray)) {
        // Only the immediate parent counts. Songs in /Music and in /Music/Rock give two top-level
        // rows side by side, with no nesting between them.
        const QString folderPath = parentPath(song->path());
        // The reference points into the hash, so a new folder is registered by assigning to it. It
        // stays valid because nothing else is inserted into byPath during the same pass.
        ZVViewModelPtr &folder = byPath[folderPath];
        if (!folder) {
            auto file = std::make_shared<ZVDirectoryFile>(folderPath);
            file->setName(NSStringZVPath::lastPathComponent(folderPath));
            folder = ZVViewModel::initWithZVFileWithClient(file, device);
            folders.append(folder);
        }
        // The list is a copy, so it has to be set back on the folder. The hash and the folders
        // list share the same model object, so both see the added song.
        ZVViewModelList children = folder->childrenViewModels();
        children.append(song);
        folder->setChildrenViewModels(children);
    }
    m_allFolderArray = folders;
    m_allFoldersView->reloadData();
    m_allFoldersView->restoreSorting();
    restoreOutlineExpandedItems();
    // After every rebuild the folders are sorted ascending by the last column.
    if (ZVTableColumn *column = m_allFoldersView->lastSortingColumn()) {
        // Clearing the last column makes the click handler treat this as a newly chosen column.
        // Otherwise it would see a second click on the same one and flip the direction at every
        // rebuild.
        m_allFoldersView->setLastSortingColumn(nullptr);
        outlineViewDidClickTableColumn(m_allFoldersView, column);
    }
    restoreAllFolderViewSelection();
}

void ZVAudioViewController::saveOutlineExpandedItems()
{
    // A list that is still waiting to be restored wins over the current rows, so a second save
    // before the restore cannot replace it.
    if (!m_expandedItemsArray.isEmpty())
        return;
    for (int row = 0; row < m_allFoldersView->numberOfRows(); ++row) {
        const QVariant item = m_allFoldersView->itemAtRow(row);
        if (m_allFoldersView->isItemExpanded(item))
            if (const ZVViewModelPtr model = modelOfItem(item))
                m_expandedItemsArray.append(model->path());
    }
}

// Folders are matched by path since a rebuild creates new model objects. Paths of folders that no
// longer exist are dropped with the clear, which also lets the next save record again.
void ZVAudioViewController::restoreOutlineExpandedItems()
{
    for (const ZVViewModelPtr &folder : std::as_const(m_allFolderArray))
        if (m_expandedItemsArray.contains(folder->path()))
            m_allFoldersView->expandItem(itemOfModel(folder));
    m_expandedItemsArray.clear();
}

QStringList ZVAudioViewController::selectedFolderPaths() const
{
    QStringList paths;
    for (const ZVViewModelPtr &model : allFoldersViewSelectedItem())
        paths.append(model->path());
    return paths;
}

// Replaces the selection with the rows whose path is in the list, songs as well as folders. Only
// rows currently in the outline are searched, so a song in a collapsed folder is not selected. An
// empty list just clears the selection.
void ZVAudioViewController::selectFolderRowsByPath(const QStringList &paths)
{
    QItemSelectionModel *selection = m_allFoldersView->selectionModel();
    selection->clearSelection();
    if (paths.isEmpty())
        return;
    const QSet<QString> wanted(paths.begin(), paths.end());
    QItemSelection rows;
    for (int row = 0; row < m_allFoldersView->numberOfRows(); ++row) {
        const ZVViewModelPtr model = modelOfItem(m_allFoldersView->itemAtRow(row));
        if (model && wanted.contains(model->path())) {
            const QModelIndex index = m_allFoldersView->indexOfRow(row);
            rows.select(index, index);
        }
    }
    // All rows are applied in one call, so the selection handler runs once for the complete set
    // and not once per row.
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ZVAudioViewController::restoreAllFolderViewSelection()
{
    // By the paths of the rows, so a rebuilt or re-sorted tree never selects
    // other songs than the user did.
    const QStringList paths = m_folderSelectedPaths;
    selectFolderRowsByPath(paths);
    // Selecting fires the handler that overwrites m_folderSelectedPaths with what was really
    // found. With A and B remembered and only A visible, it would shrink to A; putting the full
    // list back lets B return at a later rebuild.
    m_folderSelectedPaths = paths;
}

int ZVAudioViewController::outlineViewNumberOfChildrenOfItem(ZVOutlineView *outline, const QVariant &item)
{
    (void)outline;
    // An invalid item stands for the root, whose children are the folders. Songs are leaves and
    // report no children.
    if (!item.isValid())
        return int(m_allFolderArray.size());
    const ZVViewModelPtr model = modelOfItem(item);
    if (!model || std::dynamic_pointer_cast<ZVAudioViewModel>(model))
        return 0;
    return int(model->childrenViewModels().size());
}

QVariant ZVAudioViewController::outlineViewChildOfItem(ZVOutlineView *outline, int index, const QVariant &item)
{
    (void)outline;
    // Picks the same list that the child count was taken from, so indexes agree between the two.
    // An index outside it gives an invalid item.
    const ZVViewModelList list = item.isValid()
                                     ? (modelOfItem(item) ? modelOfItem(item)->childrenViewModels() : ZVViewModelList())
                                     : m_allFolderArray;
    return index >= 0 && index < list.size() ? itemOfModel(list.at(index)) : QVariant();
}

bool ZVAudioViewController::outlineViewIsItemExpandable(ZVOutlineView *outline, const QVariant &item)
{
    (void)outline;
    const ZVViewModelPtr model = modelOfItem(item);
    return model && model->isDir();
}

QVariant ZVAudioViewController::outlineViewObjectValueForTableColumnByItem(ZVOutlineView *outline,
                                                                           ZVTableColumn *column, const QVariant &item)
{
    (void)outline;
    const ZVViewModelPtr model = modelOfItem(item);
    if (!model || !column)
        return {};
    const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(model);
    const QString id = column->identifier();
    const QString untitled = L(QStringLiteral("(Untitled)"));
    if (id == QStringLiteral("filename")) {
        const QString text = song ? song->title() : model->path();
        return text.isEmpty() ? untitled : text;
    }
    if (id == QStringLiteral("filesize"))
        return song ? L(QStringLiteral("(Unknown Size)")) : QString();
    // The display method below has no branch for this column, so the count gets its text here.
    // Song rows stay blank.
    if (id == QStringLiteral("songnum"))
        return song ? QVariant() : QVariant(QString::number(quint64(model->childrenViewModels().size())));
    if (id == QStringLiteral("filepath"))
        return song ? L(QStringLiteral("(Unknown Modified Date)")) : model->path();
    return {};
}

// Sets the text that is drawn for the name, size and path columns, which can differ from the
// object value: a folder's name cell shows its display name here, where the object value is the
// full path.
void ZVAudioViewController::outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *outline, ZVTextFieldCell *cell,
                                                                         ZVTableColumn *column, const QVariant &item)
{
    (void)outline;
    const ZVViewModelPtr model = modelOfItem(item);
    if (!model || !column)
        return;
    const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(model);
    cell->setTextColor(model->isHiddenFile() ? NSColorTandemoTheme::TDCellTextLightColor()
                                             : NSColorTandemoTheme::TDCellTextColor());
    cell->setFont(NSFontTypography::zorviaCellFont());
    const QString id = column->identifier();
    if (id == QStringLiteral("filename")) {
        QString text = song ? song->title() : model->displayname();
        // A folder without a display name falls back to the last part of its path, such as Rock
        // for /Music/Rock. A song without a title goes straight to the untitled text.
        if (text.isEmpty() && !song)
            text = NSStringZVPath::lastPathComponent(model->path());
        if (text.isEmpty())
            text = L(QStringLiteral("(Untitled)"));
        cell->setStringValue(text);
        if (auto *songCell = qobject_cast<ZVAudioTextFieldCell *>(cell)) {
            songCell->setIcon(QPixmap::fromImage(model->smallIcon()));
            songCell->setAlphaValue(1.0);
            QImage speaker;
            if (song && isPlayingAudioItem(song))
                speaker = NSImageFinderImage::imageNamed(isAudioPlayerPaused() ? QStringLiteral("volumeNoneTemplate")
                                                                               : QStringLiteral("volumeHighTemplate"));
            // Set even when the image is null, so a cell that has just served the playing song
            // does not carry the speaker over to another row.
            songCell->setSpeakerIcon(speaker);
        }
    } else if (id == QStringLiteral("filesize")) {
        // A song shows its own size and a folder the sum of its songs. The unknown size text can
        // appear only on song rows.
        const quint64 bytes = song ? song->filesize() : totalSize(model);
        const QString text = NSStringFormat::formatFromByteSize(qint64(bytes));
        cell->setStringValue(text.isEmpty() && song ? L(QStringLiteral("(Unknown Size)")) : text);
    } else if (id == QStringLiteral("filepath")) {
        cell->setStringValue(song ? QStringLiteral(" ") : model->path());
    }
}

// Orders the folders only; songs keep their order inside each folder. It reads the direction from
// the view, so the caller must set that first. An unknown column leaves the order as it is, apart
// from the reversal when descending.
void ZVAudioViewController::sortFolders(ZVTableColumn *column)
{
    const QString id = column->identifier();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    ZVViewModelList folders = m_allFolderArray;
    if (id == QStringLiteral("filename"))
        std::stable_sort(folders.begin(), folders.end(), [&](const ZVViewModelPtr &a, const ZVViewModelPtr &b) {
            return collator.compare(a->displayname(), b->displayname()) < 0;
        });
    else if (id == QStringLiteral("filesize"))
        std::stable_sort(folders.begin(), folders.end(),
                         [](const ZVViewModelPtr &a, const ZVViewModelPtr &b) { return totalSize(a) > totalSize(b); });
    else if (id == QStringLiteral("filepath"))
        std::stable_sort(folders.begin(), folders.end(), [&](const ZVViewModelPtr &a, const ZVViewModelPtr &b) {
            return collator.compare(a->path(), b->path()) < 0;
        });
    else if (id == QStringLiteral("songnum"))
        std::stable_sort(folders.begin(), folders.end(), [](const ZVViewModelPtr &a, const ZVViewModelPtr &b) {
            return a->childrenViewModels().size() > b->childrenViewModels().size();
        });
    if (!folders.isEmpty()) {
        // Reversing the sorted list also turns round folders with equal keys, so ties do not keep
        // their earlier order in descending mode.
        if (m_allFoldersView->sortDescending())
            std::reverse(folders.begin(), folders.end());
        m_allFolderArray = folders;
    }
}

// Handles a header click and also does the sort after a rebuild. A first click on size sorts with
// descending off, a second click turns it on, and a click on name then turns it off again and
// removes the arrow from size. Expansion and selection are read before the reload and put back
// after it by path.
void ZVAudioViewController::outlineViewDidClickTableColumn(ZVOutlineView *outline, ZVTableColumn *column)
{
    if (!column)
        return;
    saveOutlineExpandedItems();
    const QStringList selected = selectedFolderPaths();
    if (column == outline->lastSortingColumn()) {
        outline->setSortDescending(!outline->sortDescending());
    } else {
        outline->setSortDescending(false);
        if (ZVTableColumn *previous = outline->lastSortingColumn())
            outline->setIndicatorImageInTableColumn(QString(), previous);
        outline->setLastSortingColumn(column);
        outline->setHighlightedTableColumn(column);
    }
    sortFolders(column);
    outline->setIndicatorImageInTableColumn(outline->sortDescending() ? QStringLiteral("NSDescendingSortIndicator")
                                                                      : QStringLiteral("NSAscendingSortIndicator"),
                                            outline->lastSortingColumn());
    outline->reloadData();
    restoreOutlineExpandedItems();
    // Songs can be selected again only after their folders are expanded. When nothing was selected
    // the call is skipped, which leaves the remembered paths alone.
    if (!selected.isEmpty())
        selectFolderRowsByPath(selected);
}

void ZVAudioViewController::outlineViewDoubleClickedRow(int row)
{
    if (row < 0)
        return;
    const QVariant item = m_allFoldersView->itemAtRow(row);
    const ZVViewModelPtr model = modelOfItem(item);
    if (!model)
        return;
    // A song row is passed on to doubleClickItem, while a folder row is expanded. A folder that is
    // already open is not collapsed here.
    m_allFoldersView->selectRow(row, false);
    if (std::dynamic_pointer_cast<ZVAudioViewModel>(model))
        doubleClickItem(model);
    else if (model->isDir())
        m_allFoldersView->expandItem(item);
}

std::optional<bool> ZVAudioViewController::outlineViewKeyDown(ZVOutlineView *outline, QKeyEvent *event)
{
    (void)outline;
    return handleListKey(event, true);
}

std::optional<QMenu *> ZVAudioViewController::outlineViewMenuForEvent(ZVOutlineView *outline, QContextMenuEvent *event)
{
    (void)outline, (void)event;
    // The choice depends on the selection and not on the pointer position, as the event is
    // ignored. With no selection the menu offers at most the paste entry.
    if (!allFoldersViewSelectedItem().isEmpty()) {
        QMenu *menu = rightClickMenu();
        insertPlayItem(menu, FoldersPlayMenuTag);
        return menu;
    }
    return clickEmptyMenu();
}

QStringList ZVAudioViewController::findAllAudios(const QStringList &paths) const
{
    const QStringList types = allowedFileTypes();
    QStringList audio;
    for (const QString &path : paths)
        if (types.contains(NSStringZVPath::pathExtension(path).toLower()))
            audio.append(path);
    return audio;
}

// Adds nothing when the pasteboard holds no audio file, so the menu comes back unchanged and may
// be empty. For three files the title is the plural text with the number 3 in place of either
// placeholder.
QMenu *ZVAudioViewController::pasteMenu(QMenu *menu, bool withSeparator)
{
    const QStringList audio = findAllAudios(getAllFilePathsFromPastebord());
    if (audio.isEmpty())
        return menu;
    const QString title = audio.size() > 1 ? L(QStringLiteral("Paste More"))
                                                 .replace(QStringLiteral("%@"), QString::number(audio.size()))
                                                 .replace(QStringLiteral("%lu"), QString::number(audio.size()))
                                           : L(QStringLiteral("Paste"));
    if (withSeparator) {
        QAction *separator = menu->addSeparator();
        // The tags let menuWillOpen find and remove these two entries the next time the menu
        // opens.
        setMenuItemTag(separator, PasteSeparatorTag);
    }
    addMenuItemWithTitleActionTag(menu, title, "paste", withSeparator ? PasteMenuTag : 0);
    return menu;
}

QMenu *ZVAudioViewController::clickEmptyMenu()
{
    // Each call deletes the menu from the call before, so a returned menu must not be kept past
    // the next one. The pointer is shared by all instances of the controller, and QPointer turns
    // null if the parent view has already destroyed the menu, which makes the delete harmless.
    static QPointer<QMenu> last;
    delete last;
    auto *menu = new QMenu(view());
    last = menu;
    return pasteMenu(menu, false);
}

void ZVAudioViewController::menuWillOpen(QMenu *menu)
{
    ZVRightViewController::menuWillOpen(menu);
    // Entries from an earlier opening are removed first, so they do not pile up and the title
    // matches the present pasteboard. Deleting inside the loop works because actions() returns a
    // copy of the list.
    for (QAction *action : menu->actions()) {
        const int tag = menuItemTag(action);
        if (tag == PasteSeparatorTag || tag == PasteMenuTag) {
            menu->removeAction(action);
            delete action;
        }
    }
    const ZVViewModelList selection = selectedViewModelItems();
    // Paste is offered for exactly one selected folder, and albums are excluded. The test must
    // match the one in paste(), or the files would go somewhere other than the item clicked.
    if (selection.size() == 1 && selection.first() && selection.first()->isDir() &&
        !std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first()))
        pasteMenu(menu, true);
}

void ZVAudioViewController::paste(QObject *sender)
{
    (void)sender;
    const QStringList audio = findAllAudios(getAllFilePathsFromPastebord());
    if (audio.isEmpty())
        return;
    // The current directory is the default target, used when nothing, several items, a song or an
    // album is selected. Only a single selected folder replaces it.
    ZVViewModelPtr destination = currentDirectory();
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.size() == 1 && selection.first() && selection.first()->isDir() &&
        !std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first()))
        destination = selection.first();
    if (!destination)
        return;
    QList<QUrl> urls;
    for (const QString &path : audio)
        urls.append(QUrl::fromLocalFile(path));
    // The empty callback means that neither an error nor the resulting paths are handled here.
    doImportToDirCallback(urls, destination, [](const platform::Error &, const QStringList &) {});
}

bool ZVAudioViewController::outlineViewValidateDrop(const QMimeData *data) const
{
    if (!data)
        return false;
    const QStringList types = allowedFileTypes();
    // One matching local file is enough to accept the drag. The other files are filtered out when
    // the drop is carried out.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && types.contains(NSStringZVPath::pathExtension(url.toLocalFile())))
            return true;
    return false;
}

bool ZVAudioViewController::outlineViewAcceptDropOnItem(const QMimeData *data, const ZVViewModelPtr &item)
{
    if (!data || !data->hasUrls())
        return false;
    ZVViewModelPtr destination;
    // The target depends on the row under the drop: no row means the current directory, a folder
    // means itself, and a song means the folder it lies in, so a drop on /Music/a.mp3 goes to
    // /Music. Anything else leaves the target null and the drop is refused.
    if (!item) {
        destination = currentDirectory();
    } else if (std::dynamic_pointer_cast<ZVAudioViewModel>(item)) {
        destination = ZVViewModel::initWithZVFileWithClient(std::make_shared<ZVDirectoryFile>(parentPath(item->path())),
                                                            client());
    } else if (item->isDir()) {
        destination = item;
    }
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    const QStringList audio = findAllAudios(paths);
    if (audio.isEmpty() || !destination)
        return false;
    QList<QUrl> urls;
    for (const QString &path : audio)
        urls.append(QUrl::fromLocalFile(path));
    doImportToDirCallback(urls, destination, [](const platform::Error &, const QStringList &) {});
    // True says only that the files were handed to the import; its outcome goes to the empty
    // callback.
    return true;
}
