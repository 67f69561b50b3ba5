#include "content/ZVQuickLookPanel.h"

#include "content/ZVQuickLookPanelController.h"

#include "Categories/NSString+Format.h"
#include "platform/Localization.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QPointer<ZVQuickLookPanel> &sharedPanel()
{
    static QPointer<ZVQuickLookPanel> panel;
    return panel;
}

bool isMedia(const QMimeType &type)
{
    const QString name = type.name();
    return name.startsWith(QStringLiteral("audio/")) || name.startsWith(QStringLiteral("video/"));
}

} // namespace

ZVQuickLookPanel *ZVQuickLookPanel::sharedPreviewPanel()
{
    QPointer<ZVQuickLookPanel> &panel = sharedPanel();
    if (!panel)
        panel = new ZVQuickLookPanel();
    return panel.data();
}

bool ZVQuickLookPanel::sharedPreviewPanelExists()
{
    return !sharedPanel().isNull();
}

ZVQuickLookPanel::ZVQuickLookPanel(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(platform::L(QStringLiteral("Quick Look")));
    resize(640, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    // The strip at the bottom that carries a page's progress bar.
    m_contentView = new QWidget(this);
    m_contentView->setFixedHeight(12);
    layout->addWidget(m_contentView);

    m_imageLabel = new QLabel(m_stack);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_imageLabel->setMinimumSize(1, 1);
    m_stack->addWidget(m_imageLabel);

    m_textView = new QPlainTextEdit(m_stack);
    m_textView->setReadOnly(true);
    m_stack->addWidget(m_textView);

    m_detailsPage = new QWidget(m_stack);
    auto *details = new QHBoxLayout(m_detailsPage);
    m_iconLabel = new QLabel(m_detailsPage);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_detailsLabel = new QLabel(m_detailsPage);
    m_detailsLabel->setTextFormat(Qt::PlainText);
    m_detailsLabel->setWordWrap(true);
    m_detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addWidget(m_iconLabel, 1);
    details->addWidget(m_detailsLabel, 1);
    m_stack->addWidget(m_detailsPage);
}

ZVQuickLookPanel::~ZVQuickLookPanel()
{
    endControl();
}

ZVQuickLookPanelController *ZVQuickLookPanel::controller() const
{
    return m_controller.get();
}

void ZVQuickLookPanel::setController(ZVQuickLookPanelController *controller)
{
    if (controller == this->controller())
        return;
    endControl();
    if (!controller || !controller->acceptsPreviewPanelControl(this))
        return;
    m_controller.set(controller);
    controller->beginPreviewPanelControl(this);
}

void ZVQuickLookPanel::endControl()
{
    ZVQuickLookPanelController *old = controller();
    m_controller.set(nullptr);
    if (old)
        old->endPreviewPanelControl(this);
}

void ZVQuickLookPanel::reloadData()
{
    ZVQuickLookPanelController *source = controller();
    m_item = source && source->numberOfPreviewItemsInPreviewPanel(this) > 0
                 ? source->previewPanelPreviewItemAtIndex(this, 0)
                 : ZVViewModelPtr();
}

void ZVQuickLookPanel::refreshCurrentPreviewItem()
{
    if (m_player)
        m_player->stop();
    m_image = QImage();
    m_filePath.clear();
    m_textView->clear();
    if (!m_item) {
        m_kind = PreviewKind::None;
        m_detailsLabel->clear();
        m_iconLabel->clear();
        m_stack->setCurrentWidget(m_detailsPage);
        return;
    }
    setWindowTitle(m_item->displayname());

    const QUrl cached = m_item->cachedURL();
    const QString path = cached.isLocalFile() ? cached.toLocalFile() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // Not fetched yet: the placeholder's picture, else what the page
        // offers for the opening (a cached thumbnail), else the item's icon.
        m_kind = PreviewKind::Placeholder;
        QImage picture = m_item->previewPlaceholderIcon();
        if (picture.isNull())
            if (ZVQuickLookPanelController *source = controller()) {
                QRectF contentRect;
                picture = source->previewPanelTransitionImageForPreviewItemContentRect(this, m_item, &contentRect);
            }
        showPicture(picture.isNull() ? m_item->icon() : picture, m_item);
        return;
    }

    m_filePath = path;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        m_image = reader.read();
        if (!m_image.isNull()) {
            m_kind = PreviewKind::Image;
            m_stack->setCurrentWidget(m_imageLabel);
            fitImage();
            return;
        }
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            m_textView->setPlainText(QString::fromUtf8(file.read(kMaximumTextBytes)));
            m_kind = PreviewKind::Text;
            m_stack->setCurrentWidget(m_textView);
            return;
        }
    }
    if (isMedia(type)) {
        showMedia(path);
        return;
    }
    m_kind = PreviewKind::Details;
    showPicture(m_item->icon(), m_item);
}

void ZVQuickLookPanel::showPicture(const QImage &picture, const ZVViewModelPtr &item)
{
    m_iconLabel->setPixmap(QPixmap::fromImage(picture.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QStringList lines{item->displayname()};
    if (item->isDir()) {
        lines.append(platform::L(QStringLiteral("Info Kind Folder")));
    } else {
        lines.append(item->fileKind());
        lines.append(NSStringFormat::formatFromByteSpeedSize(qint64(item->filesize())));
    }
    const QString modified = item->modifiedDateLocalized();
    if (modified.size() > 1)
        lines.append(modified);
    m_detailsLabel->setText(lines.join(QLatin1Char('\n')));
    m_stack->setCurrentWidget(m_detailsPage);
}

void ZVQuickLookPanel::showMedia(const QString &path)
{
    if (!m_mediaPage) {
        m_mediaPage = new QWidget(m_stack);
        auto *layout = new QVBoxLayout(m_mediaPage);
        auto *frame = new QLabel(m_mediaPage);
        frame->setAlignment(Qt::AlignCenter);
        frame->setMinimumSize(1, 1);
        m_videoWidget = frame;
        m_playButton = new QPushButton(platform::L(QStringLiteral("Play")), m_mediaPage);
        m_playButton->setObjectName(QStringLiteral("playButton"));
        layout->addWidget(frame, 1);
        layout->addWidget(m_playButton, 0, Qt::AlignHCenter);
        m_stack->addWidget(m_mediaPage);
        connect(m_playButton, &QPushButton::clicked, this, &ZVQuickLookPanel::togglePlayback);
    }
    // The item's picture until the user plays it: the media back end is
    // started only on request.
    auto *frame = static_cast<QLabel *>(m_videoWidget);
    frame->setPixmap(
        QPixmap::fromImage(m_item->icon().scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_playButton->setText(platform::L(QStringLiteral("Play")));
    m_mediaPath = path;
    m_kind = PreviewKind::Media;
    m_stack->setCurrentWidget(m_mediaPage);
}

void ZVQuickLookPanel::togglePlayback()
{
    if (m_kind != PreviewKind::Media)
        return;
    if (!m_player) {
        m_player = ZVMediaPlayback::create();
        if (!m_player)
            return;
        auto *frame = static_cast<QLabel *>(m_videoWidget);
        m_player->frameChanged = [frame](const QImage &picture) {
            frame->setPixmap(
                QPixmap::fromImage(picture.scaled(frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        };
        m_player->playingChanged = [this](bool playing) {
            m_playButton->setText(platform::L(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
        };
    }
    m_player->setSourceFile(m_mediaPath);
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void ZVQuickLookPanel::fitImage()
{
    if (m_image.isNull())
        return;
    const QSize room = m_imageLabel->size().boundedTo(m_image.size());
    m_imageLabel->setPixmap(QPixmap::fromImage(
        m_image.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ZVQuickLookPanel::makeKeyAndOrderFront()
{
    reloadData();
    refreshCurrentPreviewItem();
    show();
    raise();
    activateWindow();
}

void ZVQuickLookPanel::orderOut()
{
    if (m_player)
        m_player->stop();
    hide();
    endControl();
}

QString ZVQuickLookPanel::previewText() const
{
    return m_kind == PreviewKind::Text ? m_textView->toPlainText() : QString();
}

QString ZVQuickLookPanel::detailsText() const
{
    return m_detailsLabel->text();
}

void ZVQuickLookPanel::keyPressEvent(QKeyEvent *event)
{
    if (ZVQuickLookPanelController *source = controller(); source && source->previewPanelHandleEvent(this, event))
        return;
    // Space and Escape close the preview, as they open and leave it in the pages.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZVQuickLookPanel::closeEvent(QCloseEvent *event)
{
    if (m_player)
        m_player->stop();
    QWidget::closeEvent(event);
    endControl();
}

void ZVQuickLookPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_kind == PreviewKind::Image)
        fitImage();
}
