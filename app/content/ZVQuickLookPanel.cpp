/*
 * Adapts the general preview window to pages that deal in file models. The window sees one
 * controller for all pages, the bridge owned by the panel, which passes the window's questions to
 * the page it holds. Models are wrapped as preview items on their way to the window and unwrapped
 * by modelOf() on their way back. setController() first releases the window, which lets the bridge
 * tell and forget the old page, and only then stores the new page and offers the bridge again.
 */
#include "content/ZVQuickLookPanel.h"

#include "content/ZVQuickLookPanelController.h"

#include "Categories/NSString+Format.h"
#include "platform/Localization.h"

namespace {

// A file model of a page as the window's item.
class ZVViewModelPreviewItem : public ZVQuickLookPreviewItem
{
public:
    // The model must not be null, as the getters use it unchecked; the bridge makes an item only
    // when the page returned a model.
    explicit ZVViewModelPreviewItem(ZVViewModelPtr model) : m_model(std::move(model)) {}
    const ZVViewModelPtr &model() const { return m_model; }

    QString previewItemTitle() const override { return m_model->displayname(); }
    QUrl previewItemURL() const override { return m_model->cachedURL(); }
    QImage previewItemPlaceholderImage() const override { return m_model->previewPlaceholderIcon(); }
    QImage previewItemIcon() const override { return m_model->icon(); }
    QStringList previewItemFacts() const override
    {
        QStringList lines;
        if (m_model->isDir()) {
            lines.append(platform::L(QStringLiteral("Info Kind Folder")));
        } else {
            lines.append(m_model->fileKind());
            lines.append(NSStringFormat::formatFromByteSpeedSize(qint64(m_model->filesize())));
        }
        // A text of one character or none is left out: "-" adds no line, while "2 May" does.
        const QString modified = m_model->modifiedDateLocalized();
        if (modified.size() > 1)
            lines.append(modified);
        return lines;
    }

private:
    ZVViewModelPtr m_model;
};

// Gives null for a null item and for an item of another class, such as one supplied by a plug-in,
// so callers must test the result.
ZVViewModelPtr modelOf(const ZVQuickLookPreviewItemPtr &item)
{
    const auto *pageItem = dynamic_cast<const ZVViewModelPreviewItem *>(item.get());
    return pageItem ? pageItem->model() : ZVViewModelPtr();
}

// The application's window is the shared one, and plays media through the module.
const bool kRegistered = [] {
    // The constant exists for the side effects of its initializer; the value true carries no
    // information.
    ZVQuickLookPreviewPanel::setSharedPanelFactory(
        []() -> ZVQuickLookPreviewPanel * { return ZVQuickLookPanel::sharedPreviewPanel(); });
    ZVQuickLookPreviewPanel::setMediaPlaybackFactory([] { return ZVMediaPlayback::create(); });
    return true;
}();

} // namespace

// Hands the window's questions to the page that has it, with its models.
class ZVQuickLookPanel::PageBridge : public ZVQuickLookPreviewPanelController
{
public:
    explicit PageBridge(ZVQuickLookPanel *panel) : m_panel(panel) {}

    // Null while no page has the window, so the answers below test it before each use.
    ZVQuickLookPanelController *page() const { return m_page.get(); }
    void setPage(ZVQuickLookPanelController *page) { m_page.set(page); }

    bool acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *) override
    {
        return page() && page()->acceptsPreviewPanelControl(m_panel);
    }
    void beginPreviewPanelControl(ZVQuickLookPreviewPanel *) override
    {
        if (page())
            page()->beginPreviewPanelControl(m_panel);
    }
    void endPreviewPanelControl(ZVQuickLookPreviewPanel *) override
    {
        // The page is read and then cleared before it is told, so controller() already answers
        // null while the old page handles the call.
        ZVQuickLookPanelController *old = page();
        m_page.set(nullptr);
        if (old)
            old->endPreviewPanelControl(m_panel);
    }
    qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *) override
    {
        return page() ? page()->numberOfPreviewItemsInPreviewPanel(m_panel) : 0;
    }
    ZVQuickLookPreviewItemPtr previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *, qint64 index) override
    {
        // A missing page and a page without a model at this index both end as a null item.
        ZVViewModelPtr model = page() ? page()->previewPanelPreviewItemAtIndex(m_panel, index) : ZVViewModelPtr();
        return model ? std::make_shared<ZVViewModelPreviewItem>(std::move(model)) : ZVQuickLookPreviewItemPtr();
    }
    bool previewPanelHandleEvent(ZVQuickLookPreviewPanel *, QEvent *event) override
    {
        return page() && page()->previewPanelHandleEvent(m_panel, event);
    }
    QImage previewPanelTransitionImageForPreviewItem(ZVQuickLookPreviewPanel *,
                                                     const ZVQuickLookPreviewItemPtr &item) override
    {
        const ZVViewModelPtr model = modelOf(item);
        if (!page() || !model)
            return {};
        // Needed only to satisfy the page's signature; the rectangle is dropped and just the
        // picture goes back.
        QRectF contentRect;
        return page()->previewPanelTransitionImageForPreviewItemContentRect(m_panel, model, &contentRect);
    }

private:
    ZVQuickLookPanel *m_panel;
    ZVWeakDelegate<ZVQuickLookPanelController> m_page;
};

ZVQuickLookPanel::ZVQuickLookPanel() : m_bridge(std::make_unique<PageBridge>(this)) {}

ZVQuickLookPanel::~ZVQuickLookPanel()
{
    // The page is told while the bridge still stands.
    setPreviewController(nullptr);
}

ZVQuickLookPanel *ZVQuickLookPanel::sharedPreviewPanel()
{
    (void)kRegistered;
    // The pointer clears itself when the window is destroyed, so the next call builds or adopts a
    // new one.
    static QPointer<ZVQuickLookPanel> panel;
    if (!panel) {
        // A plain window made before the application's (a plug-in's, in a
        // process without the application) gives way to it.
        if (ZVQuickLookPreviewPanel::sharedPreviewPanelExists()) {
            ZVQuickLookPreviewPanel *plain = ZVQuickLookPreviewPanel::sharedPreviewPanel();
            // A shared window that is already of this class is kept; the cast gives null for a
            // plain one, which is then deleted and replaced.
            panel = qobject_cast<ZVQuickLookPanel *>(plain);
            if (!panel)
                delete plain;
        }
        if (!panel) {
            panel = new ZVQuickLookPanel();
            ZVQuickLookPreviewPanel::adoptSharedPreviewPanel(panel);
        }
    }
    return panel.data();
}

bool ZVQuickLookPanel::sharedPreviewPanelExists()
{
    return ZVQuickLookPreviewPanel::sharedPreviewPanelExists();
}

ZVQuickLookPanelController *ZVQuickLookPanel::controller() const
{
    // While a plug-in has the window its controller is not the bridge, and the answer is null.
    return previewController() == m_bridge.get() ? m_bridge->page() : nullptr;
}

void ZVQuickLookPanel::setController(ZVQuickLookPanelController *controller)
{
    // Also covers null while a plug-in has the window: controller() is null then too, so the
    // plug-in keeps it.
    if (controller == this->controller())
        return;
    // Whoever has the window (a page through the bridge, or a plug-in) is told first.
    setPreviewController(nullptr);
    if (!controller)
        return;
    // Must come after the release above, whose end call clears the bridge's page, and before the
    // bridge is offered, because the bridge declines control when it has no page.
    m_bridge->setPage(controller);
    setPreviewController(m_bridge.get());
    // If the window did not take the bridge, the page is forgotten again.
    if (previewController() != m_bridge.get())
        m_bridge->setPage(nullptr);
}

ZVViewModelPtr ZVQuickLookPanel::currentPreviewItem() const
{
    return modelOf(currentPreviewPanelItem());
}
