/*
 * Runs the preview window from taking control to letting it go. A controller is set first;
 * makeKeyAndOrderFront then fetches its item, picks a page for it and shows the window. Picking
 * goes by the file's content: picture, then text, then media, with icon and facts as the last
 * resort, and m_kind records the choice for the getters, the play button and resizing. The player
 * is made at the first press of Play and kept for later files. Hiding, closing and destroying the
 * window each end the controller's control.
 */
#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewPanel.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVWindowPlacement.h"
#include "platform/Localization.h"

#include <QApplication>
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

// The QPointer turns null by itself when the window is destroyed, which is how sharedPreviewPanel
// knows to make another.
QPointer<ZVQuickLookPreviewPanel> &sharedPanel()
{
    static QPointer<ZVQuickLookPreviewPanel> panel;
    return panel;
}

std::function<ZVQuickLookPreviewPanel *()> &panelFactory()
{
    static std::function<ZVQuickLookPreviewPanel *()> factory;
    return factory;
}

std::function<std::unique_ptr<ZVMediaPlayback>()> &playbackFactory()
{
    static std::function<std::unique_ptr<ZVMediaPlayback>()> factory;
    return factory;
}

// Goes by the first part of the MIME name, so "audio/mpeg" and "video/mp4" count as media.
bool isMedia(const QMimeType &type)
{
    const QString name = type.name();
    return name.startsWith(QStringLiteral("audio/")) || name.startsWith(QStringLiteral("video/"));
}

} // namespace

ZVQuickLookPreviewPanel *ZVQuickLookPreviewPanel::sharedPreviewPanel()
{
    QPointer<ZVQuickLookPreviewPanel> &panel = sharedPanel();
    if (!panel)
        panel = panelFactory() ? panelFactory()() : new ZVQuickLookPreviewPanel();
    return panel.data();
}

bool ZVQuickLookPreviewPanel::sharedPreviewPanelExists()
{
    return !sharedPanel().isNull();
}

void ZVQuickLookPreviewPanel::setSharedPanelFactory(std::function<ZVQuickLookPreviewPanel *()> factory)
{
    panelFactory() = std::move(factory);
}

// Only the pointer is replaced; a window that was shared before is neither closed nor deleted
// here.
void ZVQuickLookPreviewPanel::adoptSharedPreviewPanel(ZVQuickLookPreviewPanel *panel)
{
    sharedPanel() = panel;
}

void ZVQuickLookPreviewPanel::setMediaPlaybackFactory(std::function<std::unique_ptr<ZVMediaPlayback>()> factory)
{
    playbackFactory() = std::move(factory);
}

ZVQuickLookPreviewPanel::ZVQuickLookPreviewPanel(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Closing must only hide the window, since the same one is shown again later.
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
    // Without this the label's pixmap would set its smallest size, and the window could not be
    // made smaller than the picture.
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

ZVQuickLookPreviewPanel::~ZVQuickLookPreviewPanel()
{
    // By now a subclass's part of the window is already gone, so the controller is told by a plain
    // ZVQuickLookPreviewPanel.
    endControl();
}

// The old controller is let go before the new one is asked, so a refusal leaves the window with no
// controller. Setting the current controller again does nothing, and it is not told a second time.
void ZVQuickLookPreviewPanel::setPreviewController(ZVQuickLookPreviewPanelController *controller)
{
    if (controller == previewController())
        return;
    endControl();
    if (!controller || !controller->acceptsPreviewPanelControl(this))
        return;
    // Stored before the call, so previewController() already answers the new controller while it
    // begins.
    m_controller.set(controller);
    controller->beginPreviewPanelControl(this);
}

void ZVQuickLookPreviewPanel::endControl()
{
    ZVQuickLookPreviewPanelController *old = previewController();
    // Cleared before the old controller is told: if it calls back into setPreviewController or
    // orderOut, no controller is found and it is not told twice.
    m_controller.set(nullptr);
    if (old)
        old->endPreviewPanelControl(this);
}

// Only the item at index 0 is used. This changes m_item alone; the window shows the new item once
// refreshCurrentPreviewItem runs.
void ZVQuickLookPreviewPanel::reloadData()
{
    ZVQuickLookPreviewPanelController *source = previewController();
    m_item = source && source->numberOfPreviewItemsInPreviewPanel(this) > 0
                 ? source->previewPanelPreviewItemAtIndex(this, 0)
                 : ZVQuickLookPreviewItemPtr();
}

void ZVQuickLookPreviewPanel::refreshCurrentPreviewItem()
{
    // The player outlives the item it played, so it has to be silenced before another is shown.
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
    setWindowTitle(m_item->previewItemTitle());

    const QUrl cached = m_item->previewItemURL();
    const QString path = cached.isLocalFile() ? cached.toLocalFile() : QString();
    // A folder or a path that no longer exists is treated like an item without a file.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // Not fetched yet: the placeholder's picture, else what the page
        // offers for the opening (a cached thumbnail), else the item's icon.
        m_kind = PreviewKind::Placeholder;
        QImage picture = m_item->previewItemPlaceholderImage();
        if (picture.isNull())
            if (ZVQuickLookPreviewPanelController *source = previewController())
                picture = source->previewPanelTransitionImageForPreviewItem(this, m_item);
        showPicture(picture.isNull() ? m_item->previewItemIcon() : picture);
        return;
    }

    m_filePath = path;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The picture test comes before the text test because some types are both: an SVG file
    // inherits from plain text, yet is shown as a picture if Qt can read it. A picture that fails
    // to decode leaves m_image null and goes on to the tests below.
    if (reader.canRead()) {
        m_image = reader.read();
        if (!m_image.isNull()) {
            m_kind = PreviewKind::Image;
            m_stack->setCurrentWidget(m_imageLabel);
            fitImage();
            return;
        }
    }
    // The type test also takes in types derived from plain text, such as source code. A file that
    // cannot be opened falls through to the steps below.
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
    showPicture(m_item->previewItemIcon());
}

// Fills the details page, but leaves m_kind to the caller, as placeholders and unknown files both
// come here. The picture is scaled to fit 256 by 256, up as well as down: 512 by 256 becomes 256
// by 128.
void ZVQuickLookPreviewPanel::showPicture(const QImage &picture)
{
    m_iconLabel->setPixmap(QPixmap::fromImage(picture.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QStringList lines{m_item->previewItemTitle()};
    lines.append(m_item->previewItemFacts());
    m_detailsLabel->setText(lines.join(QLatin1Char('\n')));
    m_stack->setCurrentWidget(m_detailsPage);
}

// Builds the page for the first sound or video and uses it again for later ones; only the part
// below the block runs for each showing.
void ZVQuickLookPreviewPanel::showMedia(const QString &path)
{
    if (!m_mediaPage) {
        m_mediaPage = new QWidget(m_stack);
        auto *layout = new QVBoxLayout(m_mediaPage);
        auto *frame = new QLabel(m_mediaPage);
        frame->setObjectName(QStringLiteral("videoFrame"));
        frame->setAlignment(Qt::AlignCenter);
        frame->setMinimumSize(1, 1);
        m_videoWidget = frame;
        m_playButton = new QPushButton(platform::L(QStringLiteral("Play")), m_mediaPage);
        m_playButton->setObjectName(QStringLiteral("playButton"));
        m_mediaMessage = new QLabel(m_mediaPage);
        m_mediaMessage->setObjectName(QStringLiteral("mediaMessage"));
        m_mediaMessage->setTextFormat(Qt::PlainText);
        m_mediaMessage->setWordWrap(true);
        m_mediaMessage->setAlignment(Qt::AlignCenter);
        m_mediaMessage->hide();
        layout->addWidget(frame, 1);
        layout->addWidget(m_mediaMessage);
        layout->addWidget(m_playButton, 0, Qt::AlignHCenter);
        m_stack->addWidget(m_mediaPage);
        connect(m_playButton, &QPushButton::clicked, this, &ZVQuickLookPreviewPanel::togglePlayback);
    }
    // The item's picture until the user plays it: the media back end is
    // started only on request.
    auto *frame = static_cast<QLabel *>(m_videoWidget);
    frame->setPixmap(
        QPixmap::fromImage(m_item->previewItemIcon().scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_playButton->setText(platform::L(QStringLiteral("Play")));
    showMediaMessage(QString());
    // A retry still waiting in the event queue carries the old number and is dropped.
    ++m_mediaShowing;
    m_mediaPictureShown = false;
    m_mediaRetried = false;
    m_mediaPath = path;
    m_kind = PreviewKind::Media;
    m_stack->setCurrentWidget(m_mediaPage);
}

// Makes the player at the first press and connects its callbacks once. If none can be made,
// m_player stays null and the next press tries again.
void ZVQuickLookPreviewPanel::togglePlayback()
{
    if (m_kind != PreviewKind::Media)
        return;
    if (!m_player) {
        if (playbackFactory())
            m_player = playbackFactory()();
        if (!m_player) {
            // Pressing Play and seeing nothing happen tells the user nothing.
            showMediaMessage(platform::L(QStringLiteral("MediaPlaybackUnavailable")));
            return;
        }
        auto *frame = static_cast<QLabel *>(m_videoWidget);
        // The bare pointers are good for the player's whole life: as a member it is destroyed
        // before QWidget's destructor deletes the child widgets.
        m_player->frameChanged = [this, frame](const QImage &picture) {
            m_mediaPictureShown = true;
            frame->setPixmap(
                QPixmap::fromImage(picture.scaled(frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        };
        m_player->playingChanged = [this](bool playing) {
            m_playButton->setText(platform::L(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
        };
        m_player->failed = [this](const QString &reason) {
            m_playButton->setText(platform::L(QStringLiteral("Play")));
            // GStreamer's video output can fail the first start of a video
            // ("Internal data stream error") that plays when started again:
            // a failure before the first picture is tried once more before
            // the user is told.
            if (!m_mediaPictureShown && !m_mediaRetried) {
                // Set until the next showMedia, so one showing gets one automatic retry: a second
                // failure, or one after a picture has appeared, is reported to the user.
                m_mediaRetried = true;
                retryMedia();
                return;
            }
            showMediaMessage(reason);
        };
    }
    showMediaMessage(QString());
    m_player->setSourceFile(m_mediaPath);
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void ZVQuickLookPreviewPanel::retryMedia()
{
    // Not from within the player's own report of the failure.
    const int showing = m_mediaShowing;
    // The queued call runs once control is back in the event loop, and Qt drops it if the window
    // is destroyed first. With showing 3 captured, opening another video makes the count 4 and the
    // retry returns at once.
    QMetaObject::invokeMethod(
        this,
        [this, showing] {
            // The user has moved on, or played it again himself.
            if (showing != m_mediaShowing || m_kind != PreviewKind::Media || !m_player || m_player->isPlaying())
                return;
            ZVLogger::information(QStringLiteral("playing %1 once more after a failed start").arg(m_mediaPath));
            m_player->setSourceFile(m_mediaPath);
            m_player->play();
        },
        Qt::QueuedConnection);
}

void ZVQuickLookPreviewPanel::showMediaMessage(const QString &message)
{
    if (!m_mediaMessage)
        return;
    m_mediaMessage->setText(message);
    m_mediaMessage->setVisible(!message.isEmpty());
}

// The label keeps its text after another kind of item is shown, hence the check of m_kind.
QString ZVQuickLookPreviewPanel::mediaMessage() const
{
    return m_kind == PreviewKind::Media && m_mediaMessage ? m_mediaMessage->text() : QString();
}

void ZVQuickLookPreviewPanel::fitImage()
{
    if (m_image.isNull())
        return;
    // Bounding by the picture's own size keeps small pictures from being enlarged. In a label of
    // 600 by 400, a picture of 1200 by 600 becomes 600 by 300, while one of 100 by 50 stays as it
    // is.
    const QSize room = m_imageLabel->size().boundedTo(m_image.size());
    m_imageLabel->setPixmap(QPixmap::fromImage(
        m_image.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ZVQuickLookPreviewPanel::makeKeyAndOrderFront()
{
    reloadData();
    refreshCurrentPreviewItem();
    if (!isVisible()) {
        // The first showing comes up over the window that asked for it; later
        // ones where the user left it, but always on screen.
        QWidget *owner = QApplication::activeWindow();
        if (!testAttribute(Qt::WA_Moved))
            ZVWindowPlacement::placeOver(this, owner == this ? nullptr : owner);
        else
            ZVWindowPlacement::keepOnScreen(this);
    }
    show();
    raise();
    activateWindow();
}

// Hides without close(), so closeEvent does not run and the player is stopped here as well.
void ZVQuickLookPreviewPanel::orderOut()
{
    if (m_player)
        m_player->stop();
    hide();
    endControl();
}

QString ZVQuickLookPreviewPanel::previewText() const
{
    return m_kind == PreviewKind::Text ? m_textView->toPlainText() : QString();
}

QString ZVQuickLookPreviewPanel::detailsText() const
{
    return m_detailsLabel->text();
}

void ZVQuickLookPreviewPanel::keyPressEvent(QKeyEvent *event)
{
    // The controller sees each key first and can keep Space or Escape from closing the window.
    if (ZVQuickLookPreviewPanelController *source = previewController();
        source && source->previewPanelHandleEvent(this, event))
        return;
    // Space and Escape close the preview, as they open and leave it in the pages.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZVQuickLookPreviewPanel::closeEvent(QCloseEvent *event)
{
    if (m_player)
        m_player->stop();
    QWidget::closeEvent(event);
    endControl();
}

void ZVQuickLookPreviewPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Scales from the full m_image again, so repeated resizing does not blur the picture.
    if (m_kind == PreviewKind::Image)
        fitImage();
}
