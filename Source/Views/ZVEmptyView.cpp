/*
 * Shows an image with a title and a subtitle below it, centred across the view, and hands drags,
 * drops and right clicks to a delegate. The rectangles are worked out with y growing upwards and
 * are flipped only when painted. A drag answer from the delegate sets both the action reported to
 * Qt and the highlight frame, which the next paint draws.
 */
#include "Views/ZVEmptyView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Views/ZVListViewSupport.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>

using platform::Geometry::flipped;

ZVEmptyView::ZVEmptyView(QWidget *parent) : ZVColorView(parent) {}

ZVEmptyViewDelegate *ZVEmptyView::delegate() const
{
    return m_delegate.get();
}

void ZVEmptyView::setDelegate(ZVEmptyViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

ZVAttributedString ZVEmptyView::p_titleAttributedString()
{
    if (m_title.isEmpty())
        m_title = QStringLiteral("");
    ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    style.alignment = Qt::AlignLeft;
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    return ZVAttributedString(m_title,
                              {{NSFontAttributeName, NSFontTypography::zorviaHugeSmallFont()},
                               {NSForegroundColorAttributeName, NSColorTandemoTheme::TDLightestGrayTextColor()},
                               {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
}

ZVAttributedString ZVEmptyView::p_subTitleAttributedString()
{
    if (m_subTitle.isEmpty())
        m_subTitle = QStringLiteral("");
    ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    style.alignment = Qt::AlignLeft;
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    return ZVAttributedString(m_subTitle,
                              {{NSFontAttributeName, NSFontTypography::zorviaDataFont()},
                               {NSForegroundColorAttributeName, NSColorTandemoTheme::TDLightestGrayTextColor()},
                               {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
}

// The +50 raises the image, since y grows upwards here: in a view 400 high, an image 100 high gets
// y = 200, which flips to a top edge at 100, so its centre lies 50 above the middle.
QRectF ZVEmptyView::imageRect() const
{
    if (m_image.isNull())
        return {};
    // The size is in points, not pixels: an image 200 pixels wide with a device pixel ratio of 2
    // takes up 100.
    const QSizeF size = m_image.deviceIndependentSize();
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2 + 50, size.width(), size.height());
}

// The title's centre lies 50 below the middle and the subtitle's 80 below, which leaves 30 between
// the two centres whatever the text heights are.
QRectF ZVEmptyView::titleRect()
{
    const QSizeF size = ZVViewDrawing::attributedSize(p_titleAttributedString());
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2 - 50, size.width(), size.height());
}

QRectF ZVEmptyView::subTitleRect()
{
    const QSizeF size = ZVViewDrawing::attributedSize(p_subTitleAttributedString());
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2 - 80, size.width(), size.height());
}

void ZVEmptyView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The background has to come first: it overwrites the pixels it covers and would wipe out the
    // frame, image and texts.
    ZVColorView::drawRect(painter, dirtyRect);
    const qreal h = height();
    if (m_dragHighlight) {
        painter.save();
        const QRectF frame = QRectF(0, 0, width(), h).adjusted(3, 3, -3, -3);
        ZVViewDrawing::strokeInside(painter, ZVViewDrawing::roundedRectPath(flipped(frame, h), 0),
                                    NSColorTandemoTheme::TDHighlightBlueBgColor(), 4);
        painter.restore();
    }
    if (!m_image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(flipped(imageRect(), h), m_image);
        painter.restore();
    }
    ZVViewDrawing::drawAttributedString(painter, p_titleAttributedString(), flipped(titleRect(), h));
    ZVViewDrawing::drawAttributedString(painter, p_subTitleAttributedString(), flipped(subTitleRect(), h));
}

// Bits are tested in the order copy, link, move, and the first match wins: 17 (16 + 1) gives a
// copy, 18 (16 + 2) a link, and 16 alone a move.
Qt::DropAction ZVEmptyView::dropActionForOperation(quint64 operation)
{
    if (operation & 1)
        return Qt::CopyAction;
    if (operation & 2)
        return Qt::LinkAction;
    if (operation & 16)
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

bool ZVEmptyView::answerDrag(QDropEvent *event, const std::optional<quint64> &answer)
{
    // No answer differs from an answer of 0: both refuse the drag, but only 0 also clears the
    // highlight.
    if (!answer) {
        event->ignore();
        return false;
    }
    m_dragHighlight = *answer != 0;
    update();
    if (*answer != 0) {
        event->setDropAction(dropActionForOperation(*answer));
        // accept() keeps the action just set, whereas acceptProposedAction() would put the
        // proposed one back.
        event->accept();
    } else {
        event->ignore();
    }
    return *answer != 0;
}

void ZVEmptyView::dragEnterEvent(QDragEnterEvent *event)
{
    ZVEmptyViewDelegate *d = delegate();
    answerDrag(event, d ? d->emptyViewDraggingEntered(this, event) : std::nullopt);
}

void ZVEmptyView::dragMoveEvent(QDragMoveEvent *event)
{
    // The delegate is asked again on every move, so its answer may change during the drag; without
    // a delegate the drag is refused.
    ZVEmptyViewDelegate *d = delegate();
    answerDrag(event, d ? d->emptyViewDraggingUpdated(this, event) : std::nullopt);
}

void ZVEmptyView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragHighlight = false;
    update();
    if (ZVEmptyViewDelegate *d = delegate())
        d->emptyViewDraggingExited(this);
    event->accept();
}

void ZVEmptyView::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here too.
    m_dragHighlight = false;
    update();
    ZVEmptyViewDelegate *d = delegate();
    const bool taken = d ? d->emptyViewPerformDragOperation(this, event).value_or(false) : false;
    if (taken)
        event->accept();
    else
        event->ignore();
}

void ZVEmptyView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        ZVColorView::mousePressEvent(event);
        return;
    }
    // The right click is consumed even when no menu follows, so it does not travel on to the
    // parent widget.
    event->accept();
    if (!ZVListViewSupport::windowTakesContextClick(this))
        return;
    ZVEmptyViewDelegate *d = delegate();
    if (!d)
        return;
    const std::optional<QMenu *> menu = d->emptyViewMenuForEvent(this, event);
    // Both an absent answer and a null menu mean that nothing is shown.
    if (!menu || !*menu)
        return;
    (*menu)->popup(event->globalPosition().toPoint());
    // popup() returns at once, so the signal goes out while the menu is still open.
    Q_EMIT contextMenuShown(*menu);
}
