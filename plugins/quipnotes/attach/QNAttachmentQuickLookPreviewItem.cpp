/*
 * Keeps the process's current preview panel and supplies a simple window when none has been set.
 * makeKeyAndOrderFront() stores the item and goes through reloadData(), which tries a picture,
 * then plain text, then falls back to title and type. Callers reach the panel through
 * QNAttachmentPreviewPanel::shared() and can call reloadData() again once the item's path has been
 * filled in.
 */
#include "attach/QNAttachmentQuickLookPreviewItem.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

QNAttachmentPreviewPanel::~QNAttachmentPreviewPanel() = default;

namespace {

// The preview the strip shows by itself: a picture, the start of a text, or
// the file's name and type. Space or Escape closes it.
class QNAttachmentPreviewWindow : public QWidget, public QNAttachmentPreviewPanel
{
public:
    QNAttachmentPreviewWindow() : QWidget(nullptr, Qt::Tool)
    {
        resize(560, 420);
        auto *layout = new QVBoxLayout(this);
        m_picture = new QLabel(this);
        m_picture->setAlignment(Qt::AlignCenter);
        m_text = new QPlainTextEdit(this);
        m_text->setReadOnly(true);
        layout->addWidget(m_picture, 1);
        layout->addWidget(m_text, 1);
    }
    bool isVisible() const override { return QWidget::isVisible(); }
    void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *item) override
    {
        m_item = item;
        reloadData();
        show();
        raise();
        activateWindow();
    }
    void reloadData() override
    {
        const QString path = m_item ? m_item->path() : QString();
        setWindowTitle(m_item ? m_item->previewItemTitle() : QString());
        // Back to the label first, since the previous item may have left the text view showing.
        m_text->hide();
        m_picture->show();
        // Without a file, as during a download, only the title is shown.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            m_picture->setText(m_item ? m_item->previewItemTitle() : QString());
            return;
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            // Fitted once to the window's present size: at 560 × 420 the box is 536 × 396, so a
            // 1000 × 1000 picture becomes 396 × 396. Smaller pictures are enlarged.
            m_picture->setPixmap(QPixmap::fromImage(
                picture.scaled(size() - QSize(24, 24), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return;
        }
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        if (type.inherits(QStringLiteral("text/plain"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                m_picture->hide();
                m_text->show();
                // Reads at most 1 MiB, so a huge text file is not loaded whole.
                m_text->setPlainText(QString::fromUtf8(file.read(1024 * 1024)));
                return;
            }
        }
        m_picture->setText(QStringLiteral("%1\n%2").arg(m_item->previewItemTitle(), type.comment()));
    }
    void orderOut() override { hide(); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape)
            hide();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Not owned; it becomes null when the item is destroyed, and reloadData() then shows an empty
    // panel.
    QPointer<QNAttachmentQuickLookPreviewItem> m_item;
    QLabel *m_picture = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

// Returns a reference so that setShared() can write through it; null means that shared() makes the
// window on its next call.
QNAttachmentPreviewPanel *&sharedPanel()
{
    static QNAttachmentPreviewPanel *panel = nullptr;
    return panel;
}

} // namespace

QNAttachmentPreviewPanel *QNAttachmentPreviewPanel::shared()
{
    if (!sharedPanel())
        sharedPanel() = new QNAttachmentPreviewWindow();
    return sharedPanel();
}

// Only the pointer is replaced. The former panel is not deleted, and the new one must live as long
// as it is set here.
void QNAttachmentPreviewPanel::setShared(QNAttachmentPreviewPanel *panel)
{
    sharedPanel() = panel;
}
