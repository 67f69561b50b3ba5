#pragma once
// The voice recording of an expanded note: a rounded control 26 high. Compact
// (81 wide) while the row's voice is not playing: a play icon and a glyph for
// the recording on disk, not downloaded, or downloading (a turning
// indicator). Expanded while it plays: wider with the recording's length
// (108 up to 1 s, 108 per second up to 3 s, 374 from 3 s), a pause icon and
// the waveform with the played part over it. A click on the waveform asks
// the delegate to seek; a click elsewhere emits buttonAction. The control
// only shows and reports; the note list decides what playing means.
// Main thread.

#include "platform/ZVWeakDelegate.h"
#include "voice/QNAudioFile.h"
#include "voice/QNAudioWaveImageItem.h"
#include "voice/QNPlayWaveView.h"

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QWidget>

class QNAudioPlayView;
class QVariantAnimation;

class QNAudioPlayViewDelegate
{
public:
    virtual ~QNAudioPlayViewDelegate() = default;
    virtual void audioPlayViewDidSeekWithProgress(QNAudioPlayView *playView, float progress) = 0;
};

class QNAudioPlayView : public QWidget, public QNPlayWaveViewDelegate
{
    Q_OBJECT
public:
    // Download states.
    static constexpr quint64 DownloadStateOnDisk = 0;
    static constexpr quint64 DownloadStateDownloading = 1;
    static constexpr quint64 DownloadStateNotDownloaded = 2;
    static constexpr int ControlHeight = 26;

    explicit QNAudioPlayView(QWidget *parent = nullptr);
    ~QNAudioPlayView() override;

    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    bool isAudioViewExpanded() const { return m_isAudioViewExpanded; }
    bool mouseDownOnButton() const { return m_mouseDownOnButton; }
    float progress() const { return m_progress; }
    void setProgress(float progress);
    void setDelegate(QNAudioPlayViewDelegate *delegate) { m_delegate.set(delegate); }
    QNAudioFilePtr audioFile() const { return m_audioFile; }
    QNPlayWaveView *waveView() const { return m_waveView; }
    quint64 downloadState() const { return m_downloadState; }
    QWidget *loadingImgView() const { return m_loadingImgView; }

    static constexpr double leftMargin() { return 7; }
    static constexpr double playIconWidth() { return 14; }
    static QRectF waveRect() { return QRectF(leftMargin() + playIconWidth() + 9, 6, 34, 14); }
    static QRectF downloadIconRect() { return QRectF(leftMargin() + playIconWidth() + 16, 6, 14, 14); }
    QRectF buttonRect() const { return QRectF(rect()); }

    // The control's width for a recording: 81 compact; expanded, 108 when no
    // file is there, else the rule of viewWidth for the file's length.
    static double viewWidthWithAudioUrlIsExpanded(const QUrl &url, bool isExpanded);
    double viewWidth() const;
    // The width of the expanded control for a recording of that many seconds.
    static double expandedWidthForDuration(double seconds);

    void refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(const QUrl &url, bool isAudioViewExpanded,
                                                                             float progress,
                                                                             const QNAudioWaveImageItemPtr &imageItem,
                                                                             quint64 downloadState);
    void refreshDownloadState(quint64 state);
    void startDownloadAnimation();
    void stopDownloadAnimation();
    bool isDownloadAnimating() const;

    // The total frames of the recording shown (0 without one); the list
    // multiplies it by a seek fraction.
    float audioTotalFrame() const;

    void playWaveViewDidSeekWithValue(QNPlayWaveView *waveView, float value) override;

    // What paintEvent draws: the play or pause icon, and the compact form's
    // glyph (empty while downloading or expanded).
    QString playIconImageName() const;
    QString glyphImageName() const;
    QRectF glyphRect() const;

    // Sends the click on: emitted with the control.
    void buttonAction();

Q_SIGNALS:
    void actionTriggered(QNAudioPlayView *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawBorder(QPainter &painter);

    bool m_enable = false;
    bool m_isAudioViewExpanded = false;
    bool m_mouseDownOnButton = false;
    float m_progress = 0;
    ZVWeakDelegate<QNAudioPlayViewDelegate> m_delegate;
    QNAudioFilePtr m_audioFile;
    QNPlayWaveView *m_waveView = nullptr;
    quint64 m_downloadState = DownloadStateOnDisk;
    QWidget *m_loadingImgView = nullptr;
    QVariantAnimation *m_loadingAnimation = nullptr;
};
