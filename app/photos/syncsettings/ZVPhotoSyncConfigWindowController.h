#pragma once
// The enable-auto-sync prompt: a small window, titled like the photo-sync
// preferences page, that asks after a phone was connected whether its photos
// and the computer library should be kept in automatic two-way sync. Its
// defaults: "Later" closes the window; "Enable auto sync" turns automatic
// sync on (see ZVPhotoSyncConfigViewController). The window is kept when
// closed and shown again by openWindow(), which re-reads the phone's name
// and re-fits the height (the width stays 616 points).
//
// The photo page offers it through openPromptForPhotoPage(): a new prompt
// whose "Enable auto sync" turns automatic sync on and closes, and whose
// "Later" clears the pair's first-sync mark (so it is not offered again)
// and closes. shouldOfferPrompt() tells whether the pair is still to be
// offered (never synced, start type manual).
//
// Main thread only.

#include "photos/syncsettings/ZVPhotoSyncConfigViewController.h"
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class ZVPhotoSyncConfigWindowController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPhotoSyncConfigWindowController(QObject *parent = nullptr);
    ~ZVPhotoSyncConfigWindowController() override;

    QWidget *window() const { return m_window.get(); }
    ZVPhotoSyncConfigViewController *viewController() const { return m_viewController; }

    void openWindow();
    void closeWindow();

    // ---- The photo page's use ----
    // Whether the computer library and the open phone's photo pair was never
    // synced and starts manually.
    static bool shouldOfferPrompt();
    // Start type 1 for the pair of the open phone and a sync of it with
    // real-time sync on.
    static void enableAutoSyncAction();
    // A new prompt with the page's two answers, opened. The caller keeps it
    // (dropping it closes its window).
    static std::unique_ptr<ZVPhotoSyncConfigWindowController> openPromptForPhotoPage();

private:
    std::unique_ptr<QWidget> m_window;
    QPointer<ZVPhotoSyncConfigViewController> m_viewController;
};
