#pragma once
// A self-drawn time-of-day field on the 12-hour clock: hour, minute and AM/PM
// with up and down stepper buttons at the right edge. A field is selected by a
// click, Tab / Shift-Tab or the left and right arrows, and changed by the up
// and down arrows, the steppers (which repeat while held: once at once, again
// after 0.45 s, then every 0.15 s) or typed digits. Stepping the hour from
// 11 PM to 12 AM, or back, tells the delegate that the day changed.
//
// Geometry is computed with the origin at the bottom left and converted when
// drawing and hit-testing. Times given from outside are clamped to 0..23 hours
// and 0..59 minutes.

#include "Views/ZVCalendar/ZVTimePickerDelegate.h"
#include "platform/ZVWeakDelegate.h"

#include <QWidget>

class QTimer;

class ZVTimePicker : public QWidget
{
    Q_OBJECT
public:
    enum Field { None = 0, Hour = 1, Minute = 2, AmPm = 3 };
    enum Button { NoButton = 0, UpButton = 1, DownButton = 2 };

    explicit ZVTimePicker(QWidget *parent = nullptr);
    ~ZVTimePicker() override;

    // Must be called on the main thread (std::logic_error otherwise).
    void setHour24AndMinutes(qint64 hour, qint64 minutes);
    qint64 get24Hour() const;
    qint64 get12Hour() const { return m_hour; }
    qint64 hour() const { return m_hour; }
    qint64 getMinutes() const { return m_minues; }
    qint64 minues() const { return m_minues; }
    bool isAM() const { return m_AM; }
    bool AM() const { return m_AM; }
    bool isPM() const { return !m_AM; }
    int selection() const { return m_selection; }
    int pressedButton() const { return m_pressedButton; }
    void deselect();

    ZVTimePickerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVTimePickerDelegate *delegate) { m_delegate.set(delegate); }

    void hourUp();
    void hourDown();
    void minueUp();
    void minueDown();
    void pushDigit(int digit);
    void initTimer(bool up);
    QTimer *repeatTimer() const { return m_repeatTimer; }
    // One tick of the repeat timer (the timer calls it every 0.15 s).
    void repeatTick(bool up);

    void _clickLeftButtonAction();
    void _clickRightButtonAction();
    void _clickUpButtonAction(bool startTimer);
    void _clickDownButtonAction(bool startTimer);

    // Rectangles with the origin at the bottom left.
    QRectF hourRect() const;
    QRectF colonRect() const;
    QRectF minuteRect() const;
    QRectF amRect() const;
    QRectF topBtnRect() const;
    QRectF bottomBtnRect() const;
    static QColor gridColor();
    bool canBecomeKeyView() const { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    void stopTimer();
    void stepSelected(bool up);
    void select(int field);
    void drawButtons(QPainter *painter);

    int m_selection = None;
    int m_pressedButton = NoButton;
    QTimer *m_repeatTimer = nullptr;
    int m_tickCount = 0;
    qint64 m_lastHourDigitTime = 0;   // milliseconds
    qint64 m_lastMinuteDigitTime = 0; // milliseconds
    bool m_AM = true;
    ZVWeakDelegate<ZVTimePickerDelegate> m_delegate;
    qint64 m_hour = 10;
    qint64 m_minues = 0;
};
