/*
 * Puts one attachment into the shared preview window by acting as that window's controller.
 * Showing an item stores it and then installs this object as controller; from there the window
 * pulls what it needs through the count and item callbacks, and gets a fresh snapshot object for
 * each request. Reloading, hiding, the visibility test and destruction first check that this
 * object is still the controller, so a window that another controller has taken over is left
 * alone.
 */
#include "attach/QNQuickLookPanelPreview.h"

#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>

namespace {

// An attachment as the window's item, as it was when the window asked.
class QNAttachmentPanelItem : public ZVQuickLookPreviewItem
{
public:
    // Holds copies of the two strings, so a snapshot the window still keeps stays usable after the
    // attachment item is deleted.
    QNAttachmentPanelItem(QString title, QString path) : m_title(std::move(title)), m_path(std::move(path)) {}

    QString previewItemTitle() const override { return m_title; }
    QUrl previewItemURL() const override { return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path); }
    QImage previewItemIcon() const override
    {
        // Matching by extension reads the name only, so it works before the file is on disk: with
        // no path, a title such as "report.pdf" still yields the PDF type.
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(m_path.isEmpty() ? m_title : m_path, QMimeDatabase::MatchExtension);
        QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        return icon.isNull() ? QImage() : icon.pixmap(128, 128).toImage();
    }
    QStringList previewItemFacts() const override
    {
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(m_path.isEmpty() ? m_title : m_path, QMimeDatabase::MatchExtension);
        QStringList facts{type.comment()};
        // The size is added only for an existing regular file, so the list has one entry or two.
        if (const QFileInfo file(m_path); !m_path.isEmpty() && file.isFile())
            facts << QLocale().formattedDataSize(file.size());
        return facts;
    }

private:
    QString m_title;
    QString m_path;
};

} // namespace

QNQuickLookPanelPreview::QNQuickLookPanelPreview(QObject *parent) : QObject(parent) {}

QNQuickLookPanelPreview::~QNQuickLookPanelPreview()
{
    // Without this the window would be left pointing at a destroyed controller.
    if (ZVQuickLookPreviewPanel *panel = controlledPanel())
        panel->setPreviewController(nullptr);
}

ZVQuickLookPreviewPanel *QNQuickLookPanelPreview::controlledPanel() const
{
    // Asked first so that a mere query or the destructor does not request the shared window when
    // there is none.
    if (!ZVQuickLookPreviewPanel::sharedPreviewPanelExists())
        return nullptr;
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    return panel->previewController() == this ? panel : nullptr;
}

bool QNQuickLookPanelPreview::isVisible() const
{
    const ZVQuickLookPreviewPanel *panel = controlledPanel();
    return panel && panel->isVisible();
}

void QNQuickLookPanelPreview::makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *item)
{
    // Stored before the controller is set, so a window that asks for its items at once gets the
    // new one.
    m_item = item;
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    panel->setPreviewController(this);
    panel->makeKeyAndOrderFront();
}

void QNQuickLookPanelPreview::reloadData()
{
    if (ZVQuickLookPreviewPanel *panel = controlledPanel()) {
        panel->reloadData();
        panel->refreshCurrentPreviewItem();
    }
}

void QNQuickLookPanelPreview::orderOut()
{
    if (ZVQuickLookPreviewPanel *panel = controlledPanel())
        panel->orderOut();
}

bool QNQuickLookPanelPreview::acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *)
{
    return true;
}

void QNQuickLookPanelPreview::beginPreviewPanelControl(ZVQuickLookPreviewPanel *) {}

void QNQuickLookPanelPreview::endPreviewPanelControl(ZVQuickLookPreviewPanel *) {}

qint64 QNQuickLookPanelPreview::numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *)
{
    // The pointer is weak: once the item is deleted it reads as null and the count drops to 0.
    return m_item ? 1 : 0;
}

ZVQuickLookPreviewItemPtr QNQuickLookPanelPreview::previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *,
                                                                                  qint64 index)
{
    if (!m_item || index != 0)
        return nullptr;
    return std::make_shared<QNAttachmentPanelItem>(m_item->previewItemTitle(), m_item->path());
}
