/*
 * Draws the attachment strip's button and separator, feeds its records to a child collection view
 * as tiles, and carries out the user's actions on them. A tile's item index is its position in
 * m_attachments, so clicks, menus, keys and drags go through attachmentAt to reach a record.
 * Actions on a file that is not here are parked by local_uuid in m_toOpen, m_toSave or
 * m_toPreview, the download action is called, and downloadFinish later completes whatever was
 * parked for that id. Deleting only reports the chosen records to the delegate; the strip's own
 * list changes when setAttachments is called again, and the tiles follow at reloadData. The
 * preview panel is shared, so m_controlsPreview records whether this strip put its item there.
 */
#include "attach/QNAttachmentView.h"

#include "QNBundle.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "attach/QNAttachmentImageCell.h"
#include "attach/QNAttachmentImages.h"
#include "attach/QNAttachmentRules.h"
#include "attach/ZVAttachmentProgressBar.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

QNAttachmentViewDelegate::~QNAttachmentViewDelegate() = default;
// Both callbacks have empty bodies, so a delegate overrides only the ones it needs.
void QNAttachmentViewDelegate::attachmentViewOpenAction(QNAttachmentView *) {}
void QNAttachmentViewDelegate::attachmentViewDidDeleteAttachments(QNAttachmentView *, const QList<QNAttachModelPtr> &)
{}

namespace {

constexpr double kLeftMargin = 3;
constexpr double kIconWidth = 18;

// The opener lives in a function-local static, created on first use and shared by every strip; the
// reference returned here is what setFileOpener assigns through.
QNAttachmentView::FileOpener &fileOpener()
{
    static QNAttachmentView::FileOpener opener = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// Blocks until the alert is dismissed, so callers report failure only after the user has seen the
// message.
void alertWithMessage(const QString &message, const QString &informative)
{
    ZVAlert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.runModal();
}

} // namespace

QNAttachmentView::QNAttachmentView(QWidget *parent) : QWidget(parent)
{
    resize(26, int(kHeight));
    m_layout = std::make_unique<IBSectionViewLayoutManager>();
    // A 24 wide tile plus spacing of 1 gives a step of 25, the same 25 that
    // viewWidthWithAttachments counts per tile. Change them together.
    m_layout->setItemSize(QSizeF(24, 24));
    m_layout->setItemViewWSpacing(1);
    m_layout->setItemViewHSpacing(0);
    m_layout->setItemViewMarginMinY(0);
    m_layout->setItemViewMarginMaxY(0);
    m_layout->setItemViewMarginMinX(-1);
    m_layout->setItemViewMarginMaxX(0);
    m_layout->setSectionHeaderViewHeight(0);
    m_layout->setSectionBottomViewHeight(0);

    m_collectionView = new IBCollectionView(this);
    m_collectionView->setObjectName(QStringLiteral("QNAttachmentViewCell"));
    m_collectionView->setHasSuperCollectionView(true);
    // The strip is both delegate and data source, so the overrides below are the collection view's
    // source of tiles as well as its event handlers.
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setDistinctSingleDoubleClick(true);
    m_collectionView->setDisableScrolling(true);
    m_collectionView->setShouldDeselectAllAfterClick(true);
    m_collectionView->setSelectionMode(2);
    m_collectionView->setStyleSheet(QStringLiteral("background: transparent"));
    m_collectionView->viewport()->setAutoFillBackground(false);
    m_collectionView->registerClassForViewReuseIdentifier<QNAttachmentImageCell>(kReuseIdentifier);
    // Starts at 35, to the right of the separator at 27. Fourteen tiles of 25 need 350, so 500
    // holds them all, which matters because scrolling is off; the part beyond the strip's own
    // width is clipped by the parent widget.
    m_collectionView->setGeometry(35, 1, 500, 24);

    m_previewItem = new QNAttachmentQuickLookPreviewItem(this);
    // The observer captures this, so the destructor has to remove it. Every strip hears every
    // download outcome and sorts out its own by id in downloadFinish.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QNAttachmentRules::DownloadFinishNotification, nullptr,
        [this](const platform::Notification &notification) { downloadFinish(notification); });
}

QNAttachmentView::~QNAttachmentView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The panel was handed m_previewItem, a child of this strip that is destroyed with it, so the
    // panel is hidden first. A panel this strip never took over is left alone.
    if (m_controlsPreview && QNAttachmentPreviewPanel::shared()->isVisible())
        QNAttachmentPreviewPanel::shared()->orderOut();
}

// Replaces the list but not the tiles: until reloadData runs, tile indexes already on screen are
// looked up in the new list. Parked opens, saves and previews hold their own record or path and
// survive the change.
void QNAttachmentView::setAttachments(const QList<QNAttachModelPtr> &attachments)
{
    m_attachments = QNAttachmentRules::commonAttachs(attachments);
}

void QNAttachmentView::reloadData()
{
    m_collectionView->setGeometry(35, 1, 500, 24);
    m_collectionView->reloadData();
    update();
}

// The width is 25 per tile plus 36 for the button area, or 26 for the button alone. Three records
// give 25 * 3 + 36 = 111; fourteen or more stop at 386. The list is counted as passed, without
// filtering out the voice recording; viewWidth passes the list already filtered.
double QNAttachmentView::viewWidthWithAttachments(const QList<QNAttachModelPtr> &attachments)
{
    const qint64 count = attachments.size();
    if (count > kMaxTiles)
        ZVLogger::warning(QStringLiteral("附件数量过多 %1").arg(count));
    const qint64 n = std::min(count, kMaxTiles);
    return count > 0 ? 25.0 * double(n) + 36.0 : 26.0;
}

double QNAttachmentView::viewWidth() const
{
    return viewWidthWithAttachments(m_attachments);
}

void QNAttachmentView::setEnable(bool enable)
{
    m_enable = enable;
    update();
}

// The target is held by a QPointer and acts only as a lifetime guard: once it is destroyed the
// pointer turns null and the action is no longer called.
void QNAttachmentView::setDownloadTarget(QObject *target, std::function<void(const QNAttachModelPtr &)> downAction)
{
    m_downloadTarget = target;
    m_downAction = std::move(downAction);
}

// Centres the 18 point icon in the 26 point height: (26 - 18) / 2 = 4, so the rectangle is 4, 4,
// 18, 18.
QRectF QNAttachmentView::buttonRect() const
{
    return QRectF(kLeftMargin + 1, std::ceil((26 - kIconWidth) / 2), kIconWidth, kIconWidth);
}

// Empty when there are no tiles to separate, which paintEvent takes as nothing to draw. At height
// 26 the line starts at (26 - 11) / 2 = 7.5.
QRectF QNAttachmentView::separatorRect() const
{
    if (m_attachments.isEmpty())
        return QRectF();
    return QRectF(27, (height() - 11) / 2.0, 1, 11);
}

QString QNAttachmentView::buttonImageName() const
{
    // The parent is matched by its class name, so its header is not needed here. Inside such a
    // parent the icon stays the same whether the button is pressed or disabled.
    if (parentWidget() && parentWidget()->inherits("QNInputView"))
        return QStringLiteral("input_attachment");
    if (m_mouseDownOnButton)
        return QStringLiteral("Quipnote展开的Quip_附件icon_pressed");
    return m_enable ? QStringLiteral("Quipnote展开的Quip_附件icon_normal")
                    : QStringLiteral("Quipnote展开的Quip_附件icon_disabled");
}

void QNAttachmentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded border of the bordered views of the note editor.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QNAttachmentImages::drawNamed(painter, buttonImageName(), buttonRect());
    const QRectF separator = separatorRect();
    // The separator fades with the button: alpha 30 when enabled, 12 when disabled, both truncated
    // from the fraction of 255.
    if (!separator.isEmpty())
        painter.fillRect(separator, QColor(0, 0, 0, m_enable ? int(0.12 * 255) : int(0.05 * 255)));
}

void QNAttachmentView::mousePressEvent(QMouseEvent *event)
{
    // A press is accepted anywhere the strip itself receives it, not just over the icon. When
    // disabled, the event goes on to QWidget instead.
    if (event->button() == Qt::LeftButton && m_enable) {
        m_mouseDownOnButton = true;
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QNAttachmentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_mouseDownOnButton) {
        // The pressed state is cleared before the action, which may open a panel, so the button
        // does not stay drawn as pressed. Releasing outside the strip cancels the click.
        m_mouseDownOnButton = false;
        update();
        if (rect().contains(event->position().toPoint()))
            buttonAction();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void QNAttachmentView::buttonAction()
{
    // Checked again here because the method is public and can be called without a mouse press.
    if (!m_enable)
        return;
    ZVLogger::debug(QStringLiteral("buttonAction"));
    if (QNAttachmentViewDelegate *delegate = m_delegate.get())
        delegate->attachmentViewOpenAction(this);
}

// The single place where a tile index becomes a record. It answers null for an index outside the
// list, such as one left from a longer list before reloadData, so callers must test the result.
QNAttachModelPtr QNAttachmentView::attachmentAt(const IBSectionIndexSet &indexSet) const
{
    const qint64 index = indexSet.itemIndex();
    return index >= 0 && index < m_attachments.size() ? m_attachments.at(index) : nullptr;
}

// Selected indexes that no longer match a record are dropped, so the result can be shorter than
// the collection view's own selection.
QList<QNAttachModelPtr> QNAttachmentView::selectedAttachments() const
{
    QList<QNAttachModelPtr> selected;
    for (const IBSectionIndexSet &indexSet : m_collectionView->selectedItemIndexSets())
        if (QNAttachModelPtr attach = attachmentAt(indexSet))
            selected.append(attach);
    return selected;
}

// Uses the same cap as viewWidthWithAttachments, so the strip is as wide as the tiles it shows.
// Records past the fourteenth stay in m_attachments without a tile.
quint64 QNAttachmentView::collectionViewItemCountSectionIndex(IBCollectionView *, qint64)
{
    const qint64 count = m_attachments.size();
    if (count > kMaxTiles)
        ZVLogger::warning(QStringLiteral("附件数量过多 %1 只显示 %2 个").arg(count).arg(kMaxTiles));
    return quint64(std::min(count, kMaxTiles));
}

IBCollectionItemView *QNAttachmentView::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                           const IBSectionIndexSet &indexSet)
{
    const QNAttachModelPtr attach = attachmentAt(indexSet);
    if (!attach)
        return nullptr;
    // The cast gives null both when nothing could be reused and when the view is of another class;
    // either way a new cell is made and given the identifier it needs for reuse.
    auto *cell = qobject_cast<QNAttachmentImageCell *>(view->dequeueReusableViewWithIdentifier(kReuseIdentifier));
    if (!cell) {
        cell = new QNAttachmentImageCell();
        cell->setReuseIdentifier(kReuseIdentifier);
    }
    // A reused cell still carries its previous record, so id, image and tooltip are all set again.
    cell->setLocalID(attach->local_uuid());
    cell->reloadWithFilePath(attach->local_path());
    // Names may be percent-encoded: "a%20b.pdf" is shown as "a b.pdf". Only the tooltip is
    // decoded; saving uses the name as stored.
    cell->setToolTip(QUrl::fromPercentEncoding(attach->name().toUtf8()));
    return cell;
}

IBSectionViewLayoutManager *QNAttachmentView::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *, qint64)
{
    return m_layout.get();
}

// The flag alone is not enough, because the shared panel can be hidden without clearing it, as
// downloadFinish does after a failed preview download.
bool QNAttachmentView::previewPanelControlled() const
{
    return m_controlsPreview && QNAttachmentPreviewPanel::shared()->isVisible();
}

void QNAttachmentView::collectionViewSelectionDidChange(IBCollectionView *)
{
    const QList<QNAttachModelPtr> selected = selectedAttachments();
    // The open preview follows the selection only when exactly one tile is selected and this strip
    // controls the panel; otherwise it keeps showing what it had.
    if (selected.size() == 1 && previewPanelControlled()) {
        m_previewItem->setPath(selected.first()->local_path());
        m_previewItem->setTitle(selected.first()->name());
        QNAttachmentPreviewPanel::shared()->reloadData();
    }
}

void QNAttachmentView::collectionViewDidClickItemView(IBCollectionView *, const IBSectionIndexSet &indexSet)
{
    const QNAttachModelPtr attach = attachmentAt(indexSet);
    // Tests the disk rather than the path being set, so a record whose file has since gone is
    // downloaded again. An empty path counts as not existing.
    if (!attach || QFileInfo::exists(attach->local_path()))
        return;
    if (auto *cell = qobject_cast<QNAttachmentImageCell *>(m_collectionView->itemViewWithIndexSet(indexSet)))
        cell->progressBar()->startLoading();
    if (m_downloadTarget && m_downAction)
        m_downAction(attach);
}

void QNAttachmentView::collectionViewDidDoubleClickItemView(IBCollectionView *, const IBSectionIndexSet &indexSet)
{
    if (const QNAttachModelPtr attach = attachmentAt(indexSet))
        openAttachment(attach);
}

// Here an empty local_path alone decides on a download; a path that is set goes straight to the
// opener.
void QNAttachmentView::openAttachment(const QNAttachModelPtr &attach)
{
    if (attach->local_path().isEmpty())
        downloadToOpenAttachment(attach);
    else
        openWithDefaultApplication(attach->local_path());
}

void QNAttachmentView::setFileOpener(FileOpener opener)
{
    // An empty function puts the desktop opener back, so a replacement can be undone. The change
    // applies to all strips.
    fileOpener() = opener ? std::move(opener)
                          : [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

bool QNAttachmentView::openWithDefaultApplication(const QString &path)
{
    // A file that would run as a program is never handed to the opener: an
    // attachment may come from anywhere through the cloud.
    if (QFileInfo(path).isFile() && !QNAttachmentRules::mayOpenWithDefaultApplication(path)) {
        ZVLogger::warning(QStringLiteral("attachment not opened, it would run as a program: %1").arg(path));
        return false;
    }
    return fileOpener()(path);
}

// The record need not be in the list: without a matching tile no progress is shown, but the
// download is still requested. Nothing is parked here, so a plain call only fetches the file.
void QNAttachmentView::downloadAttachment(const QNAttachModelPtr &attach)
{
    const qint64 index = m_attachments.indexOf(attach);
    if (index >= 0) {
        const auto indexSet = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, index);
        if (auto *cell = qobject_cast<QNAttachmentImageCell *>(m_collectionView->itemViewWithIndexSet(indexSet)))
            cell->progressBar()->startLoading();
    }
    if (m_downloadTarget && m_downAction)
        m_downAction(attach);
}

void QNAttachmentView::downloadToOpenAttachment(const QNAttachModelPtr &attach)
{
    // Parked before the download is requested, because an outcome posted on the main thread is
    // delivered at once and downloadFinish would otherwise find nothing to open.
    m_toOpen.insert(attach->local_uuid(), attach);
    downloadAttachment(attach);
}

void QNAttachmentView::downloadToSaveAttachmentToPath(const QNAttachModelPtr &attach, const QString &path)
{
    // One destination is kept per record: asking for a second save while the first is still
    // pending replaces its path.
    m_toSave.insert(attach->local_uuid(), path);
    downloadAttachment(attach);
}

void QNAttachmentView::downloadToPreviewAttachment(const QNAttachModelPtr &attach)
{
    // Only one preview can wait at a time; a later request takes the place of the earlier one.
    m_toPreview = attach;
    downloadAttachment(attach);
}

// False covers both a failed copy and a save that is still waiting for its download, so callers
// cannot read it as a final failure.
bool QNAttachmentView::saveAttachmentToPath(const QNAttachModelPtr &attach, const QString &path)
{
    if (attach->local_path().isEmpty()) {
        downloadToSaveAttachmentToPath(attach, path);
        return false;
    }
    return copyFileToPath(attach->local_path(), path);
}

bool QNAttachmentView::saveAttachmentToFolder(const QNAttachModelPtr &attach, const QString &folder)
{
    // The stored name may contain folders; only its last part is used, so "x/y/report.pdf" becomes
    // "report.pdf" inside the chosen folder. Names such as ".." leave nothing and are refused
    // before any download starts.
    const QString name = QNAttachmentRules::safeSaveName(attach->name());
    if (name.isEmpty() || folder.isEmpty()) {
        ZVLogger::error(QStringLiteral("attachment not saved, its name names no file: %1").arg(attach->name()));
        return false;
    }
    return saveAttachmentToPath(attach, QDir(folder).filePath(name));
}

bool QNAttachmentView::copyFileToPath(const QString &source, const QString &destination)
{
    if (source.isEmpty())
        return false;
    // exists() follows links and answers false for a link whose target is missing, so the link
    // itself is tested too; either one counts as a name already taken.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        alertWithMessage(QNLocalized(QStringLiteral("FileExistsAlert")), QString());
        return false;
    }
    QFile file(source);
    if (!file.copy(destination)) {
        alertWithMessage(file.errorString(), QStringLiteral("%1").arg(file.errorString()));
        return false;
    }
    return true;
}

// One outcome may finish a preview, a save and an open of the same record, so all three are
// checked in turn. Ids this strip never parked match nothing, and an empty id is ignored.
void QNAttachmentView::downloadFinish(const platform::Notification &notification)
{
    const QVariantMap info = notification.userInfo.value(QStringLiteral("object")).toMap();
    const QString localID = info.value(QStringLiteral("localID")).toString();
    const bool success = info.value(QStringLiteral("status")).toString() == QLatin1String("SUCCESS");
    const QString localPath = info.value(QStringLiteral("localPath")).toString();
    if (localID.isEmpty())
        return;
    if (m_toPreview && m_toPreview->local_uuid() == localID) {
        QNAttachmentPreviewPanel *panel = QNAttachmentPreviewPanel::shared();
        if (success) {
            m_previewItem->setPath(localPath);
            panel->reloadData();
        } else if (panel->isVisible()) {
            panel->orderOut();
        }
        m_toPreview.reset();
    }
    if (m_toSave.contains(localID)) {
        // The entry is removed whether or not the download succeeded, so a failed save does not
        // come back to life when the same record is downloaded later for another reason.
        const QString destination = m_toSave.take(localID);
        if (success)
            copyFileToPath(localPath, destination);
    }
    if (m_toOpen.contains(localID)) {
        // Removed before opening for the same reason: each request is answered by one outcome
        // only.
        m_toOpen.remove(localID);
        if (success)
            openWithDefaultApplication(localPath);
    }
}

void QNAttachmentView::togglePreviewPanel()
{
    QNAttachmentPreviewPanel *panel = QNAttachmentPreviewPanel::shared();
    // A visible panel is closed whoever opened it, since it is shared. Only a hidden one is opened
    // with this strip's selection.
    if (panel->isVisible()) {
        panel->orderOut();
        m_controlsPreview = false;
        return;
    }
    const QList<QNAttachModelPtr> selected = selectedAttachments();
    if (selected.isEmpty())
        return;
    const QNAttachModelPtr first = selected.first();
    // The item is filled in before the panel receives it. With several tiles selected, the first
    // is previewed.
    m_previewItem->setTitle(first->name());
    m_previewItem->setPath(first->local_path());
    m_controlsPreview = true;
    panel->makeKeyAndOrderFront(m_previewItem);
    // The panel is already up when the download starts, so a failure reported at once finds it
    // visible and can close it.
    if (first->local_path().isEmpty())
        downloadToPreviewAttachment(first);
}

void QNAttachmentView::oepnFile()
{
    if (!selectedAttachments().isEmpty())
        togglePreviewPanel();
}

void QNAttachmentView::saveTo()
{
    // Taken before the panel runs, so the files saved are those selected when the command was
    // given. The folder is asked for once and used for all of them; files not here yet are copied
    // in when they arrive.
    const QList<QNAttachModelPtr> selected = selectedAttachments();
    if (selected.isEmpty())
        return;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = platform::Localization::string(QStringLiteral("Export"));
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = false;
    request.canCreateDirectories = true;
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (chosen.isEmpty())
        return;
    for (const QNAttachModelPtr &attach : selected)
        saveAttachmentToFolder(attach, chosen.first());
}

void QNAttachmentView::saveToDownload()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The folder may not exist yet, and copying a file does not create it.
    QDir().mkpath(downloads);
    for (const QNAttachModelPtr &attach : selectedAttachments())
        saveAttachmentToFolder(attach, downloads);
}

// Reached from the menu, the keys and delete_, so the enabled state is checked here for all of
// them.
void QNAttachmentView::deleteFile()
{
    if (!m_enable)
        return;
    const QList<QNAttachModelPtr> deleted = selectedAttachments();
    if (deleted.isEmpty())
        return;
    // One record with a non-zero quipnote_aid is enough to ask about the whole selection: with ids
    // 0 and 7 the question appears, with 0 and 0 the records go to the delegate at once.
    const bool stored = std::any_of(deleted.cbegin(), deleted.cend(),
                                    [](const QNAttachModelPtr &attach) { return attach->quipnote_aid() != 0; });
    if (stored) {
        ZVAlert alert;
        alert.setMessageText(deleted.size() == 1 ? QNLocalized(QStringLiteral("ConfirmToDeleteAttach%@"))
                                                       .replace(QStringLiteral("%@"), deleted.first()->name())
                                                 : QNLocalized(QStringLiteral("ConfirmToDeleteAttachs%d"))
                                                       .replace(QStringLiteral("%d"), QString::number(deleted.size())));
        // Delete has to be added first, since the answer is compared with the first button; any
        // other answer leaves everything in place.
        alert.addButtonWithTitle(QNLocalized(QStringLiteral("Delete")));
        alert.addButtonWithTitle(QNLocalized(QStringLiteral("Cancel")));
        alert.setInformativeText(QNLocalized(QStringLiteral("DeleteAttachsInfo")));
        if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
            return;
    }
    // The delegate is fetched only after the question, which may stay open for a while, and is
    // tested before use.
    if (QNAttachmentViewDelegate *delegate = m_delegate.get())
        delegate->attachmentViewDidDeleteAttachments(this, deleted);
}

void QNAttachmentView::delete_(QObject *)
{
    deleteFile();
}

QMenu *QNAttachmentView::menuForIndexSet(const IBSectionIndexSet &indexSet)
{
    const QNAttachModelPtr clicked = attachmentAt(indexSet);
    if (!clicked)
        return nullptr;
    // A click on an unselected tile makes it the selection, while a click within a selection keeps
    // it, because the menu's actions work on the selected tiles and not on the clicked one. This
    // must come before the entries are validated.
    if (!m_collectionView->isIndexSetSelected(indexSet))
        m_collectionView->selectItemWithIndexSet(indexSet);
    // The menu is rebuilt each time because its entries and titles depend on the selection. The
    // QPointer is null if the old menu is already gone, and deleting null does nothing.
    delete m_menu;
    m_menu = new QMenu(this);
    QAction *quickLook = m_menu->addAction(QNLocalized(QStringLiteral("Quick Look")), this, [this] { oepnFile(); });
    quickLook->setObjectName(QStringLiteral("oepnFile"));
    // The save entries appear only when the clicked record belongs to a stored note.
    if (clicked->quipnote_aid() != 0) {
        m_menu->addSeparator();
        m_menu->addAction(QNLocalized(QStringLiteral("Save as...")), this, [this] { saveTo(); })
            ->setObjectName(QStringLiteral("saveTo"));
        m_menu->addAction(QNLocalized(QStringLiteral("Save to Download")), this, [this] { saveToDownload(); })
            ->setObjectName(QStringLiteral("saveToDownload"));
    }
    m_menu->addSeparator();
    m_menu->addAction(QNLocalized(QStringLiteral("Delete File")), this, [this] { deleteFile(); })
        ->setObjectName(QStringLiteral("deleteFile"));
    // Validation looks at object names, so each entry has to have its name set before this loop.
    for (QAction *action : m_menu->actions())
        if (!action->isSeparator())
            action->setEnabled(validateAction(action));
    m_collectionView->setFocus();
    return m_menu;
}

// Besides answering whether the entry is enabled, this rewrites the Quick Look title with the
// first selected name. With three tiles selected the title names the first but the entry is
// disabled. Names not handled here count as enabled.
bool QNAttachmentView::validateAction(QAction *action) const
{
    const QString name = action->objectName();
    if (name == QLatin1String("oepnFile")) {
        const QList<QNAttachModelPtr> selected = selectedAttachments();
        if (!selected.isEmpty())
            action->setText(
                QNLocalized(QStringLiteral("Quick Look%@")).replace(QStringLiteral("%@"), selected.first()->name()));
        return selected.size() == 1;
    }
    if (name == QLatin1String("deleteFile") || name == QLatin1String("delete"))
        return m_enable;
    return true;
}

QMenu *QNAttachmentView::collectionViewMenuIndextSet(IBCollectionView *, const IBSectionIndexSet &indexSet)
{
    return menuForIndexSet(indexSet);
}

std::optional<bool> QNAttachmentView::validateMenuItem(QAction *menuItem)
{
    return validateAction(menuItem);
}

void QNAttachmentView::collectionViewDidKeyDownEvent(IBCollectionView *, QKeyEvent *event)
{
    // Delete and Backspace act alike. Space works only with exactly one tile selected, and it also
    // closes a panel that is already open.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_enable)
        deleteFile();
    else if (event->key() == Qt::Key_Space && m_collectionView->selectedItemIndexSets().size() == 1)
        togglePreviewPanel();
}

std::optional<QStringList> QNAttachmentView::collectionViewDragPromisedFilesOfTypes(IBCollectionView *)
{
    return QStringList{QStringLiteral("text/uri-list"), QStringLiteral("application/octet-stream")};
}

std::optional<QStringList>
QNAttachmentView::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *, const QUrl &destination)
{
    // A drop on an application cannot be told apart here: every destination
    // is the drag's staging folder, and the names written there become the
    // dropped files. A record not on this computer is downloaded but cannot
    // join a drop already under way.
    const QString folder = destination.toLocalFile();
    QStringList names;
    // Only files copied into the folder are named. If two selected records share the name "a.png",
    // the second finds the name taken, the user is alerted and it is left out. A destination that
    // is not a local file gives an empty folder, which saveAttachmentToFolder refuses.
    for (const QNAttachModelPtr &attach : selectedAttachments()) {
        const QString name = QNAttachmentRules::safeSaveName(attach->name());
        if (!attach->local_path().isEmpty() && !name.isEmpty() && saveAttachmentToFolder(attach, folder))
            names.append(name);
        else if (attach->local_path().isEmpty())
            downloadAttachment(attach);
    }
    return names;
}
