#pragma once
// The strip along the bottom of the photo pages: the page's bottom status bar
// (whose centred status label the page fills with its counts) and, laid over
// it, a sync label, a progress bar and a small stop button. The three sync
// controls start hidden.
//
// The page decides what stopping means (stopSyncAction); a press of the stop
// button while no action is set does nothing. Once told to follow the sync
// engine (setFollowsSyncEngine), the strip shows "Syncing..." with the
// progress from a run's start, follows its progress notifications, and at the
// run's end, whether it finished, failed or was stopped, reads "Sync complete"
// with the sync controls hidden again: it is never left showing a sync that
// is over. A run that left photos behind keeps its label shown with how many
// until the next run starts. Main thread only.

#include "Views/Buttons/ZVImageButton.h"
#include "Views/ZVTextField.h"
#include "content/ZVWindowBottomStatusView.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <functional>

class ZVPhotoStatusView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LabelLeftMargin = 9;
    static constexpr int ControlWidth = 150;
    static constexpr int ControlHeight = 20;
    static constexpr int StopButtonSize = 15;
    static constexpr int StopButtonRightMargin = 9;
    static constexpr int ProgressToButtonSpace = 10;
    // The height pages give the strip.
    static constexpr int DefaultHeight = 30;

    explicit ZVPhotoStatusView(QWidget *parent = nullptr);
    ~ZVPhotoStatusView() override;

    ZVWindowBottomStatusView *mainView() const { return m_mainView; }
    ZVTextField *syncProcessLabel() const { return m_syncProcessLabel; }
    QProgressBar *syncProgress() const { return m_syncProgress; }
    ZVImageButton *stopSyncButton() const { return m_stopSyncButton; }

    std::function<void()> stopSyncAction() const { return m_stopSyncAction; }
    void setStopSyncAction(std::function<void()> action) { m_stopSyncAction = std::move(action); }
    // The stop button's action: runs the stop block when one is set.
    void stopSyncAction(QObject *sender);

    // ---- Following the sync engine ----
    // When on, the strip observes the engine's start, progress and complete
    // notifications (of any item) and shows the run by itself.
    bool followsSyncEngine() const { return m_followsSyncEngine; }
    void setFollowsSyncEngine(bool follow);
    // What the strip shows at a run's start ("Syncing...", bar at 0, label,
    // bar and button shown), at a progress ratio (0 to 1) and at the end
    // ("Sync complete", label, bar and button hidden). Public so that an
    // owner may drive the strip itself.
    void showSyncStarted();
    void showSyncProgress(double ratio);
    void showSyncEnded();
    // The end of a run that left photos behind: the label stays shown with
    // the short line ("3 photos not synced") and the details as its tip,
    // until the next run starts. An empty line ends as above.
    void showSyncEndedWithProblem(const QString &line, const QString &details);
    // Whether the sync controls are shown (a run's problem left in the label
    // is not a sync shown).
    bool isShowingSync() const;
    // The problem line the label shows after a run, or empty.
    QString problemLine() const { return m_problemLine; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();

    QPointer<ZVWindowBottomStatusView> m_mainView;
    QPointer<ZVTextField> m_syncProcessLabel;
    QPointer<QProgressBar> m_syncProgress;
    QPointer<ZVImageButton> m_stopSyncButton;
    std::function<void()> m_stopSyncAction;
    bool m_followsSyncEngine = false;
    QString m_problemLine;
};
