#pragma once
// The one item the preview panel shows for the attachment strip: a title and
// the path of the file, which stays empty while the file is still being
// downloaded. The panel is reached through QNAttachmentPreviewPanel, so the
// strip does not depend on which window shows the preview.

#include <QObject>
#include <QString>
#include <QUrl>

class QNAttachmentQuickLookPreviewItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    QString previewItemTitle() const { return m_title; }
    // A file URL of the path; empty while there is no file yet.
    QUrl previewItemURL() const { return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path); }

private:
    QString m_title;
    QString m_path;
};

// The process's preview panel as the strip uses it.
class QNAttachmentPreviewPanel
{
public:
    virtual ~QNAttachmentPreviewPanel();
    virtual bool isVisible() const = 0;
    // Shows the item (and reads it again on reloadData()).
    virtual void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *item) = 0;
    virtual void reloadData() = 0;
    virtual void orderOut() = 0;

    // The panel in use: the one the page set, else a small preview window of
    // the plug-in's own, made on first use.
    static QNAttachmentPreviewPanel *shared();
    static void setShared(QNAttachmentPreviewPanel *panel);
};
