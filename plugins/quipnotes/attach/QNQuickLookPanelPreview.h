#pragma once
// The attachment strip's preview in the process's one preview window
// (`ZVQuickLookPreviewPanel`), the window the application's pages use too:
// showing an attachment takes the window over (the page that had it is
// told), and closing it gives it up. Construct one for the page and make it
// the strip's panel while the page lives:
//   QNAttachmentPreviewPanel::setShared(new QNQuickLookPanelPreview(page));
// and setShared(nullptr) before the page goes. Main thread only.

#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewPanel.h"
#include "attach/QNAttachmentQuickLookPreviewItem.h"

#include <QObject>
#include <QPointer>

class QNQuickLookPanelPreview : public QObject,
                                public QNAttachmentPreviewPanel,
                                public ZVQuickLookPreviewPanelController
{
    Q_OBJECT
public:
    explicit QNQuickLookPanelPreview(QObject *parent = nullptr);
    // Gives the window up when it still has it.
    ~QNQuickLookPanelPreview() override;

    // ---- QNAttachmentPreviewPanel ----
    // Whether the window shows this preview now.
    bool isVisible() const override;
    void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *item) override;
    // Reads the item again (its file may have arrived).
    void reloadData() override;
    void orderOut() override;

    // ---- ZVQuickLookPreviewPanelController ----
    bool acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *panel) override;
    void beginPreviewPanelControl(ZVQuickLookPreviewPanel *panel) override;
    void endPreviewPanelControl(ZVQuickLookPreviewPanel *panel) override;
    qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *panel) override;
    ZVQuickLookPreviewItemPtr previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *panel, qint64 index) override;

private:
    // The shared window while this preview has it, else null.
    ZVQuickLookPreviewPanel *controlledPanel() const;

    QPointer<QNAttachmentQuickLookPreviewItem> m_item;
};
