#include "views/QNRightCellBgView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "views/QNRightCellView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

std::pair<QLinearGradient, QLinearGradient> gradientsForTag(qint64 tag)
{
    using namespace NSGradientTandemoTheme;
    switch (tag) {
    case 1:
        return {QNTableRowBoardRedGradient(), QNTableRowRedGradient()};
    case 2:
        return {QNTableRowBoardYellowGradient(), QNTableRowYellowGradient()};
    case 3:
        return {QNTableRowBoardGreenGradient(), QNTableRowGreenGradient()};
    case 5:
        return {QNTableRowBoardPurpleGradient(), QNTableRowPurpleGradient()};
    default:
        return {QNTableRowBoardBlueGradient(), QNTableRowBlueGradient()};
    }
}

} // namespace

QNRightCellBgView::QNRightCellBgView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void QNRightCellBgView::requestRepaint(bool now)
{
    ++m_repaintRequests;
    if (now && isVisible())
        repaint();
    else
        update();
}

void QNRightCellBgView::setColorTag(qint64 tag)
{
    m_colorTag = tag;
    requestRepaint(false);
}

void QNRightCellBgView::setIsSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    requestRepaint(true);
}

void QNRightCellBgView::setIsDropEnteredOrExited(bool on)
{
    m_isDropEnteredOrExited = on;
    requestRepaint(false);
}

void QNRightCellBgView::setMarginTop(double v)
{
    if (m_marginTop == v)
        return;
    m_marginTop = v;
    requestRepaint(false);
}

QRectF QNRightCellBgView::bgRect() const
{
    return QRectF(m_marginSide, m_marginTop, width() - 2 * m_marginSide, height() - m_marginTop - m_marginBottom);
}

QRectF QNRightCellBgView::selectBgRect() const
{
    return bgRect().adjusted(-4, -4, 4, 4);
}

QPainterPath QNRightCellBgView::borderPath() const
{
    return rounded(bgRect(), m_borderRadius);
}

bool QNRightCellBgView::hitTest(const QPointF &point) const
{
    return borderPath().contains(point);
}

QList<QUrl> QNRightCellBgView::localFileUrls(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

void QNRightCellBgView::paintEvent(QPaintEvent *)
{
    const QRectF card = bgRect();
    if (card.width() <= 0 || card.height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected) {
        const QRectF frame = selectBgRect();
        const QPainterPath framePath = rounded(frame, m_borderRadius + 4);
        painter.fillPath(rounded(frame.translated(0, 1), m_borderRadius + 4), QColor(0, 0, 0, 40));
        painter.fillPath(framePath, NSColorTandemoTheme::QNSelectedBorderBackgrouldColor());
        painter.save();
        painter.setClipPath(framePath);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, m_borderAlphaValue), 2));
        painter.drawPath(framePath);
        painter.restore();
    }
    // Card shadow, base, ring and face.
    painter.fillPath(rounded(card.translated(0, 2), m_borderRadius), QColor(0, 0, 0, 22));
    const QPainterPath path = rounded(card, m_borderRadius);
    painter.fillPath(path, Qt::white);
    const auto [board, face] = gradientsForTag(m_colorTag);
    painter.fillPath(path, NSGradientTandemoTheme::linearGradientInRectAngle(board, card, 90));
    const QRectF inner = card.adjusted(1, 1, -1, -1);
    painter.fillPath(rounded(inner, m_borderRadius),
                     NSGradientTandemoTheme::linearGradientInRectAngle(face, inner, 90));
    // The glossy strip 2 points below the card's top edge, 11 high.
    const double x0 = m_marginSide + m_popMarginSide;
    const QRectF strip(x0, card.top() + 2, width() - 2 * x0, 11);
    if (strip.width() > 18) {
        QLinearGradient gloss(strip.topLeft(), strip.bottomLeft());
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillPath(rounded(strip, 5.5), gloss);
    }
    if (m_isDropEnteredOrExited) {
        const QColor blue = NSColorTandemoTheme::TDBlueButtonTopColor();
        QColor fill = blue;
        fill.setAlphaF(0.1f);
        painter.fillPath(path, fill);
        painter.setPen(QPen(blue, 3));
        painter.drawPath(path);
    }
}

void QNRightCellBgView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !localFileUrls(event->mimeData()->urls()).isEmpty()) {
        setIsDropEnteredOrExited(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void QNRightCellBgView::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QNRightCellBgView::dragLeaveEvent(QDragLeaveEvent *)
{
    setIsDropEnteredOrExited(false);
}

void QNRightCellBgView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = localFileUrls(event->mimeData()->urls());
    const bool wasOver = m_isDropEnteredOrExited;
    setIsDropEnteredOrExited(false);
    if (!wasOver || files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QWidget *container = parentWidget();
    if (auto *cell = container ? qobject_cast<QNRightCellView *>(container->parentWidget()) : nullptr)
        cell->rightCellBgViewDropDidEndWithFiles(this, files);
}
