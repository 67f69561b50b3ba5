#pragma once
// The dark, translucent cover the phone's photo page lays over itself while a
// large photo sync runs: a turning loading image, "%@ is in sync with the
// picture in Tandemo" naming the open phone, a progress bar and "Stop sync".
// While shown it takes every mouse event, so nothing on the page below can be
// clicked.
//
// The cover starts hidden. Once told to follow the sync engine
// (setFollowsSyncEngine), it shows itself when a run's free-disk check finds
// more than 20 MiB to exchange, follows the run's progress, and hides at a
// ratio of 1 and at the run's end, whether the run finished, failed or was
// stopped: it is never left over a page after its sync is over. What
// stopping means is the owner's (stopSyncAction). Main thread only; the
// free-disk notification may come on another thread and is handed to the
// main thread.

#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVTextField.h"
#include "photos/syncsettings/ZVPhotoSyncCoverLoadingImageView.h"
#include "photos/syncsettings/ZVPhotoSynnCoverButton.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QPointer>
#include <QProgressBar>
#include <functional>

class ZVPhotoSyncCoverView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    // A run exchanging more than this many bytes is covered.
    static constexpr double LargeSyncBytes = 20971520;
    static constexpr int LoadingImageDelayMilliseconds = 2000;
    static constexpr int LoadingImageSize = 72;
    static constexpr int LabelSideMargin = 100;
    static constexpr int ProgressWidth = 360;
    static constexpr int ButtonWidth = 200;
    static constexpr int ButtonHeight = 33;

    explicit ZVPhotoSyncCoverView(QWidget *parent = nullptr);
    ~ZVPhotoSyncCoverView() override;

    QWidget *topSpace() const { return m_topSpace; }
    QWidget *bottomSpace() const { return m_bottomSpace; }
    ZVPhotoSyncCoverLoadingImageView *loadingImageView() const { return m_loadingImageView; }
    ZVTextField *label() const { return m_label; }
    QProgressBar *syncProgress() const { return m_syncProgress; }
    QWidget *syncProgressBg() const { return m_syncProgressBg; }
    ZVPhotoSynnCoverButton *button() const { return m_button; }
    ZVCustomDrawBGView *buttonBg() const { return m_buttonBg; }

    double progress() const { return m_progress; }
    void setProgress(double progress);
    std::function<void()> stopSyncAction() const { return m_stopSyncAction; }
    void setStopSyncAction(std::function<void()> action) { m_stopSyncAction = std::move(action); }

    // Showing starts the turning, rebuilds the text for the phone open now
    // and shows the loading image 2 s later; hiding hides the image too.
    void setVisible(bool visible) override;
    void startLoading();
    // The text naming the open phone ("Phone" when it has no name).
    QString getLabelTitle() const;
    // The phone the main window has open, or none.
    ZVGenericDevicePtr device() const;
    // The stop button's action: runs stopSyncAction when set.
    Q_INVOKABLE void clickButton(QObject *sender = nullptr);
    // Lays the column out (loading image, text, bar, button) for the
    // cover's current size.
    void makeConstraints();
    void layout();

    // ---- Following the sync engine ----
    bool followsSyncEngine() const { return m_followsSyncEngine; }
    void setFollowsSyncEngine(bool follow);
    // What the cover does at the free-disk result (bytes to exchange), at a
    // progress ratio and at a run's end. Public so that an owner may drive
    // the cover itself.
    void syncDidCheckFreeDiskCapacity(double exchangedFilesTotalSize);
    void syncDidProgress(double ratio);
    void syncDidEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_topSpace;
    QPointer<QWidget> m_bottomSpace;
    QPointer<ZVPhotoSyncCoverLoadingImageView> m_loadingImageView;
    QPointer<ZVTextField> m_label;
    QPointer<QProgressBar> m_syncProgress;
    QPointer<QWidget> m_syncProgressBg;
    QPointer<ZVPhotoSynnCoverButton> m_button;
    QPointer<ZVCustomDrawBGView> m_buttonBg;
    std::function<void()> m_stopSyncAction;
    double m_progress = 0;
    bool m_followsSyncEngine = false;
};
