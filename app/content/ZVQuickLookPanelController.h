#pragma once
// The side of a page that drives the preview window: it takes control of the
// window, answers its items and gives it up again. The window asks exactly
// one controller at a time; the one it had is told first that it lost
// control. Main thread only.

#include "content/ZVViewModel.h"

#include <QImage>
#include <QRectF>

class QEvent;
class ZVQuickLookPanel;

class ZVQuickLookPanelController
{
public:
    virtual ~ZVQuickLookPanelController() = default;

    virtual bool acceptsPreviewPanelControl(ZVQuickLookPanel *panel) = 0;
    virtual void beginPreviewPanelControl(ZVQuickLookPanel *panel) = 0;
    virtual void endPreviewPanelControl(ZVQuickLookPanel *panel) = 0;

    virtual qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPanel *panel) = 0;
    virtual ZVViewModelPtr previewPanelPreviewItemAtIndex(ZVQuickLookPanel *panel, qint64 index) = 0;
    // True when the controller handled the event itself.
    virtual bool previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event)
    {
        (void)panel;
        (void)event;
        return false;
    }
    // Where the item is on screen; the zero rectangle means "nowhere".
    virtual QRectF previewPanelSourceFrameOnScreenForPreviewItem(ZVQuickLookPanel *panel, const ZVViewModelPtr &item)
    {
        (void)panel;
        (void)item;
        return {};
    }
    // The picture shown while the preview opens.
    virtual QImage previewPanelTransitionImageForPreviewItemContentRect(ZVQuickLookPanel *panel,
                                                                        const ZVViewModelPtr &item, QRectF *contentRect)
    {
        (void)panel;
        (void)item;
        (void)contentRect;
        return {};
    }
};
