#pragma once
// The title of the player bar: the song's title, one space, then its
// artist, in two colours. A text wider than the field scrolls while the
// mouse is over it: it waits 20 steps, then moves one point left every
// 0.044 s and loops with an 80-point gap before its repeated copy; leaving
// puts it back at the start, and holding the mouse button down holds it.
// A text that fits never moves. A text shorter than two characters (an
// empty title and artist) shows nothing.
//
// The scroll steps are driven by a timer; tests drive them with
// scrollStep(). Main thread.

#include <QFont>
#include <QTimer>
#include <QWidget>

class ZVPlayerTitleField : public QWidget
{
    Q_OBJECT
public:
    static constexpr double Speed = 0.044;
    static constexpr int Gap = 80;
    static constexpr int DelaySteps = 20;
    static constexpr int TextHeight = 16;

    explicit ZVPlayerTitleField(const QRectF &frame, QWidget *parent = nullptr);
    ~ZVPlayerTitleField() override;

    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    void setTitleArtist(const QString &title, const QString &artist);

    // The text as drawn: empty when there is none.
    QString text() const { return m_hasText ? m_title + QLatin1Char(' ') + m_artist : QString(); }
    double textWidth() const { return m_hasText ? m_titleWidth + m_artistWidth : 0; }
    double xOffset() const { return m_xOffset; }
    int delayCount() const { return m_delayCount; }
    bool isScrolling() const { return m_timer.isActive(); }
    bool isPaused() const { return m_pause; }
    bool isMouseIn() const { return m_mouseIn; }

    // One timer step (see above).
    void scrollStep();
    // What entering, leaving, pressing and releasing do.
    void mouseEntered();
    void mouseExited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void restartScrolling();
    void stopTimer();
    void drawTextAt(class QPainter &painter, double x, double width) const;

    QString m_title;
    QString m_artist;
    bool m_hasText = false;
    double m_titleWidth = 0;
    double m_artistWidth = 0;
    double m_xOffset = 0;
    int m_delayCount = 0;
    bool m_mouseIn = false;
    bool m_pause = false;
    QFont m_font;
    QTimer m_timer;
};
