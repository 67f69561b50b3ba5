/*
 * Draws one file tile (icon or framed thumbnail, video badge, subtitle) and runs the renaming of
 * its title in place. The layout is worked out from the width: the image frame comes first, the
 * title hangs below it and the subtitle below the title. A rename starts in beginEditTitle(), has
 * its text judged by checkEditedName() and ends in finishWithName(), which calls the caller's
 * block. The open editor, the widget that gets the focus back and the title-click timer are shared
 * by the tiles, so a tile tells its own rename by the editor's parent.
 */
#include "files/ZVFileItemView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Categories/NSTimer+VTExtension.h"
#include "Views/ZVAlert.h"
#include "Views/ZVPieProgressBar.h"
#include "Views/ZVViewDrawing.h"
#include "files/ZVFileSort.h"
#include "photos/browser/ZVFileNameView.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {

constexpr qreal kLabelPadding = 6;
constexpr double kTitleEditDelay = 0.65;
const QString kBorderImage = QStringLiteral("icon_imageborder");
const QString kVideoImage = QStringLiteral("videoIcon");

// Shared by every file tile: at most one rename is open in the application.
struct RenameState
{
    // The QPointers read null once their object is deleted, so an editor that went with its tile
    // does not dangle here.
    QPointer<ZVFileNameEditor> editor;
    QPointer<QWidget> responder;
    bool selectedAtMouseDown = false;
    QPointer<QTimer> titleClickTimer;
};

RenameState &shared()
{
    static RenameState state;
    return state;
}

qreal whole(qreal value)
{
    // Cuts towards zero, so 83.7 becomes 83 and -1.5 becomes -1.
    return std::trunc(value);
}

QColor highlightColor()
{
    return QColor(0, 0, 0, qRound(0.1 * 255));
}

void fillRounded(QPainter &painter, const QRectF &rect, float radius, const QColor &color)
{
    const auto path = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(rect, radius);
    if (path)
        painter.fillPath(*path, color);
}

QSizeF imageSize(const QString &name)
{
    const QImage image = NSImageFinderImage::imageNamed(name);
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

QFont subtitleFont()
{
    return NSFontTypography::zorviaTinyDataFont();
}

} // namespace

// Judges the trimmed text in a fixed order, and the first rule that applies decides. The unchanged
// name is tested first, so a file already called ".profile" can keep its name without an alert.
// The forced flag matters only for an illegal name: the old title is then taken instead of keeping
// the editor open.
ZVFileItemView::NameCheck ZVFileItemView::checkEditedName(const QString &typed, const QString &title, bool forced)
{
    NameCheck check;
    const QString name = typed.trimmed();
    if (name == title) {
        check.name = name;
        return check;
    }
    if (name.startsWith(QLatin1Char('.'))) {
        check.outcome = NameCheck::StayOpen;
        check.alertMessageKey = QStringLiteral("Alert");
        check.alertInformativeKey = QStringLiteral("FileNameCannotHasDotPrefix");
        return check;
    }
    // NUL is refused too: no file system keeps it in a name.
    if (!NSStringFormat::isValidFileNameString(name) || name.contains(QChar(0))) {
        check.alertMessageKey = QStringLiteral("Alert");
        check.alertInformativeKey = QStringLiteral("IllegalFileName");
        if (forced)
            check.name = title;
        else
            check.outcome = NameCheck::StayOpen;
        return check;
    }
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each count as
    // 300. The old title replaces a name that is too long, forced or not.
    if (name.toUtf8().size() > kMaxNameBytes) {
        check.alertMessageKey = QStringLiteral("Alert");
        check.alertInformativeKey = QStringLiteral("FilenameIsTooLong");
        check.name = title;
        return check;
    }
    check.name = name;
    return check;
}

ZVFileItemView::ZVFileItemView(QWidget *parent) : IBCollectionItemView(parent)
{
    m_labelView = new ZVFileNameView(this);
    m_labelView->setLook(ZVFileNameView::Look::File);
    m_labelView->setPaddingX(kLabelPadding);
    m_labelView->setGeometry(titleFrameRect().toRect());
}

ZVFileItemView::~ZVFileItemView()
{
    if (isRenaming()) {
        // The editor is a child and goes with the tile; nothing of the rename may outlive it.
        m_editorFinishBlock = nullptr;
        // The child editor is deleted later, by the QWidget destructor, when this part of the tile
        // is already gone. Without a delegate it cannot call back into it.
        shared().editor->setDelegate(nullptr);
        shared().editor = nullptr;
        shared().responder = nullptr;
    }
}

void ZVFileItemView::setDropOn(bool dropOn)
{
    if (dropOn == m_dropOn)
        return;
    m_dropOn = dropOn;
    update();
}

void ZVFileItemView::setRepresentedObject(const ZVViewModelPtr &object)
{
    // The image belongs to the old object. Dropping it keeps a reused tile from showing another
    // file's picture, while setting the same object again keeps it.
    if (object != m_representedObject)
        m_image = QImage();
    m_representedObject = object;
}

void ZVFileItemView::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    m_labelView->setTitle(title);
    m_labelView->setToolTip(title);
    // titleFrameRect() measures the label's own attributed title, so the label must have the new
    // text before it is placed.
    m_labelView->setGeometry(titleFrameRect().toRect());
    m_labelView->update();
}

void ZVFileItemView::setSubTitle(const QString &subTitle)
{
    m_subTitle = subTitle;
}

// ---------------------------------------------------------------- geometry

QRectF ZVFileItemView::imageFrameRect() const
{
    const qreal W = width();
    // At a width of 136 the square is 100 wide and starts at 18. The frame adds 7 on each side and
    // becomes 114 by 114 at (11, 3).
    const qreal s = whole(W - 36);
    const qreal x0 = whole((W - s) / 2);
    return QRectF(x0 - 7, 3, s + 14, s + 14);
}

QRectF ZVFileItemView::imageRect() const
{
    const qreal W = width();
    const qreal s = whole(W - 36);
    const QRectF F = imageFrameRect();
    qreal w = s;
    qreal h = s;
    if (!m_image.isNull()) {
        const QSizeF size = m_image.deviceIndependentSize();
        // An image about as wide as the square keeps its own size; others are scaled to the
        // square's height in proportion. With a square of 100, an 80 by 60 image stays as it is
        // and a 150 by 300 one becomes 50 by 100.
        if (std::abs(size.width() - s) < 30) {
            w = whole(size.width());
            h = whole(size.height());
        } else {
            h = s;
            w = size.height() > 0 ? whole(s * size.width() / size.height()) : s;
        }
    }
    // A framed thumbnail takes the size of the border picture, whatever was worked out above;
    // drawRect() then insets the image in it.
    if (m_needIconShadow) {
        const QSizeF border = imageSize(kBorderImage);
        w = whole(border.width());
        h = whole(border.height());
    }
    return QRectF(whole((W - w) / 2), whole(F.y() + F.height() / 2 - h / 2), w, h);
}

QSizeF ZVFileItemView::labelTitleSize() const
{
    return ZVViewDrawing::attributedSize(m_labelView->attributedTitle());
}

QRectF ZVFileItemView::titleFrameRect() const
{
    const qreal W = width();
    const QRectF F = imageFrameRect();
    qreal w = 10;
    qreal h = 14;
    if (!m_title.isEmpty()) {
        const QSizeF text = labelTitleSize();
        const qreal p = m_labelView ? m_labelView->paddingX() : kLabelPadding;
        // Long titles get more room at the sides. With a padding of 6, a text 100 wide gives 115
        // and one 138 wide gives 162, before the limits below apply.
        w = text.width() >= 138 ? whole(text.width() + 4 * p) : whole(text.width() + 2.5 * p);
        h = whole(text.height());
    }
    w = std::max<qreal>(w, 10);
    if (w > W - 2)
        w = whole(W - 2);
    // At a tile width of 136 and a title width of 115 this is 10.5, rounded up to 11.
    const qreal x = whole(std::ceil((W - 2 - w) / 2 + 1));
    const qreal y = F.y() + F.height() + 7;
    return QRectF(x, y - 3, w, h + 6);
}

QRectF ZVFileItemView::maxTitleFrameRect() const
{
    const qreal W = width();
    const QRectF F = imageFrameRect();
    // The widest a title may get, one point short of the tile at either side.
    // controlTextDidChange() uses this width as the editor's limit.
    const qreal w = whole(W - 2);
    const qreal x = whole(std::ceil((W - 2 - w) / 2 + 1));
    return QRectF(x, F.y() + F.height() + 4, w, 20);
}

QRectF ZVFileItemView::titleTextRect() const
{
    // Starts from the label's present geometry, not from titleFrameRect(), so the label must have
    // been placed first. The subtitle's position and clickTest() depend on this rectangle.
    const QRectF frame = m_labelView->geometry();
    const qreal p = m_labelView->paddingX();
    return frame.adjusted(p, 5, -p, -5).translated(0, 1);
}

QRectF ZVFileItemView::subTitleTextRect() const
{
    const qreal W = width();
    const qreal w0 = m_subTitle.isEmpty() ? 10 : whole(QFontMetricsF(subtitleFont()).horizontalAdvance(m_subTitle) + 6);
    const qreal m = W - 28;
    qreal w = w0;
    qreal h = 14;
    // At a tile width of 136 the limit is 108. A subtitle that needs 126 is cut to 108, gets the
    // taller box and is shortened in the middle when drawn.
    if (w0 > m) {
        w = whole(m);
        h = 27;
    }
    const QRectF T = titleTextRect();
    return QRectF(whole(W - 16 - w) / 2 + 8, T.y() + T.height() + 7, w, h);
}

QRectF ZVFileItemView::videoRect() const
{
    QSizeF size = imageSize(kVideoImage);
    // Without the badge picture the rectangle falls back to 30 by 30.
    const qreal w = size.width() > 0 ? whole(size.width()) : 30;
    const qreal h = size.height() > 0 ? whole(size.height()) : 30;
    const QRectF image = imageRect();
    return QRectF(image.x() + 14, image.y() + image.height() - 32, w, h);
}

QRectF ZVFileItemView::pieFrame() const
{
    const QRectF image = imageRect();
    return QRectF(image.center().x() - 15, image.center().y() + 15, 30, 30);
}

bool ZVFileItemView::clickTest(const QPointF &point) const
{
    // The gap between picture and title counts as outside, and so does the padding around the
    // title text.
    return imageRect().contains(point) || titleTextRect().contains(point);
}

bool ZVFileItemView::accpetSelectWithRect(const QRectF &rect) const
{
    // Takes the whole title frame, padding included, where clickTest() takes the text's rectangle
    // only. A rectangle without area touches nothing, as QRectF::intersects() works.
    return imageRect().intersects(rect) || titleFrameRect().intersects(rect);
}

void ZVFileItemView::windowStatusChanged()
{
    m_labelView->update();
}

// ---------------------------------------------------------------- selection and title clicks

void ZVFileItemView::setSelected(bool selected)
{
    if (selected == this->selected())
        return;
    IBCollectionItemView::setSelected(selected);
    m_labelView->setSelected(selected);
    // Runs last, when the base class and the label already have the new state, because finishing
    // calls the caller's block.
    if (!selected && isRenaming())
        confrimEditingOperationForced(true);
}

void ZVFileItemView::mouseDown(QMouseEvent *event)
{
    IBCollectionItemView::mouseDown(event);
    // Taken after the base class has handled the press, so it holds the selection that the press
    // left behind. mouseUp() reads it to decide whether the click may start a rename.
    shared().selectedAtMouseDown = selected();
}

void ZVFileItemView::mouseUp(QMouseEvent *event)
{
    IBCollectionItemView::mouseUp(event);
    if (!event || !shared().selectedAtMouseDown || m_isKeyItem)
        return;
    if (!titleFrameRect().contains(mapFromGlobal(event->globalPosition())))
        return;
    // Another click on a title restarts the wait, so at most one request is pending for all tiles.
    NSTimerVTExtension::invalidate(shared().titleClickTimer);
    // The tile may be deleted during the wait; the guarded pointer then keeps the handler from
    // posting.
    QPointer<ZVFileItemView> self(this);
    shared().titleClickTimer = NSTimerVTExtension::scheduledDelayWithTimeIntervalHandler(kTitleEditDelay, [self] {
        if (self)
            platform::NotificationCenter::defaultCenter().post(ZVEditFileTitleNotification, self.data());
    });
}

bool ZVFileItemView::hasPendingTitleEdit() const
{
    // The timer is shared, so this can be true on a tile that was not clicked itself.
    return !shared().titleClickTimer.isNull();
}

// ---------------------------------------------------------------- renaming

void ZVFileItemView::beginEditTitle(EditorFinishBlock finish)
{
    // One rename at a time: an open one ends first without calling back, so
    // its finish can never act on this tile's file.
    if (QPointer<ZVFileNameEditor> open = shared().editor) {
        // The owner may be this very tile. Its cancelOperation() clears the stored block, so this
        // has to happen before the new block is stored below.
        if (auto *owner = qobject_cast<ZVFileItemView *>(open->parentWidget()))
            owner->cancelOperation(nullptr);
        else {
            open->setDelegate(nullptr);
            open->deleteLater();
            shared().editor = nullptr;
        }
    }
    auto *editor = new ZVFileNameEditor(this);
    editor->setDelegate(this);
    editor->setTarget(this);
    // The action is given as text, so the compiler does not check it: the spelling has to match
    // confrimOperation().
    editor->setAction(QByteArrayLiteral("confrimOperation"));
    editor->setReadOnly(false);
    editor->setAlignment(Qt::AlignHCenter);
    // Has to be set before the call of controlTextDidChange() below, which does nothing unless the
    // shared editor is a child of this tile.
    shared().editor = editor;
    m_editorFinishBlock = std::move(finish);

    editor->setGeometry(titleFrameRect().adjusted(-1, 1, 1, 1).toRect());
    editor->setStringValue(m_representedObject ? m_representedObject->rawfilename() : m_title);
    editor->sizeToFit();
    editor->show();
    controlTextDidChange();
    m_labelView->hide();

    // Read before the editor takes the focus; finishWithName() gives the focus back to this
    // widget.
    shared().responder = QApplication::focusWidget();
    editor->setFocus(Qt::OtherFocusReason);
    // What the user types replaces the name: the whole of it, or the part
    // before the extension, which stays as it was.
    const QString extension = ZVFileSort::pathExtension(m_title);
    if (!extension.isEmpty()) {
        // For "photo.jpeg" this is 10 - 4 - 1 = 5, which selects "photo". The editor holds the raw
        // file name, which can differ from the title, so its length caps the selection.
        const qsizetype length = std::min<qsizetype>(m_title.size() - extension.size() - 1, editor->text().size());
        editor->setSelection(0, int(std::max<qsizetype>(0, length)));
    } else {
        editor->selectAll();
    }
}

void ZVFileItemView::controlTextDidChange()
{
    ZVFileNameEditor *editor = shared().editor;
    if (!editor || editor->parentWidget() != this)
        return;
    // The editor grows and shrinks with its text, up to the widest title frame, and stays centred:
    // at a tile width of 136 an editor 80 wide starts at 28.
    editor->sizeToFit();
    const qreal w = std::min<qreal>(editor->width(), maxTitleFrameRect().width());
    const qreal x = whole(width() - w) / 2;
    editor->setGeometry(QRectF(x, titleFrameRect().y() + 1, w, editor->height()).toRect());
}

void ZVFileItemView::fileNameEditorTextDidChange(ZVFileNameEditor *)
{
    controlTextDidChange();
}

void ZVFileItemView::fileNameEditorDidCancel(ZVFileNameEditor *)
{
    cancelOperation(nullptr);
}

void ZVFileItemView::confrimOperation(QObject *)
{
    confrimEditingOperationForced(false);
}

void ZVFileItemView::confrimEditingOperationForced(bool forced)
{
    if (!isRenaming())
        return;
    // Copied before the alert, since the editor may be gone by the time the alert's modal loop
    // ends.
    const QString typed = shared().editor->stringValue();
    const NameCheck check = checkEditedName(typed, m_title, forced);
    if (!check.alertInformativeKey.isEmpty()) {
        QString informative = platform::L(check.alertInformativeKey);
        if (check.alertInformativeKey == QLatin1String("IllegalFileName"))
            informative.replace(QStringLiteral("%@"), typed.trimmed());
        showAlert(check.alertMessageKey, informative);
    }
    // Asked again because the modal loop handles events, and one of them may have ended this
    // rename. Finishing then would end it twice.
    if (check.outcome == NameCheck::Finish && isRenaming())
        finishWithName(check.name);
}

// The quiet way out, used when the editor cancels, when the tile changes its parent and when
// another rename begins. It does nothing on a tile without an open rename.
void ZVFileItemView::cancelOperation(QObject *)
{
    if (!isRenaming())
        return;
    // Ends quietly whatever the title is: the title is not checked again.
    m_editorFinishBlock = nullptr;
    shared().editor->setStringValue(m_title);
    finishWithName(m_title);
}

bool ZVFileItemView::isRenaming() const
{
    const ZVFileNameEditor *editor = shared().editor;
    return editor && editor->parentWidget() == this;
}

ZVFileNameEditor *ZVFileItemView::renameEditor()
{
    // This is the one shared editor, so it may belong to another tile; it is null when no rename
    // is open.
    return shared().editor;
}

void ZVFileItemView::finishWithName(const QString &name)
{
    // Moved out of the member first, so a rename begun by the block can store its own, and the
    // running block does not go away with a tile it deletes.
    EditorFinishBlock block = std::move(m_editorFinishBlock);
    m_editorFinishBlock = nullptr;
    if (QPointer<ZVFileNameEditor> editor = shared().editor) {
        // The delegate goes first, so hiding the editor cannot report back to this tile.
        editor->setDelegate(nullptr);
        editor->hide();
        // Deletion waits for the event loop because this call can come from the editor's own event
        // handling.
        editor->deleteLater();
    }
    // From here on isRenaming() is false, so whatever the focus change below sets off finds no
    // rename to end.
    shared().editor = nullptr;
    m_labelView->show();
    if (QPointer<QWidget> responder = shared().responder)
        responder->setFocus(Qt::OtherFocusReason);
    shared().responder = nullptr;
    update();
    // Last, so the block may begin another rename or drop this tile.
    if (block)
        block(name);
}

void ZVFileItemView::showAlert(const QString &messageKey, const QString &informative) const
{
    ZVAlert alert;
    alert.setMessageText(messageKey.isEmpty() ? QString() : platform::L(messageKey));
    alert.setInformativeText(informative);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.runModal();
}

// ---------------------------------------------------------------- download pie

void ZVFileItemView::startDownloadingAnimation(QObject *)
{
    // A second start keeps the pie that is already showing, along with its progress.
    if (m_pie)
        return;
    m_pie = new ZVPieProgressBar(this);
    m_pie->setGeometry(pieFrame().toRect());
    m_pie->show();
}

void ZVFileItemView::stopDownloadingAnimation(QObject *)
{
    if (!m_pie)
        return;
    m_pie->hide();
    m_pie->deleteLater();
    // Cleared at once, so a new download can start its own pie while the old one still waits to be
    // deleted.
    m_pie = nullptr;
}

void ZVFileItemView::setMaxValue(double value)
{
    // Values that arrive while no pie is showing are dropped, not kept for the next one, so the
    // animation has to be started first.
    if (m_pie)
        m_pie->setMaxValue(value);
}

void ZVFileItemView::setDoubleValue(double value)
{
    if (m_pie)
        m_pie->setDoubleValue(value);
}

// ---------------------------------------------------------------- copies and inspection

ZVFileItemView *ZVFileItemView::copyItemView() const
{
    // The copy has no parent, so the caller owns it. It gets neither the represented object nor
    // the selection. The title goes through setTitle() because the label needs it as well.
    auto *copy = new ZVFileItemView();
    copy->m_image = m_image;
    copy->setTitle(m_title);
    copy->m_subTitle = m_subTitle;
    copy->m_needIconShadow = m_needIconShadow;
    copy->m_isKeyItem = m_isKeyItem;
    copy->m_isVideo = m_isVideo;
    copy->m_isHiddenFile = m_isHiddenFile;
    copy->m_dropOn = m_dropOn;
    copy->m_editorFinishBlock = m_editorFinishBlock;
    return copy;
}

QString ZVFileItemView::debugQuickLookObject() const
{
    const ZVViewModel *model = m_representedObject.get();
    // The arg() call with several strings fills the places in one pass, so a "%1" inside a path
    // stays as it is.
    QString text = QStringLiteral("representedObject: %1(%2)\npath: %3")
                       .arg(QString::asprintf("%p", static_cast<const void *>(model)),
                            model ? model->className() : QString(), model ? model->path() : QString());
    if (model && (model->isImage() || model->isVideo())) {
        text += model->isImage() ? QStringLiteral("Type: image\n") : QStringLiteral("Type: video\n");
        // Whether the thumbnail memory cache holds the model's thumbnail
        // (by the phone's serial number, the path and the modification date).
        const ZVDeviceClient *client = model->client();
        const QString serial = client && client->device() ? client->device()->serialNumber() : QString();
        const bool cached = !ZVThumbnailCacheCenter::sharedInstance()
                                 .memCachedThumbnailWithPathWithFiledate(serial, model->path(), model->modifiedDate())
                                 .isNull();
        text += QStringLiteral("Has Thumbnail: %1\n").arg(cached ? QStringLiteral("YES") : QStringLiteral("NO"));
        if (!model->thumbnailError().isEmpty())
            text += QStringLiteral("Thumbnail Error: %1\n").arg(model->thumbnailError());
    }
    return text;
}

// ---------------------------------------------------------------- drawing

void ZVFileItemView::drawRect(QPainter &painter)
{
    // A hidden file's picture and subtitle are drawn at 40 percent; the highlights and the video
    // badge are not dimmed.
    const qreal dim = m_isHiddenFile ? 0.4 : 1.0;
    const QRectF F = imageFrameRect();
    if (m_dropOn) {
        // The fills are painted before the picture so that they lie behind it. A selected drop
        // target gets both, one over the other, which makes it darker.
        fillRounded(painter, F.adjusted(-1, 2, 1, -2), 4, highlightColor());
        if (!selected())
            fillRounded(painter, titleTextRect().adjusted(-4, 1, 4, -1), 5, highlightColor());
    }
    if (selected())
        fillRounded(painter, F, 4, highlightColor());

    // The image, framed when it is a thumbnail.
    const QRectF image = imageRect();
    const QImage border = NSImageFinderImage::imageNamed(kBorderImage);
    painter.save();
    painter.setOpacity(dim);
    if (!m_image.isNull() && m_needIconShadow) {
        if (!border.isNull())
            painter.drawImage(image, border);
        // Drawn over the border picture and inset by 2 at the left, top and right and by 3 at the
        // bottom, so the frame stays visible around it.
        painter.drawImage(QRectF(image.x() + 2, image.y() + 2, image.width() - 4, image.height() - 5), m_image);
    } else if (!m_image.isNull()) {
        painter.drawImage(image, m_image);
    } else if (m_needIconShadow && !border.isNull()) {
        // A framed tile without an image shows the empty frame.
        painter.drawImage(image, border);
    }
    painter.restore();

    // The badge goes with the frame: a video shown with a plain icon gets none.
    if (m_isVideo && m_needIconShadow) {
        const QImage badge = NSImageFinderImage::imageNamed(kVideoImage);
        if (!badge.isNull()) {
            painter.save();
            painter.setOpacity(0.94);
            painter.drawImage(videoRect(), badge);
            painter.restore();
        }
    }

    if (!m_subTitle.isEmpty()) {
        painter.save();
        painter.setOpacity(dim);
        painter.setFont(subtitleFont());
        painter.setPen(Qt::gray);
        const QRectF rect = subTitleTextRect();
        // Shortened in the middle, so the beginning and the end of the subtitle both stay
        // readable.
        const QString text = QFontMetricsF(subtitleFont()).elidedText(m_subTitle, Qt::ElideMiddle, rect.width());
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
    }
}

// Ends an open rename without calling its block when the tile is about to change its parent.
// Otherwise a pooled tile would hold on to the shared editor.
bool ZVFileItemView::event(QEvent *event)
{
    // The grid takes a tile off screen by moving it into its pool.
    if (event->type() == QEvent::ParentAboutToChange)
        cancelOperation(nullptr);
    return IBCollectionItemView::event(event);
}

void ZVFileItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawRect(painter);
}

void ZVFileItemView::resizeEvent(QResizeEvent *event)
{
    IBCollectionItemView::resizeEvent(event);
    // The label is in no layout and its place depends on the tile's width, so it is set again
    // here, and an open editor after it.
    m_labelView->setGeometry(titleFrameRect().toRect());
    if (isRenaming())
        controlTextDidChange();
}
