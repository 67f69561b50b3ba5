/*
 * Edits and paints a time held as a 12-hour value, a minute and an AM flag. Mouse and key events
 * settle which field is selected, then step it through stepSelected or type into it through
 * pushDigit; minutes carry into hours, and hours carry into the day through the delegate. A held
 * stepper goes on through a single repeat timer, which a mouse release, a change of parent or
 * destruction stops. Rectangles have their origin at the bottom left, so painting and hit-testing
 * flip them with the widget's height.
 */
#include "Views/ZVCalendar/ZVTimePicker.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Two digits typed this close together make one number.
const qint64 kDigitPairMs = 780;

QPainterPath rightBottomRoundedRect(const QRectF &r, qreal radius)
{
    // In widget coordinates the bottom edge is the larger y.
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    // With a radius of 4 the right side stops 4 above the bottom; the corner point itself only
    // steers the curve.
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

} // namespace

ZVTimePicker::ZVTimePicker(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

ZVTimePicker::~ZVTimePicker()
{
    stopTimer();
}

// Midnight and noon both read 12: hour 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 1 PM,
// while 25 is clamped to 23 and shows as 11 PM. The delegate is not told, because the caller sets
// the time here and nothing is stepped.
void ZVTimePicker::setHour24AndMinutes(qint64 hour, qint64 minutes)
{
    if (!platform::Dispatch::isMainThread())
        throw std::logic_error("Please call this method from main thread!!!");
    hour = std::clamp<qint64>(hour, 0, 23);
    m_minues = std::clamp<qint64>(minutes, 0, 59);
    m_AM = hour < 12;
    m_hour = hour % 12 == 0 ? 12 : hour % 12;
    update();
}

// Reverses setHour24AndMinutes: 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
qint64 ZVTimePicker::get24Hour() const
{
    if (m_AM)
        return m_hour == 12 ? 0 : m_hour;
    return m_hour == 12 ? 12 : m_hour + 12;
}

void ZVTimePicker::deselect()
{
    if (m_selection != None) {
        m_selection = None;
        update();
    }
}

// The half of the day changes on reaching 12, not on leaving it: 11 AM goes to 12 PM, then 12 PM
// to 1 PM. When 11 PM turns into 12 AM the delegate is told, and it already finds the new hour and
// flag in place.
void ZVTimePicker::hourUp()
{
    ++m_hour;
    if (m_hour == 12) {
        m_AM = !m_AM;
        if (m_AM) {
            if (ZVTimePickerDelegate *d = delegate())
                d->didTimeGoesToNextDay();
        }
    } else if (m_hour > 12) {
        m_hour = 1;
    }
}

// Mirrors hourUp: the flag turns between 12 and 11, so 12 AM becomes 11 PM and reports the
// previous day, while 1 drops to 0 and is put back to 12 within the same half.
void ZVTimePicker::hourDown()
{
    --m_hour;
    if (m_hour == 11) {
        m_AM = !m_AM;
        if (!m_AM) {
            if (ZVTimePickerDelegate *d = delegate())
                d->didTimeGoesToPreviousDay();
        }
    } else if (m_hour <= 0) {
        m_hour = 12;
    }
}

void ZVTimePicker::minueUp()
{
    ++m_minues;
    if (m_minues > 59) {
        // Reset before the carry, so a delegate told by hourUp reads 12:00 AM after 11:59 PM and
        // not a minute of 60.
        m_minues = 0;
        hourUp();
    }
}

void ZVTimePicker::minueDown()
{
    --m_minues;
    if (m_minues < 0) {
        // Set before the borrow for the same reason: 12:00 AM becomes 11:59 PM by the time the
        // delegate hears of the previous day.
        m_minues = 59;
        hourDown();
    }
}

// A digit replaces the selected value unless it follows the last one in that field within
// kDigitPairMs and the two can be joined. Hour and minute keep separate times, so a digit typed
// into one never pairs with a digit of the other. With AM/PM or nothing selected the digit is
// dropped.
void ZVTimePicker::pushDigit(int digit)
{
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    if (m_selection == Hour) {
        const qint64 previous = m_hour;
        if (now - m_lastHourDigitTime < kDigitPairMs) {
            // Only a 1 can begin a two-digit hour: 1 then 2 gives 12, 1 then 5 stays at 1, and 0
            // then 7 gives 7.
            if (m_hour == 1) {
                if (digit <= 2)
                    m_hour = 10 + digit;
            } else {
                m_hour = digit;
            }
        } else {
            m_hour = digit;
        }
        update();
        if (m_hour == 0) {
            // A lone 0 is no hour: the previous one comes back unless another digit follows.
            QPointer<ZVTimePicker> self(this);
            platform::Dispatch::after(
                680,
                [self, previous] {
                    // Only a 0 that still stands is replaced, so a digit typed in the meantime
                    // wins.
                    if (self && self->m_hour == 0) {
                        self->m_hour = previous;
                        self->update();
                    }
                },
                this);
        }
        m_lastHourDigitTime = now;
    } else if (m_selection == Minute) {
        // A first digit below 6 keeps the pair within 59: 4 then 5 gives 45, but 7 then 5 gives 5.
        // A third digit after 45 starts afresh, since 45 is not below 6.
        if (now - m_lastMinuteDigitTime < kDigitPairMs && m_minues < 6)
            m_minues = m_minues * 10 + digit;
        else
            m_minues = digit;
        update();
        m_lastMinuteDigitTime = now;
    }
}

// Hour and minute may carry over into the next field or the day; AM/PM only flips, and the
// delegate hears nothing of it.
void ZVTimePicker::stepSelected(bool up)
{
    switch (m_selection) {
    case Hour:
        up ? hourUp() : hourDown();
        break;
    case Minute:
        up ? minueUp() : minueDown();
        break;
    case AmPm:
        m_AM = !m_AM;
        break;
    default:
        break;
    }
}

// The caller has already made the first step. The old timer goes first so that two never step at
// once, and the tick count restarts so that each press gets its full pause.
void ZVTimePicker::initTimer(bool up)
{
    stopTimer();
    m_tickCount = 0;
    m_repeatTimer = new QTimer(this);
    m_repeatTimer->setInterval(150);
    connect(m_repeatTimer, &QTimer::timeout, this, [this, up] { repeatTick(up); });
    m_repeatTimer->start();
}

void ZVTimePicker::repeatTick(bool up)
{
    ++m_tickCount;
    // Ticks 1 and 2, at 150 and 300 ms, are the pause; stepping begins with tick 3 at 450 ms.
    // Losing the focus clears the selection, so a button still held then changes nothing.
    if (m_tickCount < 3 || m_selection == None)
        return;
    stepSelected(up);
    update();
}

void ZVTimePicker::stopTimer()
{
    delete m_repeatTimer;
    m_repeatTimer = nullptr;
}

void ZVTimePicker::select(int field)
{
    m_selection = field;
    update();
}

void ZVTimePicker::_clickLeftButtonAction()
{
    // Indexed by the current Field, so the order must match the enum: None and Hour go to AmPm,
    // Minute to Hour, AmPm to Minute.
    static const int left[] = {AmPm, AmPm, Hour, Minute};
    select(left[m_selection]);
}

void ZVTimePicker::_clickRightButtonAction()
{
    // Same indexing the other way round: None and AmPm go to Hour, Hour to Minute, Minute to AmPm.
    static const int right[] = {Hour, Minute, AmPm, Hour};
    select(right[m_selection]);
}

void ZVTimePicker::_clickUpButtonAction(bool startTimer)
{
    if (m_selection == None)
        m_selection = Hour;
    stepSelected(true);
    // A timed step comes from mousePressEvent, which repaints by itself.
    if (startTimer)
        initTimer(true);
    else
        update();
}

void ZVTimePicker::_clickDownButtonAction(bool startTimer)
{
    if (m_selection == None)
        m_selection = Hour;
    stepSelected(false);
    if (startTimer)
        initTimer(false);
    else
        update();
}

// The other fields are placed from this one: hour 5 to 26, colon 28 to 34, minute 37 to 58, AM/PM
// 69 to 94. Moving or widening the hour shifts them all.
QRectF ZVTimePicker::hourRect() const
{
    return QRectF(5, 7, 21, height() - 14);
}

QRectF ZVTimePicker::colonRect() const
{
    const QRectF hour = hourRect();
    return QRectF(hour.x() + hour.width() + 2, 7, 6, height() - 14);
}

QRectF ZVTimePicker::minuteRect() const
{
    const QRectF hour = hourRect();
    return QRectF(hour.x() + hour.width() + 11, 7, 21, height() - 14);
}

QRectF ZVTimePicker::amRect() const
{
    const QRectF minute = minuteRect();
    return QRectF(minute.x() + minute.width() + 11, 7, 25, height() - 14);
}

// With a height of 27 the half is 13: the lower button covers 0 to 13 and this one 14 to 27, which
// leaves one point between them for the grid line.
QRectF ZVTimePicker::topBtnRect() const
{
    const qreal half = std::trunc(height() / 2.0);
    return QRectF(width() - 25, half + 1, 25, half);
}

QRectF ZVTimePicker::bottomBtnRect() const
{
    return QRectF(width() - 25, 0, 25, std::trunc(height() / 2.0));
}

QColor ZVTimePicker::gridColor()
{
    return QColor(0, 0, 0, 15);
}

void ZVTimePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const auto flip = [h](const QRectF &r) { return platform::Geometry::flipped(r, h); };
    const QFont font = NSFontTypography::zorviaNormalFont();
    painter.setFont(font);
    const auto drawField = [&](const QRectF &rect, const QString &text, bool selected) {
        QRectF textRect = flip(rect);
        if (selected) {
            QPainterPath path;
            path.addRoundedRect(textRect, 3, 3);
            painter.fillPath(path, NSColorTandemoTheme::TDHighlightBlueBgColor());
        }
        textRect.setTop(textRect.top() + 1); // one point lower, as drawn with the height reduced by 1
        painter.setPen(selected ? QColor(Qt::white) : NSColorTandemoTheme::TDControlTextColor());
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
    };
    drawField(hourRect(), QStringLiteral("%1").arg(m_hour, 2, 10, QLatin1Char('0')), m_selection == Hour);
    drawField(colonRect(), QStringLiteral(":"), false);
    drawField(minuteRect(), QStringLiteral("%1").arg(m_minues, 2, 10, QLatin1Char('0')), m_selection == Minute);
    drawField(amRect(), m_AM ? QStringLiteral("AM") : QStringLiteral("PM"), m_selection == AmPm);
    drawButtons(&painter);
}

void ZVTimePicker::drawButtons(QPainter *painter)
{
    const qreal h = height();
    const QRectF up = platform::Geometry::flipped(topBtnRect(), h);
    const QRectF down = platform::Geometry::flipped(bottomBtnRect(), h);
    const QColor pressed = NSColorTandemoTheme::TDTableGridColor();
    const QColor normal = NSColorTandemoTheme::TDBackgroundLightGrayColor();
    painter->fillRect(up, m_pressedButton == UpButton ? pressed : normal);
    painter->fillPath(rightBottomRoundedRect(down, 4), m_pressedButton == DownButton ? pressed : normal);
    painter->fillRect(QRectF(topBtnRect().x() - 1, 0, 1, h), gridColor());
    painter->fillRect(platform::Geometry::flipped(QRectF(topBtnRect().x(), topBtnRect().y() - 1, 25, 1), h),
                      gridColor());
    const QColor arrow(175, 175, 175);
    // The corners are worked out with y pointing up and then flipped one by one, so the tip ends
    // up pointing the right way on screen.
    const auto triangle = [&](const QRectF &bottomLeftRect, bool pointsUp) {
        const QPointF c = bottomLeftRect.center();
        QPolygonF points =
            pointsUp
                ? QPolygonF({QPointF(c.x(), c.y() + 2), QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() - 3)})
                : QPolygonF({QPointF(c.x(), c.y() - 3), QPointF(c.x() - 3, c.y() + 2), QPointF(c.x() + 3, c.y() + 2)});
        for (QPointF &p : points)
            p = platform::Geometry::flipped(p, h);
        QPainterPath path;
        path.addPolygon(points);
        path.closeSubpath();
        painter->fillPath(path, arrow);
    };
    triangle(topBtnRect(), true);
    triangle(bottomBtnRect(), false);
}

void ZVTimePicker::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = platform::Geometry::flipped(event->position(), height());
    m_pressedButton = NoButton;
    if (hourRect().contains(p)) {
        m_selection = Hour;
    } else if (minuteRect().contains(p)) {
        m_selection = Minute;
    } else if (amRect().contains(p)) {
        m_selection = AmPm;
    } else if (topBtnRect().contains(p)) {
        m_pressedButton = UpButton;
        _clickUpButtonAction(true);
    } else if (bottomBtnRect().contains(p)) {
        m_pressedButton = DownButton;
        _clickDownButtonAction(true);
    } else {
        m_selection = None;
    }
    update();
    // Focus is taken after the field is chosen, because focusInEvent selects the hour when nothing
    // is selected.
    if (window() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void ZVTimePicker::mouseReleaseEvent(QMouseEvent *)
{
    m_pressedButton = NoButton;
    stopTimer();
    update();
}

void ZVTimePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Ends a held stepper as a release would; otherwise the timer would go on stepping under the
    // new parent.
    if (event->type() == QEvent::ParentChange) {
        m_pressedButton = NoButton;
        stopTimer();
        update();
    }
}

// Refusing the focus change makes QWidget pass Tab and Backtab on to keyPressEvent.
bool ZVTimePicker::focusNextPrevChild(bool)
{
    return false; // Tab moves between the fields
}

void ZVTimePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        _clickDownButtonAction(false);
        break;
    case Qt::Key_Up:
        _clickUpButtonAction(false);
        break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        _clickLeftButtonAction();
        break;
    case Qt::Key_Right:
        _clickRightButtonAction();
        break;
    case Qt::Key_Tab:
        if (event->modifiers() & Qt::ShiftModifier)
            _clickLeftButtonAction();
        else
            _clickRightButtonAction();
        break;
    default: {
        const QString text = event->text();
        // Keys without text (Shift, function keys) type nothing.
        bool digits = !text.isEmpty();
        for (const QChar c : text)
            digits = digits && c.isDigit();
        // Text of several digits counts as its last one, so 12 types a 2.
        if (digits)
            pushDigit(int(text.toLongLong() % 10));
        break;
    }
    }
    // Keys that did nothing are accepted too, so they do not travel on to the parent.
    event->accept();
}

void ZVTimePicker::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_selection == None)
        select(Hour);
}

void ZVTimePicker::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    deselect();
}
