#pragma once
// What a content page may ask of the window that shows it, and nothing more:
// the status services (progress sheet, stop flag, spinner, status line), the
// phone's client, the sidebar badges, the sheet over the window and where it
// goes, the in-window photo preview and the audio-player bar. The main
// window controller answers it; pages hold it weakly and never see the
// window's own class, so the page folders depend on this interface only.
//
// Main thread only, like the window it stands for.

#include "content/ZVUIStatusRightViewProtocol.h"
#include "content/ZVViewModel.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>

class QWidget;
class ZVDeviceClient;

class ZVPageHost : public ZVUIStatusRightViewProtocol
{
public:
    // The client of the phone the window has open, or null.
    virtual ZVDeviceClient *client() const = 0;

    // Reads the badge of the sidebar row again (and of its parent row when asked).
    virtual void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation, bool useCache,
                                                                bool reloadParent) = 0;

    // The sheet shown over the window, or null; where a sheet goes (bottom-left window terms).
    virtual QWidget *attachedSheet() const = 0;
    virtual QRectF windowWillPositionSheetUsingRect(const QRectF &rect) const = 0;

    // Shows one photo of the page in the window's own preview.
    virtual void inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title) = 0;

    // The audio-player bar along the bottom of the window.
    virtual void updateAudioPlayer(const QVariantMap &state) = 0;
    virtual void closeAudioPlayerAction(QObject *sender) = 0;
    virtual bool hasAudioUI() const = 0;
    virtual bool isAudioPlayerPaused() const = 0;
};
