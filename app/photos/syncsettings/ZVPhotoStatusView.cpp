/*
 * Shows the state of a sync run in a strip, through a few methods that set label, bar and button
 * for the moments of a run. They are called by the owner or, after setFollowsSyncEngine(true), by
 * the callbacks registered with the run observer. A run with leftovers first passes through the
 * plain end and then brings the label back. The stored problem line tells that label from the one
 * of a running sync.
 */
#include "photos/syncsettings/ZVPhotoStatusView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/Buttons/ZVImageButton.h"
#include "Views/ZVTextField.h"
#include "photos/syncsettings/ZVPhotoSyncRunObserver.h"
#include "platform/Localization.h"
#include "sync/ZVSyncNotSyncedFiles.h"

ZVPhotoStatusView::ZVPhotoStatusView(QWidget *parent) : QWidget(parent)
{
    m_mainView = new ZVWindowBottomStatusView(this);

    m_syncProcessLabel = new ZVTextField(m_mainView);
    m_syncProcessLabel->setStringValue(QString());
    m_syncProcessLabel->setFont(NSFontTypography::zorviaSmallPlusDataFont());
    m_syncProcessLabel->setTextColor(NSColorTandemoTheme::TDPhotoSyncConfigContentColor());
    m_syncProcessLabel->setDrawsBackground(false);
    m_syncProcessLabel->hide();

    m_stopSyncButton = new ZVImageButton(m_mainView);
    m_stopSyncButton->setFlat(true);
    m_stopSyncButton->setImage(
        NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册同步_正在同步_关闭icon_normal_")));
    m_stopSyncButton->setToolTip(platform::L(QStringLiteral("Stop sync")));
    connect(m_stopSyncButton, &QPushButton::clicked, this, [this] { stopSyncAction(m_stopSyncButton); });
    m_stopSyncButton->hide();

    m_syncProgress = new QProgressBar(m_mainView);
    m_syncProgress->setRange(0, 1000);
    m_syncProgress->setValue(0);
    m_syncProgress->setTextVisible(false);
    m_syncProgress->hide();

    // Qt holds back the resize event of a widget not yet shown, so the first layout is done by
    // hand.
    resize(400, DefaultHeight);
    layoutControls();
}

ZVPhotoStatusView::~ZVPhotoStatusView() = default;

void ZVPhotoStatusView::stopSyncAction(QObject *)
{
    // A copy: the block may clear itself (the page's clean-up).
    const std::function<void()> action = m_stopSyncAction;
    if (action)
        action();
}

void ZVPhotoStatusView::setFollowsSyncEngine(bool follow)
{
    // A repeated value returns here, so following twice doesn't register the callbacks twice.
    if (follow == m_followsSyncEngine)
        return;
    m_followsSyncEngine = follow;
    if (!follow) {
        ZVPhotoSyncRunObserver::stop(this);
        return;
    }
    ZVPhotoSyncRunObserver::observe(
        this,
        {[this] { showSyncStarted(); },
         [this](double ratio) { showSyncProgress(ratio); },
         {},
         {},
         [this](const QVariantMap &userInfo) {
             const platform::Error notSynced = ZVSyncNotSynced::errorOfUserInfo(userInfo);
             showSyncEndedWithProblem(ZVSyncNotSynced::shortMessageWithCount(ZVSyncNotSynced::countOfError(notSynced)),
                                      notSynced.localizedDescription());
         }});
}

void ZVPhotoStatusView::showSyncStarted()
{
    m_problemLine.clear();
    m_syncProcessLabel->setToolTip(QString());
    m_syncProcessLabel->setStringValue(platform::L(QStringLiteral("Syncing...")));
    m_syncProgress->setValue(0);
    m_syncProcessLabel->show();
    m_syncProgress->show();
    m_stopSyncButton->show();
    m_syncProcessLabel->update();
}

void ZVPhotoStatusView::showSyncProgress(double ratio)
{
    // Bar steps are thousandths, cut down: 0.2567 gives 256, and 1.2 is held to 1000.
    m_syncProgress->setValue(int(qBound(0.0, ratio, 1.0) * m_syncProgress->maximum()));
}

void ZVPhotoStatusView::showSyncEnded()
{
    m_problemLine.clear();
    m_syncProcessLabel->setToolTip(QString());
    m_syncProcessLabel->setStringValue(platform::L(QStringLiteral("Sync complete")));
    m_syncProcessLabel->hide();
    m_syncProgress->hide();
    m_stopSyncButton->hide();
}

void ZVPhotoStatusView::showSyncEndedWithProblem(const QString &line, const QString &details)
{
    // Must come first: it clears the problem line and tool tip and hides the label, and would wipe
    // what is set below. With an empty line its result stands.
    showSyncEnded();
    if (line.isEmpty())
        return;
    m_problemLine = line;
    m_syncProcessLabel->setStringValue(line);
    m_syncProcessLabel->setToolTip(details);
    m_syncProcessLabel->show();
}

bool ZVPhotoStatusView::isShowingSync() const
{
    // isHidden() reads a widget's own hide state, so the answer holds while the page is off
    // screen, where isVisible() would be false. After a run that left photos behind, the label is
    // shown but the problem line is set, and bar and button are hidden: the result is false.
    return (!m_syncProcessLabel->isHidden() && m_problemLine.isEmpty()) || !m_syncProgress->isHidden() ||
           !m_stopSyncButton->isHidden();
}

void ZVPhotoStatusView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// The label is placed from the left edge, bar and button from the right. At 400 by 30 the button
// gets x = 400 - 9 - 15 = 376 and the bar x = 376 - 10 - 150 = 216. Label and bar fit side by side
// from a width of 343 up.
void ZVPhotoStatusView::layoutControls()
{
    m_mainView->setGeometry(rect());
    const int h = m_mainView->height();
    const int w = m_mainView->width();
    m_syncProcessLabel->setGeometry(LabelLeftMargin, (h - ControlHeight) / 2, ControlWidth, ControlHeight);
    const int buttonX = w - StopButtonRightMargin - StopButtonSize;
    m_stopSyncButton->setGeometry(buttonX, (h - StopButtonSize) / 2, StopButtonSize, StopButtonSize);
    m_syncProgress->setGeometry(buttonX - ProgressToButtonSpace - ControlWidth, (h - ControlHeight) / 2, ControlWidth,
                                ControlHeight);
}
