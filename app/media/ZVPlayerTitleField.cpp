/*
 * Draws a title and artist on one line and, while the mouse is over text too wide for the field,
 * scrolls it leftwards in a loop. setTitleArtist measures both parts once; entering starts a timer
 * whose ticks move m_xOffset, and paintEvent draws from that offset. Leaving stops the timer and
 * puts the text back at the start, where overlong text is cut with an ellipsis.
 */
#include "media/ZVPlayerTitleField.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ZVPlayerTitleField::ZVPlayerTitleField(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    m_font = NSFontTypography::zorviaAudioPlayerTitleFont();
    m_timer.setInterval(int(std::lround(Speed * 1000)));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ZVPlayerTitleField::scrollStep);
    setMouseTracking(true);
}

ZVPlayerTitleField::~ZVPlayerTitleField()
{
    m_timer.stop();
}

void ZVPlayerTitleField::setTitleArtist(const QString &title, const QString &artist)
{
    // A missing title or artist counts as empty.
    // A missing title or artist counts as empty (Qt compares them equal).
    if (title == m_title && artist == m_artist)
        return;
    m_title = title;
    m_artist = artist;
    const QString whole = m_title + QLatin1Char(' ') + m_artist;
    // The joining space is always there, so a length of 2 means at least one character of title or
    // artist; both empty gives 1, and nothing is drawn.
    m_hasText = whole.size() >= 2;
    const QFontMetricsF metrics(m_font);
    m_titleWidth = m_hasText ? metrics.horizontalAdvance(m_title + QLatin1Char(' ')) : 0;
    m_artistWidth = m_hasText ? metrics.horizontalAdvance(m_artist) : 0;
    if (m_mouseIn)
        restartScrolling();
    else
        stopTimer();
    update();
}

void ZVPlayerTitleField::stopTimer()
{
    m_timer.stop();
}

void ZVPlayerTitleField::restartScrolling()
{
    stopTimer();
    m_xOffset = 0;
    if (textWidth() > std::trunc(double(width()))) {
        // The first DelaySteps ticks pass without movement, so the start of the text can be read.
        m_delayCount = DelaySteps;
        if (Speed > 0 && m_hasText)
            m_timer.start();
    }
}

void ZVPlayerTitleField::scrollStep()
{
    // A held mouse button freezes both the delay and the movement; the timer stays active, so the
    // text isn't cut.
    if (m_pause)
        return;
    if (m_delayCount > 0) {
        --m_delayCount;
        return;
    }
    m_xOffset -= 1;
    // With text 300 wide this happens at -301, when the second copy stands at Gap - 1; jumping to
    // Gap lets the first copy take over almost in place.
    if (m_xOffset + textWidth() < 0)
        m_xOffset = Gap;
    update();
}

void ZVPlayerTitleField::mouseEntered()
{
    m_mouseIn = true;
    restartScrolling();
}

void ZVPlayerTitleField::mouseExited()
{
    m_mouseIn = false;
    if (m_timer.isActive()) {
        stopTimer();
        m_xOffset = 0;
        update();
    }
    m_pause = false;
}

void ZVPlayerTitleField::enterEvent(QEnterEvent *event)
{
    (void)event;
    mouseEntered();
}

void ZVPlayerTitleField::leaveEvent(QEvent *event)
{
    (void)event;
    mouseExited();
}

void ZVPlayerTitleField::mousePressEvent(QMouseEvent *event)
{
    m_pause = true;
    event->accept();
}

void ZVPlayerTitleField::mouseReleaseEvent(QMouseEvent *event)
{
    m_pause = false;
    event->accept();
}

void ZVPlayerTitleField::drawTextAt(QPainter &painter, double x, double width) const
{
    // Title and artist cut at the tail to the width given.
    const QFontMetricsF metrics(m_font);
    const QRectF box(x, 0, width, TextHeight);
    painter.save();
    painter.setClipRect(box);
    const QString title = m_title + QLatin1Char(' ');
    const double baseline = (TextHeight + metrics.ascent() - metrics.descent()) / 2.0;
    // A title too wide on its own is cut and the artist left out. Otherwise the artist gets what
    // remains: at width 200, a title of 150 leaves 50.
    if (m_titleWidth > width) {
        painter.setPen(NSColorTandemoTheme::TDAlbumSongNormalColor());
        painter.drawText(QPointF(x, baseline), metrics.elidedText(title, Qt::ElideRight, width));
    } else {
        painter.setPen(NSColorTandemoTheme::TDAlbumSongNormalColor());
        painter.drawText(QPointF(x, baseline), title);
        painter.setPen(NSColorTandemoTheme::TDControlTextColor());
        painter.drawText(QPointF(x + m_titleWidth, baseline),
                         metrics.elidedText(m_artist, Qt::ElideRight, width - m_titleWidth));
    }
    painter.restore();
}

void ZVPlayerTitleField::paintEvent(QPaintEvent *event)
{
    (void)event;
    if (!m_hasText)
        return;
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // While scrolling the text is never cut: its width is what it needs.
    const double room = m_timer.isActive() ? std::max(textWidth(), width() - m_xOffset) : width() - m_xOffset;
    drawTextAt(painter, m_xOffset, room);
    // The second copy is drawn once the first one's end plus Gap lies inside the field, which
    // closes the loop.
    if (m_timer.isActive() && width() > m_xOffset + textWidth() + Gap)
        drawTextAt(painter, m_xOffset + textWidth() + Gap, std::max(textWidth(), width() - m_xOffset));
}
