#pragma once
// The application's side of the process's one preview window
// (`ZVQuickLookPreviewPanel` of the component library): its pages drive it
// with their file models (`ZVViewModel`) through `ZVQuickLookPanelController`.
// The window is this class in the application, so the pages and the plug-ins
// share it; a page taking control tells whoever had it, a plug-in too, that
// it lost it. Main thread only.

#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewPanel.h"
#include "content/ZVViewModel.h"

#include <memory>

class ZVQuickLookPanelController;

class ZVQuickLookPanel : public ZVQuickLookPreviewPanel
{
    Q_OBJECT
public:
    // The shared window, made on first use (and again after it was destroyed).
    static ZVQuickLookPanel *sharedPreviewPanel();
    static bool sharedPreviewPanelExists();

    ~ZVQuickLookPanel() override;

    // The page that has the window; null while nobody or a plug-in has it.
    ZVQuickLookPanelController *controller() const;
    // Gives the window to the page (null: to nobody), telling the old controller first.
    void setController(ZVQuickLookPanelController *controller);
    ZVViewModelPtr currentPreviewItem() const;

private:
    class PageBridge;
    ZVQuickLookPanel();
    std::unique_ptr<PageBridge> m_bridge;
};
