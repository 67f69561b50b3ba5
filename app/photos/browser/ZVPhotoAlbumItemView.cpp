/*
 * Shows an album as a cover above a name label and runs the renaming of that album in place.
 * Geometry is derived from the tile's width: the image frame fixes where the title starts, and the
 * label, the editor and the hit tests follow from that. A click on the title of a selected tile
 * posts a delayed notification; a rename itself begins when
 * prepareInputUsingDefaultTitleListeningChangeCallback is called. It then ends through
 * finishWithText, after a confirm or a cancel, or with the tile's destruction. The editor and the
 * remembered focus are shared by all tiles, so methods check isRenaming or the editor's parent
 * before touching them.
 */
#include "photos/browser/ZVPhotoAlbumItemView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Categories/NSTimer+VTExtension.h"
#include "Views/ZVAlert.h"
#include "photos/browser/ZVFileNameView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {

const QString kStarImage = QStringLiteral("相册_默认视图_已加星收藏icon_");
constexpr qreal kTitlePadding = 6;
constexpr qsizetype kMaxNameLength = 85;
constexpr double kTitleEditDelay = 0.65;

// The rename editor and the focus it took, shared by all album tiles: at most
// one rename is open in the whole application.
QPointer<ZVFileNameEditor> &sharedEditor()
{
    // The guarded pointer turns null when Qt deletes the editor along with its tile, so no
    // dangling editor is left to test.
    static QPointer<ZVFileNameEditor> editor;
    return editor;
}

QPointer<QWidget> &rememberedResponder()
{
    static QPointer<QWidget> responder;
    return responder;
}

qreal whole(qreal value)
{
    return std::trunc(value);
}

QColor highlightColor()
{
    // 0.1 × 255 = 25.5, which rounds to an alpha of 26.
    return QColor(0, 0, 0, qRound(0.1 * 255));
}

// The extension as a file name has it: text after the last dot, when that dot
// is neither the first nor the last character.
QString pathExtension(const QString &name)
{
    // "a.b.txt" gives "txt", while ".hidden", "Trip." and "Trip" give an empty string.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

void fillRounded(QPainter &painter, const QRectF &rect, float radius, const QColor &color)
{
    const auto path = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(rect, radius);
    if (path)
        painter.fillPath(*path, color);
}

} // namespace

ZVPhotoAlbumItemView::ZVPhotoAlbumItemView(QWidget *parent) : IBCollectionItemView(parent)
{
    m_titleLabel = new ZVFileNameView(this);
    m_titleLabel->setPaddingX(kTitlePadding);
    m_titleLabel->setShowNumber(true);
    m_titleLabel->setIcon(QImage());
    auto *star = new QLabel(this);
    star->setScaledContents(true);
    // Lets clicks on the star reach the tile beneath it.
    star->setAttribute(Qt::WA_TransparentForMouseEvents);
    star->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(kStarImage)));
    star->hide();
    m_starImageView = star;
    layoutTitleLabel();
}

ZVPhotoAlbumItemView::~ZVPhotoAlbumItemView()
{
    NSTimerVTExtension::invalidate(m_titleEditTimer);
    if (isRenaming()) {
        // The editor is a child and goes with the tile; the remembered focus must not outlive the rename.
        m_editorFinishBlock = nullptr;
        // Child widgets are deleted after this body has run, so the editor must lose its delegate
        // while the tile is still whole.
        sharedEditor()->setDelegate(nullptr);
        sharedEditor() = nullptr;
        rememberedResponder() = nullptr;
    }
}

void ZVPhotoAlbumItemView::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    m_titleLabel->setTitle(title);
    // The label may cut a long name in the middle; the tooltip gives it in full.
    m_titleLabel->setToolTip(title);
    // The label measures its own text, so it must have the new title before the layout asks for
    // its width.
    layoutTitleLabel();
    m_titleLabel->update();
}

void ZVPhotoAlbumItemView::setNumber(quint64 number)
{
    if (number == m_number)
        return;
    m_number = number;
    m_titleLabel->setNumber(number);
    layoutTitleLabel();
    m_titleLabel->update();
}

void ZVPhotoAlbumItemView::setShowSdcardIcon(bool show)
{
    if (show == m_showSdcardIcon)
        return;
    m_showSdcardIcon = show;
    m_titleLabel->setIcon(show ? NSImageFinderImage::imageNamed(QStringLiteral("sdcardIcon")) : QImage());
    // An icon adds 19 points to the measured width, so the label is laid out again when it comes
    // or goes.
    layoutTitleLabel();
    m_titleLabel->update();
}

void ZVPhotoAlbumItemView::setIsStar(bool isStar)
{
    m_isStar = isStar;
    if (m_isStarButtonVisable && m_starImageView)
        m_starImageView->setVisible(isStar);
}

void ZVPhotoAlbumItemView::setDropOn(bool dropOn)
{
    if (dropOn == m_dropOn)
        return;
    m_dropOn = dropOn;
    update();
}

void ZVPhotoAlbumItemView::setSelected(bool selected)
{
    if (selected == this->selected())
        return;
    IBCollectionItemView::setSelected(selected);
    m_titleLabel->setSelected(selected);
    // Losing the selection confirms the rename. Being forced, a name refused as illegal ends it
    // with the old title instead of leaving the editor open.
    if (!selected && isRenaming())
        confrimEditingOperationForced(true);
}

// A square around the cover: a tile 180 wide has a side of 160 and x = 10, which gives (7, 1) and
// 166 × 166. The title is placed from its bottom edge, at 167.
QRectF ZVPhotoAlbumItemView::imageFrameRect() const
{
    const qreal width = this->width();
    const qreal side = whole(width - 20);
    const qreal x = whole((width - side) / 2);
    return QRectF(x - 3, 1, side + 6, side + 6);
}

// An image keeps its own size in points and is centred: one 120 wide in a tile 180 wide starts at
// 30. Without an image the area is a square 14 points narrower than the tile.
QRectF ZVPhotoAlbumItemView::imageRect() const
{
    const qreal width = this->width();
    QSizeF size(whole(width - 14), whole(width - 14));
    if (!m_image.isNull())
        size = QSizeF(whole(m_image.deviceIndependentSize().width()), whole(m_image.deviceIndependentSize().height()));
    return QRectF(whole((width - size.width()) / 2), 0, size.width(), size.height());
}

QRectF ZVPhotoAlbumItemView::titleFrameRect() const
{
    qreal wanted = 10;
    qreal height = 14;
    // The count alone is measured too, so it never shows cut.
    if (!m_title.isEmpty() || m_titleLabel->showNumber()) {
        const QSizeF text = m_titleLabel->attributedTitleSize();
        const qreal padding = m_titleLabel->paddingX();
        // The same widths as in the label's sizeToFit, limited to the tile. A text 100 wide with
        // padding 6 wants 115; in a tile 180 wide that gives x = ceil(1 + 63 / 2) = 33 and y = 174
        // - 3 = 171.
        wanted = text.width() < 138 ? whole(text.width() + 2.5 * padding) : whole(text.width() + 4 * padding);
        height = whole(text.height());
    }
    wanted = std::max<qreal>(wanted, 10);
    const qreal available = this->width() - 2;
    const qreal width = wanted <= available ? wanted : whole(available);
    const qreal x = whole(std::ceil(1 + (available - width) / 2));
    const qreal y = imageFrameRect().bottom() + 7;
    return QRectF(x, y - 3, width, height + 6);
}

// The widest place a title can take, 178 points in a tile 180 wide; controlTextDidChange uses it
// to cap the growing editor.
QRectF ZVPhotoAlbumItemView::maxTitleFrameRect() const
{
    const qreal available = this->width() - 2;
    const qreal width = whole(available);
    const qreal x = whole(std::ceil(1 + (available - width) / 2));
    return QRectF(x, imageFrameRect().bottom() + 7 - 3, width, 20);
}

// The area behind the name for the drop highlight. It starts from the label's present size, so it
// is right only after layoutTitleLabel, and it stays within the tile less 8 points on each side
// and 6 more in width.
QRectF ZVPhotoAlbumItemView::titleTextRect() const
{
    qreal width = 10;
    qreal height = 14;
    if (!m_title.isEmpty()) {
        width = whole(m_titleLabel->width() + 4);
        height = whole(m_titleLabel->height());
    }
    const QRectF inset = QRectF(QPointF(0, 0), QSizeF(size())).adjusted(8, 8, -8, -8);
    if (width > inset.width() - 6)
        width = whole(inset.width() - 6);
    const QRectF titleFrame = titleFrameRect();
    const qreal x = inset.x() + whole(inset.width() - width) / 2;
    const qreal y = titleFrame.y() + std::round((titleFrame.height() - height) / 2) - 1;
    return QRectF(x, y, width, height);
}

bool ZVPhotoAlbumItemView::clickTest(const QPointF &point) const
{
    // The gaps around the picture and beside the title do not count as the tile.
    return imageRect().contains(point) || titleFrameRect().contains(point);
}

bool ZVPhotoAlbumItemView::accpetSelectWithRect(const QRectF &rect) const
{
    // Touching either part is enough; the rectangle need not enclose it.
    return imageRect().intersects(rect) || titleFrameRect().intersects(rect);
}

void ZVPhotoAlbumItemView::windowStatusChanged()
{
    // The label picks blue or grey from the window's active state while painting, so it needs a
    // repaint although none of its values changed.
    m_titleLabel->update();
    update();
}

void ZVPhotoAlbumItemView::mouseDown(QMouseEvent *event)
{
    IBCollectionItemView::mouseDown(event);
    m_selectedAtMouseDown = selected();
}

void ZVPhotoAlbumItemView::mouseUp(QMouseEvent *event)
{
    IBCollectionItemView::mouseUp(event);
    // Only a tile that was selected at the press goes on, so a click on an unselected tile does
    // not lead to a rename.
    if (!event || !m_selectedAtMouseDown)
        return;
    if (!titleFrameRect().contains(mapFromGlobal(event->globalPosition())))
        return;
    // A further click restarts the wait, so repeated clicks leave one pending notification.
    NSTimerVTExtension::invalidate(m_titleEditTimer);
    // The tile may be deleted before the delay is over; the guarded pointer makes the handler do
    // nothing then.
    QPointer<ZVPhotoAlbumItemView> self(this);
    m_titleEditTimer = NSTimerVTExtension::scheduledDelayWithTimeIntervalHandler(kTitleEditDelay, [self] {
        if (self)
            platform::NotificationCenter::defaultCenter().post(ZVEditFileTitleNotification, self.data());
    });
}

void ZVPhotoAlbumItemView::prepareInputUsingDefaultTitleListeningChangeCallback(const QString &defaultTitle,
                                                                                EditorFinishBlock callback)
{
    // One rename at a time: an open one, here or on another tile, ends first
    // without calling back, so its finish can never act on this album.
    if (QPointer<ZVFileNameEditor> open = sharedEditor()) {
        if (auto *owner = qobject_cast<ZVPhotoAlbumItemView *>(open->parentWidget()))
            owner->cancelInput();
    }
    auto *editor = new ZVFileNameEditor(this);
    editor->setDelegate(this);
    editor->setTarget(this);
    editor->setAction(QByteArrayLiteral("confrimOperation"));
    editor->setReadOnly(false);
    editor->setAlignment(Qt::AlignHCenter);
    // Must be set before controlTextDidChange below, which works on the shared editor and returns
    // when there is none.
    sharedEditor() = editor;

    // Stored after the earlier rename was cancelled, because a cancel on this same tile would
    // clear it.
    m_editorFinishBlock = std::move(callback);

    editor->setGeometry(titleFrameRect().adjusted(-1, 1, 1, 1).toRect());
    editor->setStringValue(defaultTitle);
    editor->sizeToFit();
    editor->show();
    // sizeToFit has just changed the width; this centres the editor again and applies the cap.
    controlTextDidChange();
    m_titleLabel->hide();

    // Read before the editor takes the focus, or the rename would later hand the focus back to the
    // editor itself. An earlier rename has already returned it by now.
    rememberedResponder() = QApplication::focusWidget();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    const QString extension = pathExtension(m_title);
    if (!extension.isEmpty()) {
        // Selects the name without its extension: "Trip.2024" has 9 characters and an extension of
        // 4, so 4 are selected. The minimum matters when the default text is shorter than the
        // title.
        const qsizetype length = std::min<qsizetype>(m_title.size() - extension.size() - 1, editor->text().size());
        editor->setSelection(0, int(length));
    }
}

void ZVPhotoAlbumItemView::controlTextDidChange()
{
    ZVFileNameEditor *editor = sharedEditor();
    if (!editor || editor->parentWidget() != this)
        return;
    editor->sizeToFit();
    // A text that needs 120 points in a tile 180 wide puts the editor at x = 30; one that needs
    // 200 is held at 178 and x = 1.
    const qreal width = std::min<qreal>(editor->width(), maxTitleFrameRect().width());
    const qreal x = whole(this->width() - width) / 2;
    const qreal y = titleFrameRect().y() + 1;
    editor->setGeometry(QRectF(x, y, width, editor->height()).toRect());
}

void ZVPhotoAlbumItemView::fileNameEditorTextDidChange(ZVFileNameEditor *)
{
    controlTextDidChange();
}

void ZVPhotoAlbumItemView::fileNameEditorDidCancel(ZVFileNameEditor *)
{
    cancelInput();
}

void ZVPhotoAlbumItemView::confrimOperation(QObject *)
{
    confrimEditingOperationForced(false);
}

void ZVPhotoAlbumItemView::confrimEditingOperationForced(bool forced)
{
    if (!isRenaming())
        return;
    const QString name = sharedEditor()->stringValue().trimmed();
    if (name.startsWith(QLatin1Char('.'))) {
        // Also covers "." and "..".
        showRenameAlert(platform::L(QStringLiteral("Alert")),
                        platform::L(QStringLiteral("FileNameCannotHasDotPrefix")));
        return;
    }
    // Compared before the checks below, so an album whose present title would fail them can be
    // left as it is without an alert.
    if (name == m_title) {
        finishWithText(name);
        return;
    }
    // NUL is refused too: no file system stores it in a name.
    if (!NSStringFormat::isValidFileNameString(name) || name.contains(QChar(0))) {
        showRenameAlert(platform::L(QStringLiteral("Alert")),
                        platform::L(QStringLiteral("IllegalFileName")).replace(QStringLiteral("%@"), name));
        if (forced)
            finishWithText(m_title);
        return;
    }
    // The length counts UTF-16 units: 85 pass and 86 do not, and a character outside the basic
    // plane, such as most emoji, takes two.
    if (name.size() > kMaxNameLength) {
        showRenameAlert(platform::L(QStringLiteral("Alert")), platform::L(QStringLiteral("FilenameIsTooLong")));
        finishWithText(m_title);
        return;
    }
    finishWithText(name);
}

void ZVPhotoAlbumItemView::cancelInput()
{
    if (!isRenaming())
        return;
    // Ends the rename whatever the old title is: the title is not checked
    // again, so a cancel always closes the editor.
    m_editorFinishBlock = nullptr;
    sharedEditor()->setStringValue(m_title);
    // The block is already gone, so this only closes the editor and restores label and focus.
    finishWithText(m_title);
}

bool ZVPhotoAlbumItemView::isRenaming() const
{
    const ZVFileNameEditor *editor = sharedEditor();
    return editor && editor->parentWidget() == this;
}

ZVFileNameEditor *ZVPhotoAlbumItemView::renameEditor()
{
    // Null when no rename is open; otherwise the editor may belong to another tile.
    return sharedEditor();
}

void ZVPhotoAlbumItemView::finishWithText(const QString &text)
{
    EditorFinishBlock block = std::move(m_editorFinishBlock);
    // A moved-from std::function has no defined content, so it is emptied explicitly.
    m_editorFinishBlock = nullptr;
    if (QPointer<ZVFileNameEditor> editor = sharedEditor()) {
        editor->setDelegate(nullptr);
        editor->hide();
        // Return and Escape arrive here from inside the editor's own key handling, so it must live
        // until control is back in the event loop.
        editor->deleteLater();
    }
    // Cleared before the focus moves, so that anything the focus change sets off finds no rename
    // open and cannot finish it twice.
    sharedEditor() = nullptr;
    m_titleLabel->show();
    if (QPointer<QWidget> responder = rememberedResponder())
        responder->setFocus(Qt::OtherFocusReason);
    rememberedResponder() = nullptr;
    update();
    // Last, so the callback may start another rename or drop this tile.
    if (block)
        block(text);
}

void ZVPhotoAlbumItemView::showRenameAlert(const QString &message, const QString &informative) const
{
    ZVAlert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.runModal();
}

void ZVPhotoAlbumItemView::drawRect(QPainter &painter)
{
    if (m_dropOn) {
        fillRounded(painter, imageFrameRect().adjusted(-1, 2, 1, -2), 4, highlightColor());
        // A selected label paints its own background, so the name gets the drop highlight only
        // when it is not selected.
        if (!selected())
            fillRounded(painter, titleTextRect().adjusted(-4, 1, 4, -1), 5, highlightColor());
    }
    if (selected())
        fillRounded(painter, imageFrameRect(), 4, highlightColor());
    drawImage(painter);
}

void ZVPhotoAlbumItemView::drawImage(QPainter &painter)
{
    if (!m_error && !m_image.isNull()) {
        m_cover.draw(painter, imageRect(), {m_image.cacheKey(), {}, 0},
                     [this](QPainter &cover, const QRectF &rect) { cover.drawImage(rect, m_image); });
    } else {
        // Drawn when there is no image, and also when the tile is marked with an error although it
        // has one.
        const QImage frame = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame1"));
        const qreal width = this->width();
        QSizeF size(whole(width - 14), whole(width - 14));
        if (!frame.isNull())
            size = QSizeF(whole(frame.deviceIndependentSize().width()), whole(frame.deviceIndependentSize().height()));
        if (!frame.isNull())
            painter.drawImage(QRectF(QPointF(whole((width - size.width()) / 2), 0), size), frame);
    }
    // Darkens the inside of the picture only: an area of 166 × 166 leaves a panel of 130 × 128.
    if (m_imageCoverVisable)
        painter.fillRect(imageRect().adjusted(18, 19, -18, -19), QColor(0, 0, 0, qRound(0.8 * 255)));
}

bool ZVPhotoAlbumItemView::event(QEvent *event)
{
    // The grid takes a tile off screen by moving it into its pool.
    if (event->type() == QEvent::ParentAboutToChange)
        cancelInput();
    return IBCollectionItemView::event(event);
}

void ZVPhotoAlbumItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawRect(painter);
}

void ZVPhotoAlbumItemView::resizeEvent(QResizeEvent *event)
{
    IBCollectionItemView::resizeEvent(event);
    // No Qt layout manages these children, so the label and the star, and an open editor after
    // them, are placed anew on each resize.
    layoutTitleLabel();
    if (isRenaming())
        controlTextDidChange();
}

void ZVPhotoAlbumItemView::layoutTitleLabel()
{
    m_titleLabel->setGeometry(titleFrameRect().toRect());
    if (m_starImageView)
        m_starImageView->setGeometry(20, height() - 52 - 39, 40, 39);
}
