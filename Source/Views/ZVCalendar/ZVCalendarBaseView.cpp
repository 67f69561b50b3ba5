/*
 * Lays out, paints and hit-tests the calendar panel, keeping the shown month and the picked day as
 * separate state. A month change drops the cached first day of the page, from which the grid
 * painting and the date lookups are then derived again. A click or drag turns a point into a cell
 * and the cell into a date, which is stored for the caller to read. The switch, time picker and
 * reminder rectangles are measured from the bottom box, whose height follows the all-day switch,
 * so flipping it needs a new run of resizeSubviewsWithOldSize().
 */
#include "Views/ZVCalendar/ZVCalendarBaseView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVGrayButton.h"
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendarBaseBottomView.h"
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "Views/ZVListStyle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

qreal whole(qreal value)
{
    return std::trunc(value);
}

QLabel *makeLabel(QWidget *parent, const QFont &font, const QSize &size)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, NSColorTandemoTheme::TDControlTextColor());
    label->setPalette(p);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->resize(size);
    return label;
}

// A borderless full-image arrow.
ZVButton *makeMonthButton(QWidget *parent, const QString &imageName, const QString &pressedImageName)
{
    auto *button = new ZVButton(parent);
    button->setFlat(true);
    button->resize(22, 22);
    button->setFullImageButton(true);
    button->setImagePosition(1);
    button->setImage(ZVListStyle::namedImage(imageName).toImage());
    button->setAlternateImage(ZVListStyle::namedImage(pressedImageName).toImage());
    return button;
}

// A template, so that each button keeps its exact type. The size is provisional: layout later
// gives each one 66 by 32.
template <typename Button>
Button *makeBarButton(QWidget *parent, const QString &key)
{
    auto *button = new Button(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setTitle(platform::L(key));
    button->resize(101, 30);
    return button;
}

} // namespace

ZVCalendarBaseView::ZVCalendarBaseView(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_titlePattern(QStringLiteral("yyyy MMM"))
{
    setGeometry(frame);
    m_nextMonthButton = makeMonthButton(this, QStringLiteral("Quipnote_时间提醒弹窗_日历右切换icon_noraml"),
                                        QStringLiteral("Quipnote_时间提醒弹窗_日历右切换icon_noraml"));
    m_prevMonthButton = makeMonthButton(this, QStringLiteral("Quipnote_时间提醒弹窗_日历左切换icon_noraml"),
                                        QStringLiteral("Quipnote_时间提醒弹窗_日历左切换icon_pressed"));
    m_titleField = makeLabel(this, NSFontTypography::zorviaControlFont(), QSize(100, 22));
    m_titleField->setAlignment(Qt::AlignCenter);

    m_bottomBarView = new ZVCalendarBaseBottomView(this);
    m_cancelButton = makeBarButton<ZVGrayButton>(m_bottomBarView, QStringLiteral("Cancel"));
    m_clearButton = makeBarButton<ZVGrayButton>(m_bottomBarView, QStringLiteral("Clear Up"));
    m_confirmButton = makeBarButton<ZVBlueButton>(m_bottomBarView, QStringLiteral("OK"));
    m_confirmButton->setDefault(true);

    // Asked for 45 by 22; the switch keeps its own 41 by 30. Off (timed) at creation.
    m_switchButton = new ZVSwitchButton(QRect(0, 0, 45, 22), this);
    m_switchButton->setStateCallTarget(0, false);

    const QFont labelFont = NSFontTypography::zorviaNormalMinusFont();
    m_alarmLabel = makeLabel(this, labelFont, QSize(120, 20));
    m_switchButtonLabel = makeLabel(this, labelFont, QSize(120, 20));
    m_remindLabel = makeLabel(this, labelFont, QSize(120, 20));

    m_remindButton = new ZVPopupButton(this);
    m_remindButton->setBorder(false);
    m_remindButton->setTitleAlignment(Qt::AlignRight);
    m_remindButton->setDrawDropdownArrowIcon(true);
    m_remindButton->setImageEdgeInsets({0, 12, 0, 7});
    m_remindButton->resize(120, 20);

    m_timePicker = new ZVTimePicker(this);
    m_timePicker->resize(187, 40);
    m_timePicker->setDelegate(this);

    // Qt stacks later siblings above earlier ones, and the bar was created before the switch,
    // labels and picker, so it is lifted over them.
    m_bottomBarView->raise();
    resetTitle();
    // A hidden widget gets its resize event only when shown, so setGeometry() above laid nothing
    // out. This first layout must come after every control exists, since it uses them all.
    resizeSubviewsWithOldSize(size());
}

ZVCalendarBaseView::~ZVCalendarBaseView() = default;

void ZVCalendarBaseView::setTitleDateFormatter(const QString &pattern)
{
    if (pattern == m_titlePattern)
        return;
    m_titlePattern = pattern;
    resetTitle();
}

void ZVCalendarBaseView::setYearSetMonth(int year, int month)
{
    if (year == m_currentYear && month == m_currentMonth)
        return;
    m_currentYear = year;
    m_currentMonth = month;
    // The cached page start belongs to the old month; left in place, the grid would keep that
    // month's days under the new title.
    m_firstDateInCurrentPage = QDate();
    resetTitle();
    update();
}

void ZVCalendarBaseView::setYearSetMonthPickedDate(int year, int month, const QDateTime &pickedDate)
{
    m_pickedDate = pickedDate;
    m_currentYear = year;
    m_currentMonth = month;
    m_firstDateInCurrentPage = QDate();
    resetTitle();
    update();
}

QString ZVCalendarBaseView::titleText() const
{
    const QDate first(m_currentYear, m_currentMonth, 1);
    if (!first.isValid() || m_titlePattern.isEmpty())
        return QString();
    return QLocale().toString(first, m_titlePattern);
}

void ZVCalendarBaseView::resetTitle()
{
    m_titleField->setText(titleText());
}

// Worked out on first use and kept until the month changes. 1 May 2024 is a Wednesday, day 3 of
// the week, so its page starts two days earlier, on 29 April.
QDate ZVCalendarBaseView::getFirstDateInCurrentPage() const
{
    if (!m_firstDateInCurrentPage.isValid()) {
        const QDate first(m_currentYear, m_currentMonth, 1);
        // Pages start on the Monday on or before the first of the month.
        m_firstDateInCurrentPage = first.isValid() ? first.addDays(-(first.dayOfWeek() - 1)) : QDate();
    }
    return m_firstDateInCurrentPage;
}

QPoint ZVCalendarBaseView::getIndexFromDate(const QDate &date) const
{
    const QDate first = getFirstDateInCurrentPage();
    if (!date.isValid() || !first.isValid())
        return QPoint(0, 0);
    const qint64 offset = first.daysTo(date);
    // On a page starting 29 April 2024, 15 May is 16 days on: column 16 % 7 + 1 = 3, row 16 / 7 +
    // 1 = 3. Negative offsets need their own check because integer division truncates toward zero
    // and would put them in row 1 too.
    if (offset < 0 || offset >= 42)
        return QPoint(0, 0);
    return QPoint(int(offset % 7) + 1, int(offset / 7) + 1);
}

// Inverse of getIndexFromDate() for cells on the page, without a range check: (0, 0) would come
// out as 8 days before the page start, so callers must sort that value out first.
QDate ZVCalendarBaseView::getDateFromIndex(const QPoint &index) const
{
    return getFirstDateInCurrentPage().addDays((index.y() - 1) * 7 + (index.x() - 1));
}

int ZVCalendarBaseView::gridTopY() const
{
    return int(whole(height() - 66));
}

// Cells repeat every 31 units, a 1 unit grid line plus 30 of cell. At height 439 the grid top is
// 373, so cell (1, 1) spans x 11 to 41 and y 343 to 373; later rows have lower y.
QRectF ZVCalendarBaseView::getGridRectFromIndex(const QPoint &index) const
{
    return QRectF(whole(10 + (index.x() - 1) * 31) + 1, whole(gridTopY() - 31 * index.y()) + 1, 30, 30);
}

// Points outside the grid or on the lines between cells, such as x 41.5, belong to no cell and
// give (0, 0).
QPoint ZVCalendarBaseView::getGridIndexFromPoint(const QPointF &point) const
{
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= 7; ++column) {
            if (getGridRectFromIndex(QPoint(column, row)).contains(point))
                return QPoint(column, row);
        }
    }
    return QPoint(0, 0);
}

QColor ZVCalendarBaseView::gridColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("f0f0f0"));
}

QColor ZVCalendarBaseView::inactiveBgColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("f7f7f7"));
}

// Without past selection the limit is the earlier of today and the original date's day. If today
// is 10 May, an original date of 3 May allows picking from the 3rd, while one of 20 May leaves the
// limit at the 10th.
QDate ZVCalendarBaseView::earliestPickableDay() const
{
    if (m_allowPastSelection)
        return QDate();
    const QDate today = platform::Clock::now().date();
    const QDate start = m_orgPickedDate.isValid() ? m_orgPickedDate.date() : QDate();
    return start.isValid() && start < today ? start : today;
}

bool ZVCalendarBaseView::isDayUnavailable(const QDate &day) const
{
    const QDate earliest = earliestPickableDay();
    return earliest.isValid() && day < earliest;
}

void ZVCalendarBaseView::updatePickedDateForPoint(const QPointF &point)
{
    const QPoint index = getGridIndexFromPoint(point);
    if (index == QPoint(0, 0)) {
        update();
        return;
    }
    const QDate day = getDateFromIndex(index);
    if (isDayUnavailable(day))
        return;
    // Any time of day in the former value is lost here: a picked day is stored as one second past
    // midnight.
    m_pickedDate = QDateTime(day, QTime(0, 0, 1));
    // The year is compared first, so 2 January 2025 counts as after a December 2024 page although
    // its month number is lower. Days before the shown month are picked without turning the page.
    const bool afterPage = day.year() > m_currentYear || (day.year() == m_currentYear && day.month() > m_currentMonth);
    if (afterPage && !m_monthStepScheduled) {
        // Further moves in the same drag would queue more clicks, so the flag stays set until the
        // next press. The QPointer skips the click if the button is gone by then.
        m_monthStepScheduled = true;
        QPointer<ZVButton> next = m_nextMonthButton;
        platform::Dispatch::after(
            250,
            [next] {
                if (next)
                    next->click();
            },
            this);
    }
    update();
}

void ZVCalendarBaseView::mousePressEvent(QMouseEvent *event)
{
    m_monthStepScheduled = false;
    updatePickedDateForPoint(platform::Geometry::flipped(event->position(), height()));
}

void ZVCalendarBaseView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        updatePickedDateForPoint(platform::Geometry::flipped(event->position(), height()));
}

void ZVCalendarBaseView::setShowRemind(bool show)
{
    // The flag starts as false, so a first call with false ends here; the reminder controls are
    // then hidden by the next paint.
    if (show == m_showRemind)
        return;
    m_showRemind = show;
    const bool visible = m_showRemind && !isAllDay();
    m_remindButton->setVisible(visible);
    m_remindLabel->setVisible(visible);
    update();
}

bool ZVCalendarBaseView::isAllDay() const
{
    return m_switchButton->state() == 1;
}

int ZVCalendarBaseView::remindButtonFittedWidth() const
{
    m_remindButton->sizeToFit();
    return m_remindButton->width();
}

QRectF ZVCalendarBaseView::bottomBarViewRect() const
{
    return QRectF(0, 0, width(), 53);
}

// Given in the bottom bar's coordinates, as are the next two. At a width of 238 the three buttons
// span 10 to 76, 86 to 152 and 162 to 228.
QRectF ZVCalendarBaseView::cancelButtonRect() const
{
    return QRectF(10, 10, 66, 32);
}

QRectF ZVCalendarBaseView::clearButtonRect() const
{
    return QRectF(86, 10, 66, 32);
}

QRectF ZVCalendarBaseView::confirmButtonRect() const
{
    return QRectF(whole(width() - 76), 10, 66, 32);
}

QRectF ZVCalendarBaseView::prevMonthButtonRect() const
{
    return QRectF(6, whole(height() - 28), 22, 22);
}

QRectF ZVCalendarBaseView::nextMonthButtonRect() const
{
    return QRectF(whole(width() - 28), whole(height() - 29), 22, 22);
}

QRectF ZVCalendarBaseView::titleFieldRect() const
{
    return QRectF(30, prevMonthButtonRect().y(), width() - 60, 19);
}

// The top lies 8 units below the grid's lowest line. At height 393, timed, the grid top is 327 and
// the box runs from y 61 to 133; at 357, all day, it runs from 61 to 97, so it clears the 53 unit
// bar by 8 both times.
QRectF ZVCalendarBaseView::bottomBoxRect() const
{
    const qreal boxHeight = isAllDay() ? 36 : 72;
    return QRectF(10, gridTopY() - 194 - boxHeight, width() - 20, boxHeight);
}

QRectF ZVCalendarBaseView::switchButtonRect() const
{
    const QRectF box = bottomBoxRect();
    return QRectF(whole(width() - 57), box.y() + box.height() - 33, 41, 30);
}

// Starts from the label's current width, which the last layout set: the initial 120 becomes 68 and
// stays there unless other code resizes the label.
QRectF ZVCalendarBaseView::switchButtonLabelRect() const
{
    const QRectF s = switchButtonRect();
    const qreal w = std::min<qreal>(m_switchButtonLabel->width(), 68);
    const qreal h = m_switchButtonLabel->height();
    return QRectF(whole(s.x() - w - 3), whole(s.y() + s.height() / 2 - h / 2), w, h);
}

QRectF ZVCalendarBaseView::alarmIconRect() const
{
    const QRectF box = bottomBoxRect();
    return QRectF(box.x() + 9, whole(box.y() + box.height() - 26), m_alarmIcon.width(), m_alarmIcon.height());
}

QRectF ZVCalendarBaseView::alarmLabelRect() const
{
    const qreal fitted = whole(m_alarmLabel->sizeHint().width());
    if (!m_alarmIcon.isNull()) {
        const QRectF icon = alarmIconRect();
        return QRectF(icon.x() + icon.width() + 6, whole(icon.y() - 3), fitted, 18);
    }
    const QRectF box = bottomBoxRect();
    return QRectF(box.x() + 9, whole(box.y() + box.height() - 30), fitted, 18);
}

// Fills the lower row of a timed box, 1 unit in from the bottom and right so the outline stays
// visible. An all-day box has no such row.
QRectF ZVCalendarBaseView::timePickerRect() const
{
    const QRectF box = bottomBoxRect();
    return QRectF(box.x() + box.width() - 187, whole(box.y() + 1), 186, 35);
}

// Leaves 8 units under the bottom box: at height 439 that box starts at y 107 and this one runs
// from 61 to 99. At 393 it would reach into the bottom bar.
QRectF ZVCalendarBaseView::remindBoxRect() const
{
    const QRectF box = bottomBoxRect();
    return QRectF(box.x(), box.y() - 46, box.width(), 38);
}

QRectF ZVCalendarBaseView::remindIconRect() const
{
    const QRectF r = remindBoxRect();
    return QRectF(r.x() + 9, whole(r.y() + r.height() - 24), m_remindIcon.width(), m_remindIcon.height());
}

QRectF ZVCalendarBaseView::remindLabelRect() const
{
    const qreal fitted = m_remindLabel->sizeHint().width();
    if (!m_remindIcon.isNull()) {
        const QRectF icon = remindIconRect();
        return QRectF(icon.x() + icon.width() + 6, whole(icon.y() - 10), fitted, 23);
    }
    const QRectF r = remindBoxRect();
    return QRectF(r.x() + 9, r.y() + 3, fitted, 23);
}

// Not a plain query: asking for the fitted width resizes the button. Its right edge stays on the
// box's right edge, so a longer title grows it to the left.
QRectF ZVCalendarBaseView::remindButtonRect() const
{
    const QRectF r = remindBoxRect();
    const qreal fitted = remindButtonFittedWidth();
    return QRectF(r.x() + r.width() - fitted, r.y() + 8, fitted, 23);
}

void ZVCalendarBaseView::place(QWidget *widget, const QRectF &rect, qreal containerHeight)
{
    widget->setGeometry(platform::Geometry::flipped(rect, containerHeight).toRect());
}

void ZVCalendarBaseView::resizeSubviewsWithOldSize(const QSize &)
{
    const qreal h = height();
    place(m_bottomBarView, bottomBarViewRect(), h);
    const qreal barHeight = bottomBarViewRect().height();
    // These three are children of the bar, so they flip within its 53 units: y 10 with height 32
    // becomes 53 - 42 = 11 from the top. The panel's height would push them out of the bar.
    place(m_cancelButton, cancelButtonRect(), barHeight);
    place(m_clearButton, clearButtonRect(), barHeight);
    place(m_confirmButton, confirmButtonRect(), barHeight);
    place(m_prevMonthButton, prevMonthButtonRect(), h);
    place(m_nextMonthButton, nextMonthButtonRect(), h);
    place(m_titleField, titleFieldRect(), h);
    place(m_switchButton, switchButtonRect(), h);
    place(m_alarmLabel, alarmLabelRect(), h);
    place(m_switchButtonLabel, switchButtonLabelRect(), h);
    place(m_remindButton, remindButtonRect(), h);
    place(m_remindLabel, remindLabelRect(), h);
    // isHidden() is true only for an explicitly hidden picker, so a layout done before the panel
    // is shown still places it. A picker shown later needs a new layout.
    if (!m_timePicker->isHidden())
        place(m_timePicker, timePickerRect(), h);
    update();
}

void ZVCalendarBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(size());
}

void ZVCalendarBaseView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const qreal h = height();
    painter.fillRect(platform::Geometry::flipped(QRectF(0, h - 35, width(), 1), h), gridColor());
    drawGrid(&painter);
    drawBottomTimeAlertBox(&painter);
}

void ZVCalendarBaseView::drawGrid(QPainter *painter)
{
    const qreal h = height();
    const auto flip = [h](const QRectF &r) { return platform::Geometry::flipped(r, h); };
    const int top = gridTopY();
    for (int i = 0; i <= 6; ++i)
        painter->fillRect(flip(QRectF(10, top - 31 * i, 218, 1)), gridColor());
    for (int j = 0; j <= 7; ++j)
        painter->fillRect(flip(QRectF(10 + 31 * j, top - 186, 1, 187)), gridColor());

    const QPoint picked = m_pickedDate.isValid() ? getIndexFromDate(m_pickedDate.date()) : QPoint(0, 0);
    if (picked != QPoint(0, 0)) {
        const QRectF cell = getGridRectFromIndex(picked);
        // The border fill reaches 1 unit over the surrounding grid lines and the cell fill leaves
        // just that rim, so both must follow the grid lines.
        painter->fillRect(flip(cell.adjusted(-1, -1, 1, 1)), NSColorTandemoTheme::TDBlueButtonBorderColor());
        painter->fillRect(flip(cell), NSColorTandemoTheme::TDHighlightBlueBgColor());
    }

    const QLocale locale;
    painter->setFont(NSFontTypography::zorviaSmallDataFont());
    painter->setPen(NSColorTandemoTheme::TDIntroTextLighterGrayColor());
    for (int i = 1; i <= 7; ++i) {
        QString name = locale.dayName(i, QLocale::ShortFormat);
        // Drops the leading 周, so 周一 is drawn as 一; the size check keeps a name that is only that
        // character.
        if (name.startsWith(QStringLiteral("周")) && name.size() > 1)
            name.remove(0, 1);
        painter->drawText(flip(QRectF(31 * i - 20, top + 6, 30, 17)), Qt::AlignCenter, name);
    }

    const QDate today = platform::Clock::now().date();
    painter->setFont(NSFontTypography::zorviaNormalMinusFont());
    QDate day = getFirstDateInCurrentPage();
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= 7; ++column, day = day.addDays(1)) {
            const QPoint index(column, row);
            const QRectF cell = getGridRectFromIndex(index);
            const bool inMonth = day.year() == m_currentYear && day.month() == m_currentMonth;
            QColor color = inMonth ? NSColorTandemoTheme::TDControlTextColor()
                                   : NSColorTandemoTheme::TDIntroTextLighterGrayColor();
            const QString label = day == today ? (m_todayLabel.isEmpty() ? QStringLiteral("tday") : m_todayLabel)
                                               : QString::number(day.day());
            // The picked test comes first, because the unavailable fill would paint over the blue
            // cell.
            if (index == picked) {
                color = Qt::white;
            } else if (isDayUnavailable(day)) {
                painter->fillRect(flip(cell), inactiveBgColor());
                color = QColor(0, 0, 0, 26);
            }
            painter->setPen(color);
            painter->drawText(flip(cell.adjusted(0, 7, 0, -7)), Qt::AlignCenter, label);
        }
    }
}

void ZVCalendarBaseView::drawBottomTimeAlertBox(QPainter *painter)
{
    const qreal h = height();
    const auto flip = [h](const QRectF &r) { return platform::Geometry::flipped(r, h); };
    const auto strokeInside = [painter](const QRectF &rect, const QColor &color) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(color, 1));
        // A 1 unit pen is centred on its path, so half a unit of inset keeps the whole stroke
        // inside the rectangle.
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter->restore();
    };
    const QRectF box = bottomBoxRect();
    strokeInside(flip(box), gridColor());
    const bool allDay = isAllDay();
    // Only a timed box has two rows to part; in an all-day box, 36 units high, this line would
    // fall on the bottom edge.
    if (!allDay)
        painter->fillRect(flip(QRectF(box.x(), box.y() + box.height() - 36, box.width(), 1)), gridColor());
    if (!m_alarmIcon.isNull())
        painter->drawPixmap(flip(alarmIconRect()), m_alarmIcon, QRectF(m_alarmIcon.rect()));
    if (!m_switchButtonLabel->text().isEmpty()) {
        const QRectF label = switchButtonLabelRect();
        painter->fillRect(flip(QRectF(label.x() - 7, whole(label.y() - 1), 1, 16)), gridColor());
    }
    const bool remindVisible = m_showRemind && !allDay;
    // Set on each paint because the switch can change without a call to setShowRemind();
    // setVisible() does nothing when the state is already right.
    m_remindButton->setVisible(remindVisible);
    m_remindLabel->setVisible(remindVisible);
    if (remindVisible) {
        if (!m_remindIcon.isNull())
            painter->drawPixmap(flip(remindIconRect()), m_remindIcon, QRectF(m_remindIcon.rect()));
        strokeInside(flip(remindBoxRect()), NSColorTandemoTheme::TDTableGridColor());
    }
}
