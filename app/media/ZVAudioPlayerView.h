#pragma once
// The player bar's view: album picture, title and artist, the elapsed and
// total (or remaining) time, a progress bar whose knob can be dragged to
// seek, the previous, play/pause and next buttons, the repeat and shuffle
// switches and the close button. A press on an empty part of the bar drags
// the whole window (never so far up that the bar leaves the screen). Every
// user request goes to the delegate (the bar's controller); the bar itself
// shows only what it is given.
//
// Frames are described with the origin at the bottom left (the bar is made
// 1035 x 67) and converted once when placed. Seek presses are held until
// the polled progress comes within 5 points of the knob, or 5 s after the
// release. Main thread.

#include "media/ZVVolumeView.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class ZVAudioArtworkImageView;
class ZVPlayButton;
class ZVPlayerTextField;
class ZVPlayerTitleField;

class ZVAudioPlayerViewDelegate
{
public:
    virtual ~ZVAudioPlayerViewDelegate() = default;
    virtual void seekAction(double seconds) = 0;
    virtual void volumeChanged(double volume) = 0;
    virtual void closeAction(QObject *sender) = 0;
    virtual void playAction(QObject *sender) = 0;
    virtual void prevAction(QObject *sender) = 0;
    virtual void nextAction(QObject *sender) = 0;
};

class ZVAudioPlayerView : public QWidget, public ZVVolumeViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarWidth = 1035;
    static constexpr int BarHeight = 67;
    static constexpr int CleanSeekDelayMs = 5000;

    explicit ZVAudioPlayerView(const QRectF &frame, QWidget *parent = nullptr);
    ~ZVAudioPlayerView() override;

    ZVAudioPlayerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZVAudioPlayerViewDelegate *delegate) { m_delegate = delegate; }

    double progress() const { return m_progress; }
    void setProgress(double progress);
    double duration() const { return m_duration; }
    void setDuration(double duration);
    double volume() const { return m_volume; }
    void setVolume(double volume);
    qint64 repeat() const { return m_repeat; }
    void setRepeat(qint64 repeat);
    bool shuffle() const { return m_shuffle; }
    void setShuffle(bool shuffle);
    bool seekable() const { return m_seekable; }
    void setSeekable(bool seekable) { m_seekable = seekable; }
    bool hideProgress() const { return m_hideProgress; }
    void setHideProgress(bool hide) { m_hideProgress = hide; }
    bool showLeftDuration() const { return m_showLeftDuration; }
    void setShowLeftDuration(bool show) { m_showLeftDuration = show; }

    // Press state.
    bool isMouseDown() const { return m_mouseDown; }
    bool mouseDownInBar() const { return m_mouseDownInBar; }
    bool waitForSeeking() const { return m_waitForSeeking; }
    bool canMoveWindow() const { return m_canMoveWindow; }
    double mouseDownInBarWidth() const { return m_mouseDownInBarWidth; }

    // Parts, and their frames in bottom-left coordinates.
    ZVPlayerTitleField *titleField() const { return m_titleField; }
    ZVPlayerTextField *durationField() const { return m_durationField; }
    ZVPlayButton *playButton() const { return m_playButton; }
    ZVPlayButton *prevButton() const { return m_prevButton; }
    ZVPlayButton *nextButton() const { return m_nextButton; }
    ZVPlayButton *closeButton() const { return m_closeButton; }
    ZVAudioArtworkImageView *albumImageView() const { return m_albumImageView; }
    QLabel *repeatButton() const { return m_repeatButton; }
    QLabel *shuffleButton() const { return m_shuffleButton; }
    ZVVolumeView *volumeView() const { return m_volumeView; }
    QWidget *popover() const { return m_popover; }
    QRectF progressBarRect() const;
    QRectF seekAreaRect() const;
    QRectF scrubbingAreaRect() const;
    QRectF speakerAreaRect() const;
    QRectF frameOf(const QWidget *part) const;

    // The time text of a state; "0:00" without a duration.
    static QString timeText(double progress, double duration, bool showLeftDuration);
    QString shownTimeText() const;
    // "audio_repeat_none", "…_all", "…_one", empty for any other value.
    static QString repeatImageName(qint64 repeat);
    static QString shuffleImageName(bool shuffle);
    QString shownRepeatImageName() const { return m_repeatImageName; }
    QString shownShuffleImageName() const { return m_shuffleImageName; }
    // The repeat value after a click: 0, 1, 2, 0, …
    static qint64 nextRepeat(qint64 repeat);
    // Where the window's top-left goes while the bar drags it (top-left
    // screen coordinates): the mouse less the press offset, but never so
    // high that the bar's strip leaves the top of the main screen.
    static QPoint windowOriginForDrag(const QPoint &mouse, const QPoint &pressOffset, int screenTop, int windowHeight,
                                      int barHeight);
    // The width of the played part drawn now: the knob of a seek press, or
    // the polled progress. Sets *seekEnded when a released seek press has
    // been caught up by the progress (within 5 points).
    double playedWidthToDraw(bool *seekEnded = nullptr) const;

    // Mouse handling at points in bottom-left bar coordinates, with the
    // mouse's screen position for window dragging.
    void pressAt(const QPointF &point, const QPoint &screenMouse);
    void dragTo(const QPointF &point, const QPoint &screenMouse);
    void releaseAt(const QPointF &point);
    void cleanmouseDownWidth();
    bool hasPendingClean() const { return m_cleanTimer.isActive(); }

    // Words under the progress bar on why nothing is heard; empty hides them.
    void setMessage(const QString &message);
    QString message() const;
    QLabel *messageField() const { return m_messageField; }

    // The album picture, or none.
    void setAlbumImage(const QImage &image);
    QImage albumImage() const;

    void volumeViewValueChanged(double volume) override;
    void closePopover();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    void refreshTimeText();
    void refreshRepeatImage(bool force);
    void refreshShuffleImage(bool force);
    void rebuildProgressBarImage();
    void openVolumePopover();
    QPointF bottomLeft(const QPointF &topLeft) const;
    void place(QWidget *part, const QRectF &frame);
    double seekWidthAt(double x) const;

    ZVAudioPlayerViewDelegate *m_delegate = nullptr;
    double m_progress = 0;
    double m_duration = 0;
    double m_volume = 0;
    qint64 m_repeat = 0;
    bool m_shuffle = false;
    bool m_seekable = false;
    bool m_hideProgress = false;
    bool m_showLeftDuration = false;
    bool m_mouseDown = false;
    bool m_mouseDownInBar = false;
    bool m_waitForSeeking = false;
    bool m_canMoveWindow = false;
    double m_mouseDownInBarWidth = 0;
    QPoint m_moveWindowFirstPoint;
    QString m_repeatImageName;
    QString m_shuffleImageName;
    bool m_repeatImageShown = false;
    bool m_shuffleImageShown = false;

    ZVPlayerTitleField *m_titleField = nullptr;
    ZVPlayerTextField *m_durationField = nullptr;
    ZVPlayButton *m_playButton = nullptr;
    ZVPlayButton *m_prevButton = nullptr;
    ZVPlayButton *m_nextButton = nullptr;
    ZVPlayButton *m_closeButton = nullptr;
    ZVAudioArtworkImageView *m_albumImageView = nullptr;
    QLabel *m_repeatButton = nullptr;
    QLabel *m_shuffleButton = nullptr;
    QLabel *m_separator = nullptr;
    QLabel *m_messageField = nullptr;
    QPointer<ZVVolumeView> m_volumeView;
    QPointer<QWidget> m_popover;
    QImage m_progressBarImg;
    QTimer m_cleanTimer;
};
