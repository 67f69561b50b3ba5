/*
 * Draws the player bar and turns mouse input on it into delegate calls, notifications and window
 * moves. Its geometry has the origin at the bottom left; place(), frameOf() and bottomLeft()
 * convert to and from Qt's top-left coordinates. A press in the seek area starts a drag of the
 * knob, and the release asks the delegate to seek. The knob then stays where it was let go until
 * paintEvent() finds that the progress has caught up, or until m_cleanTimer runs out. While the
 * mouse is down, new progress and duration values are stored but don't change the time text.
 */
#include "media/ZVAudioPlayerView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Views/ZVViewDrawing.h"
#include "Views/ZVWindowPlacement.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVAudioArtworkImageView.h"
#include "media/ZVPlayButton.h"
#include "media/ZVPlayerTextField.h"
#include "media/ZVPlayerTitleField.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>

using NSImageFinderImage::imageNamed;

namespace {

QImage image(const char *name)
{
    return imageNamed(QString::fromLatin1(name));
}

// All four edges count as inside, so two areas that touch share their common edge.
bool containsPoint(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() &&
           point.y() <= rect.bottom();
}

} // namespace

ZVAudioPlayerView::ZVAudioPlayerView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVAudioPlayerView"));
    // A widget that isn't visible gets its resize event only before it is shown, so layoutParts()
    // doesn't run here, before the parts exist; the constructor calls it at its end.
    resize(frame.size().toSize());
    // Ends the wait after a seek in case the progress never comes near the knob.
    m_cleanTimer.setSingleShot(true);
    m_cleanTimer.setInterval(CleanSeekDelayMs);
    connect(&m_cleanTimer, &QTimer::timeout, this, &ZVAudioPlayerView::cleanmouseDownWidth);

    m_repeatButton = new QLabel(this);
    m_prevButton = new ZVPlayButton(QRectF(), image("audio_prev"), image("audio_prev_h"), this);
    m_playButton = new ZVPlayButton(QRectF(), image("audio_play"), image("audio_play_h"), this);
    m_nextButton = new ZVPlayButton(QRectF(), image("audio_next"), image("audio_next_h"), this);
    m_shuffleButton = new QLabel(this);
    for (QLabel *label : {m_repeatButton, m_shuffleButton}) {
        label->setScaledContents(true);
        // Presses on these labels have to reach this view, where pressAt() and releaseAt() compare
        // the point with the labels' frames.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_separator = new QLabel(this);
    m_separator->setPixmap(QPixmap::fromImage(image("audio_separator")));
    m_separator->setScaledContents(true);
    m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_albumImageView = new ZVAudioArtworkImageView(this);
    m_albumImageView->setImage(image("audioAlbum"));
    m_albumImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleField = new ZVPlayerTitleField(QRectF(), this);
    m_durationField = new ZVPlayerTextField(QRectF(), this);
    m_durationField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_durationField->setFont(NSFontTypography::zorviaAudioPlayerDurationFont());
    QPalette palette = m_durationField->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDControlTextColor());
    m_durationField->setPalette(palette);
    m_messageField = new QLabel(this);
    m_messageField->setObjectName(QStringLiteral("audioPlayerMessage"));
    m_messageField->setTextFormat(Qt::PlainText);
    m_messageField->setFont(NSFontTypography::zorviaAudioPlayerDurationFont());
    m_messageField->setPalette(palette);
    m_messageField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_messageField->hide();
    m_closeButton = new ZVPlayButton(QRectF(), image("audio_close"), image("audio_close_h"), this);
    m_closeButton->setObjectName(QStringLiteral("audioPlayerCloseButton"));
    m_playButton->setObjectName(QStringLiteral("audioPlayerPlayButton"));
    m_prevButton->setObjectName(QStringLiteral("audioPlayerPrevButton"));
    m_nextButton->setObjectName(QStringLiteral("audioPlayerNextButton"));
    m_playButton->setToolTip(platform::L(QStringLiteral("AudioPlayerPlayPause")));
    m_prevButton->setToolTip(platform::L(QStringLiteral("AudioPlayerPrevious")));
    m_nextButton->setToolTip(platform::L(QStringLiteral("AudioPlayerNext")));
    m_closeButton->setToolTip(platform::L(QStringLiteral("AudioPlayerClose")));

    connect(m_playButton, &QAbstractButton::clicked, this, [this] {
        // Without a delegate a click does nothing; the other buttons work the same way.
        if (m_delegate)
            m_delegate->playAction(m_playButton);
    });
    connect(m_prevButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->prevAction(m_prevButton);
    });
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->nextAction(m_nextButton);
    });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->closeAction(m_closeButton);
    });

    m_showLeftDuration = platform::UserDefaults::standard().boolForKey(TDSettingsKeys::AudioPlayerShowLeftDuration);
    // Forced, because no picture has been put up yet.
    refreshRepeatImage(true);
    refreshShuffleImage(true);
    layoutParts();
    refreshTimeText();
}

ZVAudioPlayerView::~ZVAudioPlayerView() = default;

// ---- Geometry ----

QRectF ZVAudioPlayerView::progressBarRect() const
{
    // The 376 is 316 at the left plus 60 at the right: a view 976 wide has its bar from 316 to
    // 916, 600 long.
    return QRectF(316, 18, width() - 376.0, 6);
}

QRectF ZVAudioPlayerView::seekAreaRect() const
{
    // Three units taller above and below, from 15 to 27, so the thin bar is easier to hit; the
    // ends stay those of the bar.
    return progressBarRect().adjusted(0, -3, 0, 3);
}

QRectF ZVAudioPlayerView::scrubbingAreaRect() const
{
    // One unit taller than the seek area at each side and 4 longer at each end. A press that just
    // misses the bar therefore neither seeks nor starts moving the window.
    return progressBarRect().adjusted(-4, -4, 4, 4);
}

// In a view 976 wide the bar ends at 916, this area runs from 919 to 935 and the close button
// starts at 936.
QRectF ZVAudioPlayerView::speakerAreaRect() const
{
    // Between the progress bar's end and the close button, which would take
    // every press of an area inside it: the volume control must be reachable.
    return QRectF(width() - 57.0, 13, 16, 16);
}

QRectF ZVAudioPlayerView::frameOf(const QWidget *part) const
{
    return part ? platform::Geometry::flipped(QRectF(part->geometry()), height()) : QRectF();
}

// Takes a frame measured from the bottom left and rounds it to whole pixels after the flip.
void ZVAudioPlayerView::place(QWidget *part, const QRectF &frame)
{
    part->setGeometry(platform::Geometry::flipped(frame, height()).toRect());
}

QPointF ZVAudioPlayerView::bottomLeft(const QPointF &topLeft) const
{
    return platform::Geometry::flipped(topLeft, height());
}

// The controls at the left are chained, each placed from the right edge of the one before:
// previous at 42, play at 91, next at 144, shuffle at 200. The title, message and close button
// depend on the width, so this has to run again after a resize.
void ZVAudioPlayerView::layoutParts()
{
    const double w = width();
    const QRectF repeat(15, 24, 20, 16);
    const QRectF prev(repeat.right() + 7, 5, 49, 53);
    const QRectF play(prev.right(), 5, 53, 53);
    const QRectF next(play.right(), 5, 49, 53);
    place(m_repeatButton, repeat);
    place(m_prevButton, prev);
    place(m_playButton, play);
    place(m_nextButton, next);
    place(m_shuffleButton, QRectF(next.right() + 7, 26, 18, 12));
    place(m_separator, QRectF(234, 12, 1, 37));
    place(m_albumImageView, QRectF(255, 10, 43, 43));
    // At a width of 976 the title is 510 wide and ends at 826; the time text, which ends at 918,
    // has the room after it.
    place(m_titleField, QRectF(316, 37, std::trunc(w - 466), 16));
    place(m_closeButton, QRectF(w - 40, 0, 40, height()));
    // A view narrower than 376 would give a negative width.
    place(m_messageField, QRectF(316, 1, std::max(0.0, w - 376), 15));
    // The time text is placed from its right edge by its own width, which only refreshTimeText()
    // knows.
    refreshTimeText();
}

void ZVAudioPlayerView::setMessage(const QString &message)
{
    m_messageField->setText(message);
    m_messageField->setToolTip(message);
    m_messageField->setVisible(!message.isEmpty());
}

QString ZVAudioPlayerView::message() const
{
    return m_messageField->text();
}

void ZVAudioPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    // The image has the size of the bar, so a new width needs a new one.
    rebuildProgressBarImage();
}

void ZVAudioPlayerView::rebuildProgressBarImage()
{
    const QRectF bar = progressBarRect();
    // Cleared first: a bar too small to draw leaves a null image, which paintEvent() skips.
    m_progressBarImg = QImage();
    if (bar.width() < 1 || bar.height() < 1)
        return;
    // Painted once for the whole length; paintEvent() shows the played part of it, so the gradient
    // and the rounded left end aren't squeezed at small widths.
    m_progressBarImg = QImage(bar.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    m_progressBarImg.fill(Qt::transparent);
    QPainter painter(&m_progressBarImg);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), bar.size());
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter.fillPath(path, NSGradientTandemoTheme::linearGradientInRectAngle(
                               NSGradientTandemoTheme::TDAudioPlayerProgressBarGradient(), box, -90));
    ZVViewDrawing::strokeInside(painter, path, NSColorTandemoTheme::TDAudioPlayerPlayedBarBorderColor(), 1.0);
}

// ---- Values ----

QString ZVAudioPlayerView::timeText(double progress, double duration, bool showLeftDuration)
{
    // Written as a negation so that a NaN duration also gives the zero text.
    if (!(duration > 0))
        return QStringLiteral("0:00");
    // At 65 s of a 200 s song this formats 65 and 135, the second behind a minus sign; otherwise
    // it is 65 and 200.
    if (showLeftDuration)
        return QStringLiteral("%1 / -%2")
            .arg(NSStringFormat::formatAudioDuration(progress),
                 NSStringFormat::formatAudioDuration(duration - progress));
    return QStringLiteral("%1 / %2").arg(NSStringFormat::formatAudioDuration(progress),
                                         NSStringFormat::formatAudioDuration(duration));
}

QString ZVAudioPlayerView::shownTimeText() const
{
    return m_durationField->text();
}

void ZVAudioPlayerView::refreshTimeText()
{
    const QString text = timeText(m_progress, m_duration, m_showLeftDuration);
    m_durationField->setText(text);
    // Rounded up so that the last digit isn't cut. At a view width of 976 a text 70.3 wide gets 71
    // and starts at 976 - 58 - 71 = 847.
    const double textWidth = std::ceil(QFontMetricsF(m_durationField->font()).horizontalAdvance(text));
    place(m_durationField, QRectF(std::trunc(width() - 58 - textWidth), 37, textWidth, 16));
}

void ZVAudioPlayerView::setDuration(double duration)
{
    if (duration == m_duration)
        return;
    m_duration = std::abs(duration);
    // During a drag the text shows the time under the knob, so it isn't refreshed here.
    if (!m_mouseDown)
        refreshTimeText();
}

void ZVAudioPlayerView::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    // Capped at the duration: while that is still 0, a positive progress is stored as 0, so the
    // duration has to be set first.
    m_progress = std::min(progress, m_duration);
    if (!m_mouseDown)
        refreshTimeText();
}

void ZVAudioPlayerView::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    // Only an open popover has a control to update; openVolumePopover() hands the stored value to
    // a new one.
    if (m_volumeView)
        m_volumeView->setVolume(volume);
}

QString ZVAudioPlayerView::repeatImageName(qint64 repeat)
{
    switch (repeat) {
    case 0:
        return QStringLiteral("audio_repeat_none");
    case 1:
        return QStringLiteral("audio_repeat_all");
    case 2:
        return QStringLiteral("audio_repeat_one");
    default:
        // An unknown mode has no picture, and refreshRepeatImage() then clears the label.
        return {};
    }
}

QString ZVAudioPlayerView::shuffleImageName(bool shuffle)
{
    return shuffle ? QStringLiteral("audio_shuffle_on") : QStringLiteral("audio_shuffle_off");
}

qint64 ZVAudioPlayerView::nextRepeat(qint64 repeat)
{
    // Runs 0, 1, 2 and back to 0; a value above 2 also goes to 0.
    return repeat <= 1 ? repeat + 1 : 0;
}

// Does nothing when the right picture is already up, unless forced. A picture that couldn't be
// loaded leaves m_repeatImageShown false, so the next call tries again.
void ZVAudioPlayerView::refreshRepeatImage(bool force)
{
    if (!force && m_repeatImageShown && m_repeatImageName == repeatImageName(m_repeat))
        return;
    m_repeatImageName = repeatImageName(m_repeat);
    const QImage shown = m_repeatImageName.isEmpty() ? QImage() : imageNamed(m_repeatImageName);
    m_repeatButton->setPixmap(QPixmap::fromImage(shown));
    m_repeatImageShown = !shown.isNull();
}

// Works like refreshRepeatImage(), with its own record of the picture shown.
void ZVAudioPlayerView::refreshShuffleImage(bool force)
{
    if (!force && m_shuffleImageShown && m_shuffleImageName == shuffleImageName(m_shuffle))
        return;
    m_shuffleImageName = shuffleImageName(m_shuffle);
    const QImage shown = imageNamed(m_shuffleImageName);
    m_shuffleButton->setPixmap(QPixmap::fromImage(shown));
    m_shuffleImageShown = !shown.isNull();
}

void ZVAudioPlayerView::setRepeat(qint64 repeat)
{
    m_repeat = repeat;
    refreshRepeatImage(false);
}

void ZVAudioPlayerView::setShuffle(bool shuffle)
{
    m_shuffle = shuffle;
    refreshShuffleImage(false);
}

void ZVAudioPlayerView::setAlbumImage(const QImage &image)
{
    m_albumImageView->setImage(image);
}

QImage ZVAudioPlayerView::albumImage() const
{
    return m_albumImageView->image();
}

// ---- Mouse ----

double ZVAudioPlayerView::seekWidthAt(double x) const
{
    const QRectF bar = progressBarRect();
    // Points beyond the bar count as its ends: on a bar from 316 to 916, x = 616 gives 300 and x =
    // 1000 gives 600.
    return std::clamp(x, bar.left(), bar.right()) - bar.left();
}

QPoint ZVAudioPlayerView::windowOriginForDrag(const QPoint &mouse, const QPoint &pressOffset, int screenTop,
                                              int windowHeight, int barHeight)
{
    // The window's bottom edge (where the bar is) stays at least the bar's
    // height below the top of the screen.
    const QPoint wanted = mouse - pressOffset;
    // Here y grows downwards. With the screen's top at 0, a window 700 high and a bar 60 high, y
    // stops at -640: the window's top may leave the screen, but its lowest 60 pixels stay on it.
    return QPoint(wanted.x(), std::max(wanted.y(), screenTop + barHeight - windowHeight));
}

// Decides what a press begins, testing the speaker before the seek area and that before the
// labels. The first two return early; repeat and shuffle only get their pictures refreshed here,
// as their values change in releaseAt().
void ZVAudioPlayerView::pressAt(const QPointF &p, const QPoint &screenMouse)
{
    m_mouseDown = true;
    m_mouseDownInBar = false;
    m_waitForSeeking = false;
    refreshRepeatImage(true);
    refreshShuffleImage(true);
    if (!containsPoint(scrubbingAreaRect(), p)) {
        m_canMoveWindow = true;
        // The distance from the window's corner to the mouse; dragTo() keeps it constant, so the
        // window doesn't jump when the drag starts.
        m_moveWindowFirstPoint = screenMouse - (window() ? window()->pos() : QPoint());
    }
    if (containsPoint(speakerAreaRect(), p)) {
        openVolumePopover();
        update();
        return;
    }
    // The user setting, the song and the point must all permit a seek; otherwise the press goes on
    // to the tests below.
    if (platform::UserDefaults::standard().boolForKey(TDSettingsKeys::AudioPlayerAllowSeek) && m_seekable &&
        containsPoint(seekAreaRect(), p)) {
        m_mouseDownInBarWidth = seekWidthAt(p.x());
        m_mouseDownInBar = true;
        m_waitForSeeking = false;
        // A timer still running from the previous seek would end this new drag halfway.
        m_cleanTimer.stop();
        update();
        return;
    }
    if (containsPoint(frameOf(m_durationField), p)) {
        // Switched at the press, not the release, and stored at once so that the next view starts
        // with the same form.
        m_showLeftDuration = !m_showLeftDuration;
        refreshTimeText();
        platform::UserDefaults::standard().setBoolForKey(m_showLeftDuration,
                                                         TDSettingsKeys::AudioPlayerShowLeftDuration);
    } else if (containsPoint(frameOf(m_repeatButton), p)) {
        refreshRepeatImage(true);
    } else if (containsPoint(frameOf(m_shuffleButton), p)) {
        refreshShuffleImage(true);
    }
    update();
}

void ZVAudioPlayerView::dragTo(const QPointF &p, const QPoint &screenMouse)
{
    if (m_mouseDownInBar && m_mouseDown) {
        m_mouseDownInBarWidth = seekWidthAt(p.x());
        const double barWidth = progressBarRect().width();
        // With a bar 600 long and a song of 240 s, a knob at 150 gives 60 s. At the right end the
        // duration itself is taken, so no rounding keeps the text short of it.
        m_progress = m_mouseDownInBarWidth >= barWidth ? m_duration : m_mouseDownInBarWidth / barWidth * m_duration;
        refreshTimeText();
        update();
        return;
    }
    if (m_canMoveWindow && window()) {
        QScreen *screen = QGuiApplication::primaryScreen();
        const int screenTop = screen ? screen->geometry().top() : 0;
        window()->move(windowOriginForDrag(screenMouse, m_moveWindowFirstPoint, screenTop,
                                           window()->frameGeometry().height(), height()));
    }
}

void ZVAudioPlayerView::releaseAt(const QPointF &p)
{
    if (m_mouseDownInBar && m_mouseDown) {
        const QRectF bar = progressBarRect();
        const double x = std::clamp(p.x(), bar.left(), bar.right());
        m_mouseDownInBarWidth = x - bar.left();
        // Worked out from the release point, so a plain click without a drag seeks too; a bar
        // without width asks for 0.
        if (m_delegate)
            m_delegate->seekAction(bar.width() > 0 ? (x - bar.left()) / bar.width() * m_duration : 0);
        m_mouseDown = false;
        // m_mouseDownInBar stays true on purpose: playedWidthToDraw() goes on showing the knob
        // where it was let go. Otherwise it would follow progress values from before the seek.
        m_waitForSeeking = true;
        update();
        m_cleanTimer.start();
        return;
    }
    auto &defaults = platform::UserDefaults::standard();
    if (containsPoint(frameOf(m_repeatButton), p)) {
        m_repeat = nextRepeat(m_repeat);
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("AudioPlayerRepeatChangeNotification"),
                                                           nullptr, {{QStringLiteral("object"), m_repeat}});
        defaults.synchronize();
        refreshRepeatImage(true);
    } else if (containsPoint(frameOf(m_shuffleButton), p)) {
        m_shuffle = !m_shuffle;
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("AudioPlayerShuffleChangeNotification"),
                                                           nullptr, {{QStringLiteral("object"), m_shuffle}});
        defaults.synchronize();
        refreshShuffleImage(true);
    }
    // A release that didn't end a seek clears the whole mouse state, so the next drag needs a
    // press of its own.
    m_mouseDown = false;
    m_mouseDownInBar = false;
    m_canMoveWindow = false;
    m_mouseDownInBarWidth = 0;
    refreshRepeatImage(true);
    refreshShuffleImage(true);
    update();
}

// Lets the knob follow the progress again. m_waitForSeeking may stay set: it is read only together
// with m_mouseDownInBar, and the next press resets it.
void ZVAudioPlayerView::cleanmouseDownWidth()
{
    m_mouseDownInBar = false;
    m_mouseDownInBarWidth = 0;
    update();
}

void ZVAudioPlayerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Lets the parent widget have presses of the other buttons.
        event->ignore();
        return;
    }
    // The local point finds the part that was hit; the screen point serves moving the window,
    // since the local one changes as the window moves under the mouse.
    pressAt(bottomLeft(event->position()), event->globalPosition().toPoint());
}

void ZVAudioPlayerView::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the held ones are asked for instead.
    if (event->buttons() & Qt::LeftButton)
        dragTo(bottomLeft(event->position()), event->globalPosition().toPoint());
}

void ZVAudioPlayerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        releaseAt(bottomLeft(event->position()));
}

// ---- Volume popover ----

void ZVAudioPlayerView::openVolumePopover()
{
    // Keeps at most one popover open.
    closePopover();
    // A popup that closes on a click outside it; the control goes with it.
    auto *popover = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    // Closing deletes the popover and, as its child, the volume control.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->resize(120, 30);
    m_volumeView = new ZVVolumeView(QRectF(5, 5, 110, 25), popover);
    m_volumeView->setDelegate(this);
    // Replaces the frame given to the constructor: in a popover 30 high, a control 20 high and 7
    // above the bottom starts 3 below the top.
    m_volumeView->setGeometry(platform::Geometry::flipped(QRectF(5, 7, 110, 20), 30).toRect());
    m_volumeView->setVolume(m_volume);
    const QRectF speaker = platform::Geometry::flipped(speakerAreaRect(), height());
    // Above the speaker area, centred on it, and wholly inside the window:
    // the speaker sits by the window's right edge.
    const QPoint anchor = mapToGlobal(QPoint(int(speaker.center().x()), int(speaker.top())));
    // Where the view fills a window 976 wide, the speaker's centre is at 927 and the popover would
    // span 867 to 987, 11 beyond the edge; keptInside() corrects that.
    const QRect wanted(QPoint(anchor.x() - popover->width() / 2, anchor.y() - popover->height()), popover->size());
    popover->move(ZVWindowPlacement::keptInside(wanted, window()->geometry()).topLeft());
    m_popover = popover;
    popover->show();
}

void ZVAudioPlayerView::closePopover()
{
    if (m_popover)
        m_popover->close();
    m_popover = nullptr;
}

void ZVAudioPlayerView::volumeViewValueChanged(double volume)
{
    // The value only goes to the delegate; m_volume changes when setVolume() is called.
    if (m_delegate)
        m_delegate->volumeChanged(volume);
}

// ---- Drawing ----

double ZVAudioPlayerView::playedWidthToDraw(bool *seekEnded) const
{
    // Chooses between the width played and the knob's place. Being const, it only reports that a
    // seek has ended; paintEvent() resets the state.
    if (seekEnded)
        *seekEnded = false;
    if (!(m_duration > 0))
        return 0;
    const double barWidth = std::trunc(progressBarRect().width());
    // 60 s of 240 s on a bar 600 long gives 150.
    const double played = std::trunc(m_progress / m_duration * barWidth);
    // A knob within the first 2 units of the bar doesn't count, and the progress is drawn instead.
    if (!(m_mouseDownInBar && m_mouseDownInBarWidth > 2))
        return played;
    const double knob = std::trunc(m_mouseDownInBarWidth);
    // Released at 300 with the progress drawn at 297, the distance of 3 ends the wait. On a bar
    // 600 long, 5 units of a 240 s song are 2 s.
    if (m_waitForSeeking && std::abs(played - knob) < 5 && seekEnded)
        *seekEnded = true;
    // A knob too far ahead of the progress isn't followed: on a bar 600 long, a knob at 590 with
    // 10 played gives 580 > 570, so 10 is drawn.
    return knob - played > progressBarRect().width() - 30 ? played : knob;
}

void ZVAudioPlayerView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto flip = [this](const QRectF &r) { return platform::Geometry::flipped(r, height()); };
    // Background, its bottom-right corner rounded, and a line along the top.
    const QRectF bounds(rect());
    // The arc belongs to a circle 10 across, so the corner has a radius of 5; it turns clockwise
    // from the right edge to the bottom one.
    QPainterPath background;
    background.moveTo(bounds.topLeft());
    background.lineTo(bounds.topRight());
    background.lineTo(bounds.right(), bounds.bottom() - 5);
    background.arcTo(QRectF(bounds.right() - 10, bounds.bottom() - 10, 10, 10), 0, -90);
    background.lineTo(bounds.bottomLeft());
    background.closeSubpath();
    painter.fillPath(background, NSGradientTandemoTheme::linearGradientInRectAngle(
                                     NSGradientTandemoTheme::TDAudioPlayerBackgroundGradient(), bounds, 90));
    painter.fillRect(QRectF(0, 0, width(), 1), QColor(0xcc, 0xcc, 0xcc));
    painter.setOpacity(0.6);
    painter.drawImage(flip(speakerAreaRect()), image("volumeHighTemplate"));
    // Without this the track and the knob would come out faint as well.
    painter.setOpacity(1);
    // The background and the speaker are already painted and stay visible without the progress.
    if (m_hideProgress)
        return;
    const QRectF bar = progressBarRect();
    QPainterPath track;
    track.addRoundedRect(flip(bar), 4, 4);
    painter.fillPath(track, QColor(255, 255, 255, int(std::lround(0.09 * 255))));
    // Without a duration the empty track is all that shows, with no knob.
    if (!(m_duration > 0))
        return;
    bool seekEnded = false;
    const double drawn = playedWidthToDraw(&seekEnded);
    // This paint still uses the knob's place; from the next one on the width follows the progress.
    if (seekEnded) {
        m_mouseDownInBar = false;
        m_mouseDownInBarWidth = 0;
        m_waitForSeeking = false;
    }
    // The source is as wide as the target, so the played part is cut from the left of the image,
    // not scaled.
    if (drawn > 0 && !m_progressBarImg.isNull())
        painter.drawImage(flip(QRectF(bar.left(), bar.top(), drawn, bar.height())), m_progressBarImg,
                          QRectF(0, 0, drawn, bar.height()));
    const QImage knob = imageNamed(QStringLiteral("audio_progressbar_node"));
    if (!knob.isNull()) {
        // The logical size, so that a picture made for a dense screen isn't drawn too large.
        const QSizeF size = knob.deviceIndependentSize();
        // Starts 11 left of the played end: with the bar at 316 and 150 drawn, the knob's left
        // edge is at 455.
        painter.drawImage(flip(QRectF(bar.left() + drawn - 11, bar.top() - 11, size.width(), size.height())), knob);
    }
}
