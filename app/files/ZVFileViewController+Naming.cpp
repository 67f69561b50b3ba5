// New folders and in-place renames on the file page, in both styles. A new
// folder gets a free default name and is opened for naming at once; a name
// is checked here (empty, leading dot, illegal characters, 255 UTF-8 bytes,
// another entry's exact name) before the phone is asked. The phone's answers
// are told by their codes (17 already exists, 13 permission refused), and the
// history follows a renamed folder by its path. Every refusal is told with
// a heading that names the entry.
#include "files/ZVFileViewController.h"

#include "Categories/NSString+Format.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "common/NSError+VTExtension.h"
#include "content/ZVPageTransfer.h"
#include "files/ZVFileItemView.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"

#include <atomic>

namespace {

// The gap between the grid and list being reloaded and the name editor opening. The listing can
// change within it, so the delayed step in createFolder looks the folder up again by its path.
constexpr int kNamingDelayMs = 250;
constexpr int kSelectRenamedDelayMs = 150;
// A taken name reported this soon after the request is not shown.
constexpr qint64 kSilentTakenNameMs = 1000;
// Compared with >=, so the longest name that passes is 254 bytes. Bytes are counted, not
// characters: 84 three-byte characters make 252 and pass, 85 make 255 and are refused.
constexpr qsizetype kTooLongNameBytes = 255;

// Shared by all instances of the page and read through the static lastNewFolderRequestMs. It stays
// 0 until the first New Folder request of the process.
std::atomic<qint64> g_lastNewFolderRequestMs{0};

QString message(const char *key, const QString &name)
{
    // One substitution: a "%@" inside the name itself stays as typed.
    QString text = platform::L(QString::fromLatin1(key));
    // A text without the placeholder is returned unchanged, and a second placeholder in the text
    // would stay as it is, since one position is looked up and replaced.
    const qsizetype at = text.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

void warn(const QString &heading, const QString &informative)
{
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.setMessageText(heading);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.setInformativeText(informative);
    alert.runModal();
}

bool isRefusedByPhone(const platform::Error &error)
{
    // The domain is compared along with the code, because the same number can mean something else
    // in another domain.
    return error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::PermissionDenied;
}

bool isOnSDCard(ZVDeviceClient *device, const QString &path)
{
    // A missing device, a missing card and a card with an empty path all give false. Both paths
    // are folded to lower case before the comparison, so a path that differs from the card's root
    // only in case still counts as on the card.
    const ZVDirectoryFilePtr card = device ? device->sdcardRootDir() : nullptr;
    return card && !card->path().isEmpty() &&
           NSStringZVPath::lowercaseStringWithSlash(path).startsWith(
               NSStringZVPath::lowercaseStringWithSlash(card->path()));
}

// A folder of the phone as the path bar shows it ("Internal Storage ›
// Documents"), not its path on the phone, kept on one line: its spaces do
// not break, so an alert never wraps inside its quotes. A path under neither
// root stays as it is.
QString folderAsShown(const QString &path, const ZVViewModelPtr &internalRoot, const ZVViewModelPtr &sdcardRoot)
{
    // The array holds pointers to the two shared pointers rather than copies. They stay valid
    // because the parameters outlive the loop.
    const std::pair<const ZVViewModelPtr *, const char *> roots[] = {
        {&internalRoot, "Internal Storage Root Name"},
        {&sdcardRoot, "SD Card Root Name"},
    };
    const QString wanted = NSStringZVPath::lowercaseStringWithSlash(path);
    for (const auto &[root, name] : roots) {
        // A root that is unset or has no path cannot be compared, so the loop goes on to the next
        // one.
        if (!*root || (*root)->path().isEmpty())
            continue;
        const QString base = NSStringZVPath::lowercaseStringWithSlash((*root)->path());
        if (!wanted.startsWith(base))
            continue;
        QStringList shown{platform::L(QString::fromLatin1(name))};
        // The folders below the root, each as the phone spells it.
        const QStringList below = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The root's own parts are skipped by counting slashes, which relies on base having one at
        // each end. With base "/a/b/" there are 3 slashes, so 2 parts are skipped and
        // "/a/b/Music/Live" leaves Music and Live. The parts come from path and not from wanted,
        // which has lost its capitals.
        shown += below.mid(base.count(QLatin1Char('/')) - 1);
        // The replacement runs after the join, so it also covers the spaces around the separator
        // and those in the root's translated name.
        return shown.join(QStringLiteral(" \u203A ")).replace(QLatin1Char(' '), QChar::Nbsp);
    }
    return path;
}

} // namespace

qint64 ZVFileViewController::lastNewFolderRequestMs()
{
    return g_lastNewFolderRequestMs.load();
}

bool ZVFileViewController::isIllegalFileName(const QString &name)
{
    // An empty name counts as illegal, so a caller that has no test of its own for it still
    // refuses it.
    if (name.isEmpty())
        return true;
    static const QString illegal = QStringLiteral("/\\?%*|\"<>");
    // Tabs and line feeds fall under Other_Control, but U+2028 and U+2029 have categories of their
    // own and must be named. The loop sees UTF-16 units: the halves of an emoji are surrogates, a
    // category not listed here, so emoji pass.
    for (const QChar c : name) {
        if (illegal.contains(c) || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c.category() == QChar::Other_NotAssigned)
            return true;
    }
    return false;
}

QString ZVFileViewController::illegalFileNameMessage(const QString &name)
{
    return message("IllegalFileName", name);
}

// ---------------------------------------------------------------- new folder

void ZVFileViewController::createFolder(const ZVViewModelPtr &parent)
{
    ZVDeviceClient *device = client();
    if (!parent || !device || !m_currentDirectory)
        return;
    // The time is kept twice: in the shared value for lastNewFolderRequestMs, and in a local that
    // the answer's callback captures, so a later request cannot change the age measured for this
    // one.
    const qint64 requested = platform::Clock::currentMSecsSinceEpoch();
    g_lastNewFolderRequestMs = requested;
    const QString path =
        NSStringZVPath::stringByAppendingPathComponent(parent->path(), m_currentDirectory->newFolderName());
    const ZVDirectoryFilePtr folder = ZVDirectoryFile::directoryWithPath(path);

    // A later New Folder replaces this one's naming, also one already scheduled.
    const quint64 generation = ++m_newFolderGeneration;
    m_createNewFolderPath = path;
    QPointer<ZVFileViewController> self(this);
    // The generation is captured by value. If request 1 has its naming scheduled and request 2
    // raises the counter to 2, the delayed step of request 1 compares 1 with 2 and does nothing.
    m_createNewFolderCallback = [self, generation](const ZVViewModelPtr &created) {
        platform::Dispatch::after(
            kNamingDelayMs,
            [self, created, generation] {
                if (!self || !created || generation != self->m_newFolderGeneration)
                    return;
                const qint64 index = self->indexOfViewModelForPath(created->path());
                if (index < 0)
                    return;
                // The entry is taken from the list and not from created, because a refresh may
                // have put another object there for the same path. The icon editor finds its tile
                // by object, so it needs the one the list holds.
                const ZVViewModelPtr entry = self->items().at(index);
                if (self->isListStyle()) {
                    self->editTitleInListView(entry);
                    return;
                }
                // Scrolling comes first so that the tile can exist when it is asked for on the
                // next line. Without a tile, neither selection nor naming takes place.
                self->m_gridView->scrollToIndexSet(IBSectionIndexSet(0, index));
                if (self->m_gridView->itemViewWithIndexSet(IBSectionIndexSet(0, index))) {
                    self->selectItemByExtendingSelection(entry, false);
                    self->editTitleInIconView(entry);
                }
            },
            self.data());
    };
    device->createFolderAndFinishCallback(
        folder, ZVDeviceClient::FileCallback(
                    this, [this, path, requested](const ZVFilePtr &file, const platform::Error &error) {
                        // A missing file without an error also counts as a failure. The error
                        // passed on may therefore be null, which ends in the general alert of
                        // showCreateFolderError.
                        if (!error.isNull() || !file) {
                            showCreateFolderError(error, path, requested);
                            return;
                        }
                        // The answer comes later than the request, and by then the page may have
                        // no current folder to add the entry to.
                        if (!m_currentDirectory)
                            return;
                        const ZVViewModelPtr entry = m_currentDirectory->addZVFileChildAndCreateViewModel(file);
                        if (!entry)
                            return;
                        // The new folder gets the computer's time for both dates, and gets it
                        // before sortItems runs, so that the sort finds them filled in.
                        const QDateTime now = platform::Clock::now();
                        file->setCreatedDate(now);
                        file->setModifiedDate(now);
                        // The live refresh may have listed the folder already.
                        if (indexOfViewModelForPath(entry->path()) < 0)
                            items().append(entry);
                        sortItems();
                        // The offset is saved before the two reloads and restored after both.
                        // Sorting comes before them, so the grid and the list are rebuilt in the
                        // final order.
                        saveScrollViewOffset();
                        reloadGrid();
                        reloadList();
                        restoreScrollViewOffset();
                        // If a refresh listed the folder first, the object in the list is handed
                        // on instead of the new one. When the path is not found, the index is -1
                        // and value() falls back to entry.
                        if (m_createNewFolderCallback)
                            m_createNewFolderCallback(items().value(indexOfViewModelForPath(entry->path()), entry));
                    }));
}

void ZVFileViewController::showCreateFolderError(const platform::Error &error, const QString &path, qint64 requestedMs)
{
    // A request made at 5000 and answered at 5900 is 900 ms old and stays silent; answered at 6000
    // it is 1000 ms old and gets an alert. Other errors are shown however soon they come.
    if (error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::AlreadyExists &&
        platform::Clock::currentMSecsSinceEpoch() - requestedMs < kSilentTakenNameMs)
        return;
    const QString name = NSStringZVPath::lastPathComponent(path);
    // The card is tested before the general refusal, which would otherwise catch this case too and
    // give the advice meant for the phone's own storage.
    if (isRefusedByPhone(error) && isOnSDCard(client(), path)) {
        warn(ZVPageTransfer::formatted("CreateFolderRefusedOnSDCard", {name}),
             platform::L(QStringLiteral("SD Card Permission Alert")));
        return;
    }
    if (isRefusedByPhone(error)) {
        warn(ZVPageTransfer::formatted("CreateFolderRefusedByPhone",
                                       {name, folderAsShown(NSStringZVPath::stringByDeletingLastPathComponent(path),
                                                            m_internalroot, m_sdcardroot)}),
             platform::L(QStringLiteral("CreateFolderRefusedByPhoneAdvice")));
        return;
    }
    // What remains is told with the error's own text, including a taken name reported after the
    // silent period.
    warn(ZVPageTransfer::formatted("CreateFolderFailed", {name}), error.localizedDescription());
}

// ---------------------------------------------------------------- starting a rename

void ZVFileViewController::editFileTitleNotification(QObject *object)
{
    // The sender may be another kind of object, or a tile that is not among the visible ones of
    // this page's grid. Both are ignored.
    auto *tile = qobject_cast<ZVFileItemView *>(object);
    if (!tile || !m_gridView || !m_gridView->visibleItemViews().contains(tile))
        return;
    ZVLogger::debug(QStringLiteral("editTitleInIconView itemView=%1").arg(tile->title()));
    editTitleInIconView(tile);
}

void ZVFileViewController::editTitleInIconView(ZVFileItemView *tile)
{
    // Goes by the entry the tile shows, so the checks of the overload below apply to this route as
    // well.
    if (tile)
        editTitleInIconView(tile->representedObject());
}

void ZVFileViewController::editTitleInIconView(const ZVViewModelPtr &entry)
{
    if (!entry || !entry->canEditName() || !m_gridView)
        return;
    // indexOf compares the shared pointers, so an equal path in another object is not found and no
    // editor opens.
    const qint64 index = items().indexOf(entry);
    auto *tile = index >= 0
                     ? qobject_cast<ZVFileItemView *>(m_gridView->itemViewWithIndexSet(IBSectionIndexSet(0, index)))
                     : nullptr;
    if (!tile)
        return;
    m_editingItemView = tile;
    QPointer<ZVFileViewController> self(this);
    // The tile may be gone by the time the name has been typed. The callback then passes null,
    // which renameEntryFromIconView accepts, while the entry itself is kept alive by the capture.
    QPointer<ZVFileItemView> guardedTile(tile);
    tile->beginEditTitle([self, entry, guardedTile](const QString &name) {
        if (self)
            self->renameEntryFromIconView(entry, guardedTile.data(), name);
    });
}

void ZVFileViewController::editTitleInListView(const ZVViewModelPtr &entry)
{
    if (!entry || !entry->canEditName() || !m_listView)
        return;
    // An entry that has no row in the list gives a negative row, and nothing is selected or
    // edited.
    const int row = m_listView->rowForItem(listItemForModel(entry));
    if (row < 0)
        return;
    m_listView->selectRow(row);
    m_listView->editColumnRowWithEventSelect(0, row, nullptr, true);
}

bool ZVFileViewController::outlineViewShouldEditTableColumnItem(ZVOutlineView *, ZVTableColumn *, const QVariant &)
{
    // The first ask only brings the count to 1 and is turned down; from a count of 2 on, the
    // request is considered.
    ++m_editingOutlineViewItemAskingCount;
    if (m_editingOutlineViewItemAskingCount < 2)
        return false;
    // The selection is read now instead of trusting the item passed in, since the ask comes from a
    // timer and the selection may have changed meanwhile. With two rows selected, or none, no
    // editor opens.
    const ZVViewModelList selected = selectedItemsFromListview();
    if (selected.size() != 1 || !selected.first()->canEditName())
        return false;
    editTitleInListView(selected.first());
    return true;
}

// ---------------------------------------------------------------- applying a name

void ZVFileViewController::renameEntryFromIconView(const ZVViewModelPtr &entry, ZVFileItemView *tile,
                                                   const QString &typed)
{
    // A name left empty falls back to the tile's title. Without a tile it stays empty and is
    // refused by isIllegalFileName below.
    QString name = typed.isNull() ? QStringLiteral("") : typed;
    if (name.isEmpty() && tile)
        name = tile->title();
    if (isIllegalFileName(name)) {
        showMessageWithTitle(illegalFileNameMessage(name), platform::L(QStringLiteral("Alert")));
        return;
    }
    if (!entry || name == NSStringZVPath::lastPathComponent(entry->path()))
        return;
    if (refuseTakenName(entry, name))
        return;
    QPointer<ZVFileViewController> self(this);
    // Set before the request goes out, so that it is in place when the answer arrives.
    // renameEntryTo drops it again if the rename fails.
    m_renameFileCallback = [self, entry](const QString &) {
        platform::Dispatch::after(
            kSelectRenamedDelayMs,
            [self, entry] {
                if (self)
                    self->selectItemByExtendingSelection(entry, false);
            },
            self.data());
    };
    QPointer<ZVFileItemView> guardedTile(tile);
    renameEntryTo(entry, name, [entry, guardedTile] {
        // The tile may have been given another entry while the phone was working, and writing this
        // title would then mislabel that one. The title comes from the entry, not from what was
        // typed.
        if (guardedTile && guardedTile->representedObject() == entry) {
            guardedTile->setTitle(entry->displayname());
            guardedTile->update();
        }
    });
}

void ZVFileViewController::renameEntryTo(const ZVViewModelPtr &entry, const QString &name,
                                         const std::function<void()> &renamed)
{
    // The old paths and the card test are taken before the request, because the rename may change
    // the entry. They are needed later to restore the file, word the alert and find the history
    // entry.
    const QString oldPath = entry->path();
    const QString oldFilePath = entry->zvfile() ? entry->zvfile()->path() : QString();
    ZVDeviceClient *device = client();
    const bool onCard = isOnSDCard(device, oldPath);
    QPointer<ZVFileViewController> self(this);
    entry->renameToCallback(
        device, name, [self, entry, name, oldPath, oldFilePath, onCard, renamed](const platform::Error &error) {
            if (!self)
                return;
            if (!error.isNull()) {
                // Puts the file's path back as it was. oldFilePath is null when the entry had no
                // file at the start, and then there is nothing to restore.
                if (entry->zvfile() && !oldFilePath.isNull())
                    entry->zvfile()->setPath(oldFilePath);
                // Cleared so that the selection step prepared for this failed rename cannot run
                // after a later one.
                self->m_renameFileCallback = nullptr;
                // A refused write on the card has shown its own alert already.
                if (isRefusedByPhone(error) && !onCard)
                    warn(ZVPageTransfer::formatted("RenameRefusedByPhone",
                                                   {NSStringZVPath::lastPathComponent(oldPath), name}),
                         platform::L(QStringLiteral("RenameRefusedByPhoneAdvice")));
                else if (!isRefusedByPhone(error))
                    NSErrorVTExtension::processError(error);
                return;
            }
            // The history is updated before the caller's step, which may be an empty function and
            // is therefore tested first.
            self->replaceHistoryEntry(oldPath, entry);
            if (renamed)
                renamed();
        });
}

// The entry is left out of the search, so its own name is no clash. Raw file names are compared,
// not display names. A match shows the alert here, so callers only have to stop.
bool ZVFileViewController::refuseTakenName(const ZVViewModelPtr &entry, const QString &name)
{
    // Exact comparison: another entry's name in another case is allowed.
    for (const ZVViewModelPtr &other : items())
        if (other != entry && other->rawfilename() == name) {
            showMessageWithTitle(message("ThisFileNameExist", name), platform::L(QStringLiteral("Alert")));
            return true;
        }
    return false;
}

void ZVFileViewController::replaceHistoryEntry(const QString &oldPath, const ZVViewModelPtr &renamed)
{
    // The loop variable is a reference, so the assignment changes the stack itself. The first
    // folder with the old path is replaced and the search ends there.
    for (ZVViewModelPtr &folder : m_pathHistoryStack)
        if (folder && NSStringPath::isSamePath(folder->path(), oldPath)) {
            folder = renamed;
            return;
        }
}

void ZVFileViewController::outlineViewSetObjectValueForTableColumnByItem(ZVOutlineView *, const QVariant &value,
                                                                         ZVTableColumn *, const QVariant &item)
{
    const ZVViewModelPtr entry = modelForListItem(item);
    ZVLogger::debug(QStringLiteral("setObjectValue=%1 byItem=%2").arg(value.toString(), item.toString()));
    if (!entry)
        return;
    // Trimming comes before every check, so " Trip " is tested and sent as "Trip", and a name of
    // spaces only is treated as empty.
    const QString name = value.toString().trimmed();
    if (name.isEmpty()) {
        // The name cannot be left empty: the editor opens again once this one has closed.
        QPointer<ZVFileViewController> self(this);
        platform::Dispatch::main([self, entry] {
            if (self)
                self->editTitleInListView(entry);
        });
        return;
    }
    if (name.startsWith(QLatin1Char('.'))) {
        warn(platform::L(QStringLiteral("Alert")), platform::L(QStringLiteral("FileNameCannotHasDotPrefix")));
        return;
    }
    if (name == NSStringZVPath::lastPathComponent(entry->path()))
        return;
    if (!NSStringFormat::isValidFileNameString(name) || isIllegalFileName(name)) {
        showMessageWithTitle(illegalFileNameMessage(name), platform::L(QStringLiteral("Alert")));
        return;
    }
    if (name.toUtf8().size() >= kTooLongNameBytes) {
        showMessageWithTitle(platform::L(QStringLiteral("FilenameIsTooLong")), platform::L(QStringLiteral("Alert")));
        return;
    }
    if (refuseTakenName(entry, name))
        return;
    QPointer<ZVFileViewController> self(this);
    // The visible rows are painted again after success, so that the list shows the entry's new
    // name.
    renameEntryTo(entry, name, [self] {
        if (self && self->m_listView)
            self->m_listView->viewport()->update();
    });
}
