/*
 * Draws the content of one sidebar row and holds its icon label and loading spinner. The setters
 * and loading calls store state and ask for a repaint; the frame methods derive every position
 * anew from that state and the widget's size, so painting and layout agree. Frames are turned over
 * with flipped() just before they reach Qt. Presses and expansion are passed to the table two
 * parents up, while a drop is refused and only reported through the drag-end action.
 */
#include "sidebar/ZVMasterSidebarCellView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/UserDefaults.h"
#include "shell/ZVApplication.h"
#include "sidebar/ZVMasterSidebarRowView.h"
#include "sidebar/ZVMasterSidebarTableView.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

using namespace NSColorTandemoTheme;
using platform::Geometry::flipped;

namespace {

// A depth and not a flag, so that a press handled inside another one does not end the outer one's
// state.
int g_mouseDownDepth = 0;

// Integer part, as the layout rules truncate.
qreal integral(qreal value)
{
    // Cuts toward zero: a height of 32 with a 7 high arrow gives 12.5 and so 12.
    return std::trunc(value);
}

} // namespace

ZVMasterSidebarCellView::ZVMasterSidebarCellView(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_imageView(new QLabel(this))
{
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    m_imageView->setScaledContents(true);
    // Lets a press on the icon reach the cell, which handles the mouse for the whole row.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZVMasterSidebarCellView::~ZVMasterSidebarCellView() = default;

bool ZVMasterSidebarCellView::showsBadges()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(TDSettingsKeys::ShowLeftBadge);
    // A setting that was never stored counts as on.
    return !value.isValid() || value.toBool();
}

QString ZVMasterSidebarCellView::badgeTextForBadge(qint64 badge)
{
    // A negative badge means the count is unknown, and gives a blank instead of a number.
    if (badge < 0)
        return QStringLiteral(" ");
    if (badge < 1000)
        return QString::number(badge);
    // Whole thousands, rounded down: 1000 and 1999 both give "1K+", 2500 gives "2K+".
    return QStringLiteral("%1K+").arg(badge / 1000);
}

bool ZVMasterSidebarCellView::isHandlingMouseDown()
{
    return g_mouseDownDepth > 0;
}

void ZVMasterSidebarCellView::setIcon(const QImage &icon)
{
    // The cache key identifies the image data and does not compare pixels, so an equal picture
    // loaded anew is set again.
    if (icon.cacheKey() == m_icon.cacheKey() && icon.isNull() == m_icon.isNull())
        return;
    m_icon = icon;
    m_imageView->setPixmap(QPixmap::fromImage(icon));
    // The icon's frame is empty without an image, so a new icon can change the layout even at the
    // same size.
    resizeSubviewsWithOldSize(size());
}

void ZVMasterSidebarCellView::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void ZVMasterSidebarCellView::startLoadingAnimationBadgeProgress(QObject *sender, qint64 badge, double progress)
{
    (void)sender;
    // A row with children shows an arrow at the right edge, where the spinner would stand.
    if (m_hasChild)
        return;
    if (!showsBadges()) {
        removeSpinner();
        return;
    }
    // Replaces the shown count, so startLoadingAnimation, which passes -1, also blanks the badge.
    m_badge = badge;
    if (!m_spinner) {
        m_spinner = new QProgressBar(this);
        m_spinner->setTextVisible(false);
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (progress < 0) {
        // A range of 0 to 0 is Qt's way to show a busy bar without a known end;
        // isSpinnerIndeterminate tests for just this.
        m_spinner->setRange(0, 0);
    } else {
        m_spinner->setRange(0, 1000);
        // The progress is held within 0 to 1 and scaled to thousandths: 0.4567 becomes 457, and
        // 1.7 becomes 1000.
        m_spinner->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    }
    m_spinner->setGeometry(flipped(spinnerFrame(), height()).toRect());
    m_spinner->show();
    update();
}

void ZVMasterSidebarCellView::startLoadingAnimation(QObject *sender)
{
    startLoadingAnimationBadgeProgress(sender, -1, -1.0);
}

void ZVMasterSidebarCellView::stopLoadingAnimation(QObject *sender)
{
    (void)sender;
    // Done even with badges switched off, so no spinner outlives a change of the setting.
    removeSpinner();
    if (showsBadges())
        update();
}

bool ZVMasterSidebarCellView::isSpinnerIndeterminate() const
{
    return m_spinner && m_spinner->minimum() == 0 && m_spinner->maximum() == 0;
}

void ZVMasterSidebarCellView::removeSpinner()
{
    if (m_spinner) {
        // Hidden at once because deleteLater waits for the event loop. The pointer is cleared
        // straight away, so the next layout already gives the room back to the title.
        m_spinner->hide();
        m_spinner->deleteLater();
    }
    m_spinner = nullptr;
}

void ZVMasterSidebarCellView::removeFromSuperview()
{
    // The cell is only hidden; it stays a child of its row and is not deleted.
    removeSpinner();
    hide();
}

void ZVMasterSidebarCellView::expandAction()
{
    QPointer<ZVMasterSidebarCellView> self(this);
    platform::Dispatch::mainSync([self] {
        if (!self)
            return;
        if (ZVMasterSidebarTableView *table = self->tableView())
            table->didExpandRowView(self);
    });
    // Tested again because the table's work on the expansion may have destroyed this cell.
    if (self)
        update();
}

void ZVMasterSidebarCellView::setDragOn(bool dragOn)
{
    if (dragOn == m_dragOn)
        return;
    m_dragOn = dragOn;
    update();
}

bool ZVMasterSidebarCellView::showsDropHighlight() const
{
    // The condition is asked at each paint, so the highlight can go without a new drag event.
    // Without a condition set there is no highlight.
    return m_shouldDetectingDrag && m_shouldDetectingDrag() && m_dragOn;
}

ZVMasterSidebarTableView *ZVMasterSidebarCellView::tableView() const
{
    // The cell sits in a row and the row in the table; with any other nesting the result is null,
    // which callers must test.
    QWidget *row = parentWidget();
    return row ? qobject_cast<ZVMasterSidebarTableView *>(row->parentWidget()) : nullptr;
}

bool ZVMasterSidebarCellView::isSelected() const
{
    const auto *row = qobject_cast<const ZVMasterSidebarRowView *>(parentWidget());
    return row && row->isSelected();
}

QFont ZVMasterSidebarCellView::titleFont() const
{
    // Also decides the height of titleFrame, so painting must use this same font.
    return m_hasChild ? NSFontTypography::zorviaNormalMinusFont() : NSFontTypography::zorviaNormalPlusFont();
}

QSizeF ZVMasterSidebarCellView::badgeTextSize() const
{
    const QFontMetricsF metrics(NSFontTypography::zorviaSidebarBadgeFont());
    return QSizeF(metrics.horizontalAdvance(badgeTextForBadge(m_badge)), metrics.height());
}

QRectF ZVMasterSidebarCellView::iconFrame() const
{
    if (m_icon.isNull())
        return {};
    // In a row 40 high the offset is 5.5, rounded up to 6.
    return QRectF(12, std::ceil((height() - 29) / 2.0), 28, 29);
}

QRectF ZVMasterSidebarCellView::spinnerFrame() const
{
    // In a row 200 wide this spans 171 to 185. The arrow and the badge end at the same 15 from the
    // right edge.
    return QRectF(width() - 29, integral((height() - 14) / 2.0), 14, 14);
}

QRectF ZVMasterSidebarCellView::arrowFrame() const
{
    return QRectF(width() - 23, integral((height() - 7) / 2.0), 8, 7);
}

QRectF ZVMasterSidebarCellView::badgeFrame() const
{
    const QSizeF text = badgeTextSize();
    return QRectF(width() - 15 - text.width(), std::ceil(height() / 2.0 - text.height() / 2) + 2, text.width(),
                  text.height());
}

QRectF ZVMasterSidebarCellView::titleFrame() const
{
    const QRectF icon = iconFrame();
    qreal x = integral(icon.x() + icon.width());
    if (icon.width() > 0)
        x += 2;
    // With an icon the title starts at 12 + 28 + 2 + 10 = 52, without one at 10.
    x += 10;
    // The title ends 5 before whatever stands at the right: the arrow first, then the spinner,
    // then the badge. In a row 200 wide with an icon and a spinner it runs from 52 to 166.
    qreal right = width() - 15;
    if (m_hasChild)
        right = arrowFrame().x() - 5;
    else if (m_spinner)
        right = spinnerFrame().x() - 5;
    else if (m_badge >= 0)
        right = badgeFrame().x() - 5;
    const qreal textHeight = std::max<qreal>(std::ceil(QFontMetricsF(titleFont()).height()), 12);
    return QRectF(x, integral((height() - textHeight) / 2), integral(right - x), textHeight);
}

QRectF ZVMasterSidebarCellView::drawnBadgeFrame() const
{
    if (m_hasChild || m_badge < 0 || !showsBadges())
        return {};
    const QRectF badge = badgeFrame();
    if (!m_spinner)
        return badge;
    // A busy spinner stands in place of the count, so nothing is drawn beside it.
    if (isSpinnerIndeterminate())
        return {};
    // With known progress the count moves left of the spinner: a badge 20 wide in a row 200 wide
    // starts at 171 - 5 - 20 = 146.
    return QRectF(spinnerFrame().x() - 5 - badge.width(), badge.y(), badge.width(), badge.height());
}

void ZVMasterSidebarCellView::resizeSubviewsWithOldSize(const QSize &oldSize)
{
    (void)oldSize;
    m_imageView->setGeometry(flipped(iconFrame(), height()).toRect());
    m_imageView->setVisible(!m_icon.isNull());
    if (m_spinner)
        m_spinner->setGeometry(flipped(spinnerFrame(), height()).toRect());
}

void ZVMasterSidebarCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}

void ZVMasterSidebarCellView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool selected = isSelected();

    const QRectF title = flipped(titleFrame(), height());
    painter.setFont(titleFont());
    painter.setPen(selected ? TDMasterSidebarTitleSelectedTextColor() : TDMasterSidebarTitleTextColor());
    // A title too long for its frame is cut at the right with an ellipsis, so it does not run into
    // the badge or arrow.
    const QString shown = QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shown);

    const QRectF badge = drawnBadgeFrame();
    if (!badge.isEmpty()) {
        painter.setFont(NSFontTypography::zorviaSidebarBadgeFont());
        painter.setPen(selected ? TDMasterSidebarBadgeSelectedTextColor() : TDMasterSidebarBadgeTextColor());
        painter.drawText(flipped(badge, height()), Qt::AlignRight | Qt::AlignVCenter, badgeTextForBadge(m_badge));
    }

    if (showsDropHighlight()) {
        const QRectF inset = rect().adjusted(6, 6, -6, -6);
        const QRectF rounded(std::round(inset.x()), std::round(inset.y()), std::round(inset.width()),
                             std::round(inset.height()));
        // The highlight is left out when no path can be made for the rectangle, as in a very small
        // cell.
        if (const auto path = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(rounded, 10)) {
            QColor fill = TDBlueButtonTopColor();
            fill.setAlphaF(0.1f);
            // Filled before the outline is drawn, so the faint tint does not lie over the line.
            painter.fillPath(*path, fill);
            painter.setPen(QPen(TDBlueButtonTopColor(), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(*path);
        }
    }
}

void ZVMasterSidebarCellView::mousePressEvent(QMouseEvent *event)
{
    update();
    // Raised while the table handles the press, so that code called from there can learn it
    // through isHandlingMouseDown.
    ++g_mouseDownDepth;
    // Other buttons are accepted too but do not reach the table.
    if (event->button() == Qt::LeftButton) {
        if (ZVMasterSidebarTableView *table = tableView())
            table->mouseDownInRow(table->rowForView(this));
    }
    --g_mouseDownDepth;
    event->accept();
}

void ZVMasterSidebarCellView::mouseReleaseEvent(QMouseEvent *event)
{
    update();
    event->accept();
}

void ZVMasterSidebarCellView::dragEnterEvent(QDragEnterEvent *event)
{
    // Dragged files come as (promised) file URLs.
    if (!event->mimeData() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    ZVLogger::debug(QStringLiteral("draggingEntered"));
    setDragOn(true);
    // The enter event has to be accepted for move events to follow; the copy action is offered
    // only there.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ZVMasterSidebarCellView::dragMoveEvent(QDragMoveEvent *event)
{
    // While a sheet is open the row is refused as a drop target, though the drag itself goes on.
    if (ZVApplication::hasSheeting()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    ZVLogger::debug(QStringLiteral("draggingUpdated"));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZVMasterSidebarCellView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDragOn(false);
    ZVLogger::debug(QStringLiteral("draggingExited"));
    event->accept();
}

void ZVMasterSidebarCellView::dropEvent(QDropEvent *event)
{
    // The drop itself is refused: the photo pages carry the photos over when
    // told that a drag ended here.
    ZVLogger::debug(QStringLiteral("performDragOperation"));
    if (m_dragOn) {
        // Runs while the drag still counts as on; the state is cleared afterwards, so the action
        // can still rely on it.
        if (m_draggingEndAction)
            m_draggingEndAction();
        setDragOn(false);
        ZVLogger::debug(QStringLiteral("draggingEnded"));
    }
    // Tells the drag's source that nothing was taken here.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}
