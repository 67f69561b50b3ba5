#pragma once
// The calendar panel (238 points wide): month header with previous and next
// buttons, weekday header, a grid of six weeks starting on Monday with today,
// the picked day and the days that may not be picked, the all-day switch with
// the time picker below it, the reminder row and the Cancel / Clear Up / OK
// bar. Its heights are 357 (all day), 393 (timed, no reminder row) and 439
// (timed with reminder row).
//
// All geometry is computed with the origin at the bottom left, as the layout
// numbers are given, and converted to widget coordinates when drawing, placing
// the controls and reading the mouse. Week days and month names come from the
// locale. "Today" is platform::Clock's today.

#include "Views/ZVCalendar/ZVTimePickerDelegate.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class ZVBlueButton;
class ZVButton;
class ZVCalendarBaseBottomView;
class ZVGrayButton;
class ZVPopupButton;
class ZVSwitchButton;
class ZVTimePicker;

class ZVCalendarBaseView : public QWidget, public ZVTimePickerDelegate
{
    Q_OBJECT
public:
    explicit ZVCalendarBaseView(const QRect &frame, QWidget *parent = nullptr);
    ~ZVCalendarBaseView() override;

    // The month title's pattern (QLocale date format, e.g. "yyyy MMM").
    QString titleDateFormatter() const { return m_titlePattern; }
    void setTitleDateFormatter(const QString &pattern);
    int currentYear() const { return m_currentYear; }
    int currentMonth() const { return m_currentMonth; }
    void setYearSetMonth(int year, int month);
    void setYearSetMonthPickedDate(int year, int month, const QDateTime &pickedDate);
    void resetTitle();
    QString titleText() const;

    QDate getFirstDateInCurrentPage() const;
    // Column 1..7 (Monday first) and row 1..6 of a date on this page; (0, 0) when not on it.
    QPoint getIndexFromDate(const QDate &date) const;
    QDate getDateFromIndex(const QPoint &index) const;
    int gridTopY() const;
    QRectF getGridRectFromIndex(const QPoint &index) const;
    QPoint getGridIndexFromPoint(const QPointF &bottomLeftPoint) const;
    static QColor gridColor();
    static QColor inactiveBgColor();
    // The first day that may be picked; invalid when every day may be.
    QDate earliestPickableDay() const;
    bool isDayUnavailable(const QDate &day) const;
    // Picks the day under a point (bottom-left coordinates), as a click or drag does.
    void updatePickedDateForPoint(const QPointF &bottomLeftPoint);

    QDateTime pickedDate() const { return m_pickedDate; }
    void setPickedDate(const QDateTime &date) { m_pickedDate = date; }
    QDateTime orgPickedDate() const { return m_orgPickedDate; }
    void setOrgPickedDate(const QDateTime &date) { m_orgPickedDate = date; }
    bool allowPastSelection() const { return m_allowPastSelection; }
    void setAllowPastSelection(bool allow) { m_allowPastSelection = allow; }
    QString todayLabel() const { return m_todayLabel; }
    void setTodayLabel(const QString &label) { m_todayLabel = label; }
    bool showRemind() const { return m_showRemind; }
    void setShowRemind(bool show);

    ZVButton *nextMonthButton() const { return m_nextMonthButton; }
    ZVButton *prevMonthButton() const { return m_prevMonthButton; }
    QLabel *titleField() const { return m_titleField; }
    ZVGrayButton *cancelButton() const { return m_cancelButton; }
    ZVGrayButton *clearButton() const { return m_clearButton; }
    ZVBlueButton *confirmButton() const { return m_confirmButton; }
    // State 1 is all day, anything else timed.
    ZVSwitchButton *switchButton() const { return m_switchButton; }
    bool isAllDay() const;
    QLabel *alarmLabel() const { return m_alarmLabel; }
    QLabel *switchButtonLabel() const { return m_switchButtonLabel; }
    QLabel *remindLabel() const { return m_remindLabel; }
    ZVPopupButton *remindButton() const { return m_remindButton; }
    ZVTimePicker *timePicker() const { return m_timePicker; }
    QPixmap alarmIcon() const { return m_alarmIcon; }
    void setAlarmIcon(const QPixmap &icon) { m_alarmIcon = icon; }
    QPixmap remindIcon() const { return m_remindIcon; }
    void setRemindIcon(const QPixmap &icon) { m_remindIcon = icon; }
    // Sizes the reminder popup to its current title and answers its width.
    int remindButtonFittedWidth() const;

    // Control rectangles, bottom-left origin.
    QRectF bottomBarViewRect() const;
    QRectF cancelButtonRect() const;
    QRectF clearButtonRect() const;
    QRectF confirmButtonRect() const;
    QRectF prevMonthButtonRect() const;
    QRectF nextMonthButtonRect() const;
    QRectF titleFieldRect() const;
    QRectF bottomBoxRect() const;
    QRectF switchButtonRect() const;
    QRectF switchButtonLabelRect() const;
    QRectF alarmIconRect() const;
    QRectF alarmLabelRect() const;
    QRectF timePickerRect() const;
    QRectF remindBoxRect() const;
    QRectF remindIconRect() const;
    QRectF remindLabelRect() const;
    QRectF remindButtonRect() const;
    // Places every control from the rectangles above.
    void resizeSubviewsWithOldSize(const QSize &oldSize);

    // The panel declares the time picker role but leaves it to the calendar.
    void didTimeGoesToNextDay() override {}
    void didTimeGoesToPreviousDay() override {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void drawGrid(QPainter *painter);
    void drawBottomTimeAlertBox(QPainter *painter);
    void place(QWidget *widget, const QRectF &bottomLeftRect, qreal containerHeight);

    QString m_titlePattern;
    ZVCalendarBaseBottomView *m_bottomBarView = nullptr;
    int m_currentYear = 0;
    int m_currentMonth = 0;
    mutable QDate m_firstDateInCurrentPage;
    bool m_showRemind = false;
    bool m_allowPastSelection = false;
    ZVButton *m_nextMonthButton = nullptr;
    ZVButton *m_prevMonthButton = nullptr;
    QLabel *m_titleField = nullptr;
    QPixmap m_alarmIcon;
    QLabel *m_alarmLabel = nullptr;
    QLabel *m_switchButtonLabel = nullptr;
    ZVSwitchButton *m_switchButton = nullptr;
    ZVGrayButton *m_cancelButton = nullptr;
    ZVGrayButton *m_clearButton = nullptr;
    ZVBlueButton *m_confirmButton = nullptr;
    ZVTimePicker *m_timePicker = nullptr;
    QDateTime m_orgPickedDate;
    QDateTime m_pickedDate;
    ZVPopupButton *m_remindButton = nullptr;
    QPixmap m_remindIcon;
    QLabel *m_remindLabel = nullptr;
    QString m_todayLabel;
    bool m_monthStepScheduled = false; // one month step per press-and-drag
};
