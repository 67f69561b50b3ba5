/*
 * Lays a column of image, text, bar and button over its parent and swallows the mouse. Engine
 * callbacks arrive in the three syncDid methods, which set the bar and show or hide the cover.
 * Showing and hiding both end in setVisible(), which ties the turning image, its delay and the
 * text to the cover's visibility. Resizing computes the column anew, and a layout pass of the
 * cover or of the image asks startLoading() to keep the turning alive.
 */
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVTextField.h"
#include "photos/syncsettings/ZVPhotoSyncCoverLoadingImageView.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "photos/syncsettings/ZVPhotoSyncRunObserver.h"
#include "photos/syncsettings/ZVPhotoSynnCoverButton.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The progress track behind the bar: a white rounded outline.
class ProgressTrack : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // The inset of half a point centres the 1-point pen on the edge pixels, so the outline is
        // not cut at the widget's border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

constexpr int ProgressTrackHeight = 6;
constexpr int LabelHeight = 30;
constexpr int LabelTopSpace = 60;
constexpr int ProgressTopSpace = 10;
constexpr int ButtonTopSpace = 40;
constexpr int UpperSpacerExtra = 5;

} // namespace

ZVPhotoSyncCoverView::ZVPhotoSyncCoverView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.79f));
    // With tracking on, moves arrive without a pressed button too, and event() can swallow them.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);

    m_topSpace = new QWidget(this);
    m_topSpace->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_loadingImageView = new ZVPhotoSyncCoverLoadingImageView(this);
    m_loadingImageView->setImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册同步_加载loading")));
    m_loadingImageView->hide();
    // The image reports its layout passes so the turning is kept running.
    m_loadingImageView->setLayoutFinish([this] { startLoading(); });

    m_label = new ZVTextField(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFont(NSFontTypography::zorviaLargePlusFont());
    m_label->setTextColor(NSColorTandemoTheme::TDPhotoSyncCoverTextColor());
    m_label->setDrawsBackground(false);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStringValue(getLabelTitle());

    m_buttonBg = new ZVCustomDrawBGView(this);
    m_buttonBg->setBackgroundColor(Qt::white);
    m_buttonBg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_buttonBg->hide();

    m_button = new ZVPhotoSynnCoverButton(this);
    m_button->setTitle(platform::L(QStringLiteral("Stop sync")));
    m_button->setTextColor(Qt::white);
    m_button->setTarget(this);
    m_button->setAction("clickButton");
    // The blocks hold a guarded pointer, so a press or release after the background is gone does
    // nothing.
    QPointer<ZVCustomDrawBGView> background = m_buttonBg;
    m_button->setMouseDownBlock([background] {
        if (background)
            background->show();
    });
    m_button->setMouseUpBlock([background] {
        if (background)
            background->hide();
    });
    // The pressed background lies under the button with the button's corners.
    m_buttonBg->setDrawBackgroundBlock([this](QPainter &painter, const QRectF &, const QRectF &bounds) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const qreal radius = m_button ? m_button->cornerRadius() : 0;
        painter.drawRoundedRect(bounds, radius, radius);
    });
    // Replaces the white set above, leaving the white to the block's rounded rectangle; a plain
    // white fill would show outside the corners.
    m_buttonBg->setBackgroundColor(Qt::transparent);
    m_buttonBg->stackUnder(m_button);

    m_syncProgressBg = new ProgressTrack(this);
    m_syncProgressBg->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_syncProgress = new QProgressBar(this);
    m_syncProgress->setRange(0, 1000);
    m_syncProgress->setTextVisible(false);
    m_syncProgress->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Drawn in white on the dark cover.
    QPalette palette = m_syncProgress->palette();
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    m_syncProgress->setPalette(palette);
    // Half full until the first free-disk result sets it to 0. The call must follow the bar's
    // creation and setRange(), as it uses the bar and its maximum.
    setProgress(0.5);

    m_bottomSpace = new QWidget(this);
    m_bottomSpace->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Comes last, because it uses the children without testing them for null.
    makeConstraints();
}

// The child widgets are deleted by the base class, after this class's members are gone. Both
// blocks cleared here capture the bare this, so a late layout pass or repaint of a child would
// otherwise reach a half-destroyed cover.
ZVPhotoSyncCoverView::~ZVPhotoSyncCoverView()
{
    if (m_loadingImageView)
        m_loadingImageView->setLayoutFinish(nullptr);
    if (m_buttonBg)
        m_buttonBg->setDrawBackgroundBlock(nullptr);
}

void ZVPhotoSyncCoverView::setProgress(double progress)
{
    m_progress = progress;
    // Only the bar is clamped; progress() returns the value as given. The cast cuts the fraction
    // off: 0.256 gives 256, 0.9996 gives 999, and 1.2 gives 1000, so the bar is full only from a
    // ratio of 1.
    m_syncProgress->setValue(int(qBound(0.0, progress, 1.0) * m_syncProgress->maximum()));
}

// show(), hide() and setHidden() all come through this virtual method, so the sync callbacks need
// not handle the image themselves.
void ZVPhotoSyncCoverView::setVisible(bool visible)
{
    // The base call comes first, because startLoading() tests isHidden() and would do nothing
    // while the cover still counts as hidden.
    ZVCustomDrawBGView::setVisible(visible);
    if (!visible) {
        if (m_loadingImageView) {
            m_loadingImageView->hide();
            m_loadingImageView->pauseRotation();
        }
        return;
    }
    startLoading();
    // Shown 2 s later; a step of an earlier showing that comes while the
    // cover is hidden shows the image anyway, as the cover then hides it
    // again at its next hiding.
    QPointer<ZVPhotoSyncCoverLoadingImageView> image = m_loadingImageView;
    platform::Dispatch::after(
        LoadingImageDelayMilliseconds,
        [image] {
            if (image)
                image->show();
        },
        this);
    m_label->setStringValue(getLabelTitle());
    m_label->update();
}

// May be called as often as wanted, since startRotation() leaves a running animation alone.
// isHidden() is false for a cover that was shown inside a page not yet on screen, so the turning
// starts there as well.
void ZVPhotoSyncCoverView::startLoading()
{
    // A hidden cover keeps no animation ticking.
    if (m_loadingImageView && !isHidden())
        m_loadingImageView->startRotation();
}

QString ZVPhotoSyncCoverView::getLabelTitle() const
{
    return ZVPhotoSyncCurrentPhone::formatted(QStringLiteral("%@ is in sync with the picture in Tandemo"),
                                              ZVPhotoSyncCurrentPhone::displayNameOfDevice(device()));
}

ZVGenericDevicePtr ZVPhotoSyncCoverView::device() const
{
    return ZVPhotoSyncCurrentPhone::device();
}

void ZVPhotoSyncCoverView::clickButton(QObject *)
{
    // A copy: the block may clear itself.
    const std::function<void()> action = m_stopSyncAction;
    if (action)
        action();
}

void ZVPhotoSyncCoverView::makeConstraints()
{
    const int w = width();
    const int h = height();
    const int progressHeight = m_syncProgress->sizeHint().height();
    // The column's fixed heights; the free height goes to the two spacers,
    // the upper one 5 points taller.
    const int column = LoadingImageSize + LabelTopSpace + LabelHeight + ProgressTopSpace + progressHeight +
                       ButtonTopSpace + ButtonHeight;
    // With a bar 20 points high the column is 265. A cover 600 high leaves 335 free: bottom is
    // (335 - 5) / 2 = 165 and top is 170, and 170 + 265 + 165 fills the 600. On a cover lower than
    // the column, top can turn negative; the column then starts above the upper edge, and only the
    // spacers are held at 0.
    const int free = h - column;
    const int bottom = (free - UpperSpacerExtra) / 2;
    const int top = bottom + UpperSpacerExtra;
    const int centreX = w / 2;

    m_topSpace->setGeometry(centreX, 0, 1, qMax(0, top));
    int y = top;
    m_loadingImageView->setGeometry(centreX - LoadingImageSize / 2, y, LoadingImageSize, LoadingImageSize);
    y += LoadingImageSize + LabelTopSpace;
    m_label->setGeometry(LabelSideMargin, y, qMax(0, w - 2 * LabelSideMargin), LabelHeight);
    y += LabelHeight + ProgressTopSpace;
    m_syncProgress->setGeometry(centreX - ProgressWidth / 2, y, ProgressWidth, progressHeight);
    const QPoint progressCentre = m_syncProgress->geometry().center();
    // QRect's centre rounds down for even sizes, which the + 1 makes up for. A bar at x 120, 360
    // wide, has its centre at 299, and 299 - 180 + 1 puts the track at 120 again.
    m_syncProgressBg->setGeometry(progressCentre.x() - ProgressWidth / 2 + 1,
                                  progressCentre.y() - ProgressTrackHeight / 2 + 1, ProgressWidth, ProgressTrackHeight);
    y += progressHeight + ButtonTopSpace;
    m_button->setGeometry(centreX - ButtonWidth / 2, y, ButtonWidth, ButtonHeight);
    // The pressed background copies the button's place, so it must be set after the button.
    m_buttonBg->setGeometry(m_button->geometry());
    y += ButtonHeight;
    m_bottomSpace->setGeometry(centreX, y, 1, qMax(0, h - y));
}

void ZVPhotoSyncCoverView::layout()
{
    makeConstraints();
    startLoading();
}

void ZVPhotoSyncCoverView::setFollowsSyncEngine(bool follow)
{
    // Repeating the current setting does nothing, so the cover is not registered twice with the
    // observer.
    if (follow == m_followsSyncEngine)
        return;
    m_followsSyncEngine = follow;
    if (!follow) {
        ZVPhotoSyncRunObserver::stop(this);
        return;
    }
    // The first and last callbacks are left empty: the cover reacts only to progress, the
    // free-disk result and the end.
    ZVPhotoSyncRunObserver::observe(this, {{},
                                           [this](double ratio) { syncDidProgress(ratio); },
                                           [this](double total) { syncDidCheckFreeDiskCapacity(total); },
                                           [this] { syncDidEnd(); },
                                           {}});
}

void ZVPhotoSyncCoverView::syncDidCheckFreeDiskCapacity(double exchangedFilesTotalSize)
{
    // Set before showing, so the full bar left by the last run is not seen. The limit itself is
    // not covered: 20971520 bytes hide the cover, 20971521 show it.
    setProgress(0);
    setHidden(!(exchangedFilesTotalSize > LargeSyncBytes));
}

void ZVPhotoSyncCoverView::syncDidProgress(double ratio)
{
    setProgress(ratio);
    if (ratio >= 1)
        hide();
}

// Needed besides syncDidProgress(), as a run that fails or is stopped may never report a ratio of
// 1. Hiding twice does no harm.
void ZVPhotoSyncCoverView::syncDidEnd()
{
    setProgress(1);
    hide();
}

void ZVPhotoSyncCoverView::resizeEvent(QResizeEvent *event)
{
    ZVCustomDrawBGView::resizeEvent(event);
    layout();
}

// The cover swallows the mouse: nothing below it receives a click, a drag,
// a wheel turn or a menu request.
bool ZVPhotoSyncCoverView::event(QEvent *event)
{
    // Accepting the event and returning true keeps Qt from passing it on to the parent page. The
    // label, the bar and the image are transparent for the mouse, so events over them land here
    // too, while the stop button gets its own first.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
        event->accept();
        return true;
    default:
        return ZVCustomDrawBGView::event(event);
    }
}
