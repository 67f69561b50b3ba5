/*
 * Builds one preview widget tree and reuses it for each photo shown. Showing an item lays the view
 * over a container and clears the previous picture; the owner then supplies the title, the
 * progress and either an image or the broken mark. Button presses go to the delegate, with Close
 * first detaching the view. While shown, the view belongs to the container and can be deleted
 * along with it, at which point the QPointers here become null.
 */
#include "photos/ZVPhotoPreviewController.h"

#include "platform/Dispatch.h"
#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

ZVPhotoPreviewController::ZVPhotoPreviewController(QObject *parent) : QObject(parent)
{
    // Created without a parent, so this controller deletes it unless a container has done so
    // first.
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("ZVPhotoPreviewView"));
    // A plain child widget paints no background of its own; without this the container would show
    // through.
    m_view->setAutoFillBackground(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    // The labels inherit this colour, which keeps their text readable on the dark background.
    palette.setColor(QPalette::WindowText, Qt::white);
    m_view->setPalette(palette);

    auto *layout = new QVBoxLayout(m_view);
    auto *top = new QHBoxLayout();
    m_closeButton = new QPushButton(platform::L(QStringLiteral("Close")), m_view);
    m_titleLabel = new QLabel(m_view);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_deleteButton = new QPushButton(platform::L(QStringLiteral("Delete")), m_view);
    top->addWidget(m_closeButton);
    top->addWidget(m_titleLabel, 1);
    top->addWidget(m_deleteButton);
    layout->addLayout(top);
    auto *middle = new QHBoxLayout();
    m_previousButton = new QPushButton(QStringLiteral("<"), m_view);
    m_imageLabel = new QLabel(m_view);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_nextButton = new QPushButton(QStringLiteral(">"), m_view);
    middle->addWidget(m_previousButton);
    middle->addWidget(m_imageLabel, 1);
    middle->addWidget(m_nextButton);
    layout->addLayout(middle, 1);
    m_bar = new QProgressBar(m_view);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);

    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeAction(m_closeButton); });
    // The delegate is held weakly, so it is fetched at each press, and a press with no delegate
    // does nothing.
    connect(m_previousButton, &QPushButton::clicked, this, [this] {
        if (auto *d = delegate())
            d->photoPreviewControllerPreviousAction(this);
    });
    connect(m_nextButton, &QPushButton::clicked, this, [this] {
        if (auto *d = delegate())
            d->photoPreviewControllerNextAction(this);
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (auto *d = delegate())
            d->photoPreviewControllerDeleteAction(this);
    });
}

ZVPhotoPreviewController::~ZVPhotoPreviewController()
{
    // Takes the labels, bar and buttons with it. If a container has already deleted the view, the
    // pointer is null and this does nothing.
    delete m_view;
}

ZVPhotoPreviewControllerDelegate *ZVPhotoPreviewController::delegate() const
{
    return m_delegate.get();
}

void ZVPhotoPreviewController::setDelegate(ZVPhotoPreviewControllerDelegate *delegate)
{
    m_delegate.set(delegate);
}

void ZVPhotoPreviewController::setProgress(double progress)
{
    // Values outside the range are pulled in: 1.2 is stored as 1 and -0.1 as 0.
    m_progress = std::clamp(progress, 0.0, 1.0);
    // Adding 0.5 rounds to the nearest step, since the cast cuts off the fraction: 0.4567 becomes
    // 457.
    if (m_bar)
        m_bar->setValue(int(m_progress * 1000 + 0.5));
}

void ZVPhotoPreviewController::showInSuperviewFromRectWithViewModel(QWidget *superview, const QRectF &fromRect,
                                                                    const ZVViewModelPtr &item)
{
    Q_UNUSED(fromRect);
    m_item = item;
    // Drops the state of the item shown before. The title, progress and loading flag stay as they
    // are until their own calls change them.
    m_broken = false;
    m_revealed.clear();
    if (m_imageLabel)
        m_imageLabel->clear();
    // Without a container the item is still stored, but the view is not placed or shown.
    if (superview) {
        m_view->setParent(superview);
        m_view->setGeometry(superview->rect());
        // Reparenting hides the view, so it is shown again, then raised above the container's
        // other children.
        m_view->show();
        m_view->raise();
    }
}

void ZVPhotoPreviewController::startLoadingAnimation()
{
    // The controller may be gone before the queued block runs, and the QPointer then reads as
    // null. Until the block has run, isLoading gives the old value.
    QPointer<ZVPhotoPreviewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->m_loading = true;
    });
}

void ZVPhotoPreviewController::stopLoadingAnimation()
{
    QPointer<ZVPhotoPreviewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->m_loading = false;
    });
}

QString ZVPhotoPreviewController::title() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void ZVPhotoPreviewController::setTitle(const QString &title)
{
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void ZVPhotoPreviewController::showBrokenImage()
{
    m_broken = true;
    // Setting text on a QLabel replaces its pixmap, so an earlier photo does not stay behind the
    // message.
    if (m_imageLabel)
        m_imageLabel->setText(platform::L(QStringLiteral("The photo cannot be shown")));
}

void ZVPhotoPreviewController::revealImage(const QUrl &url)
{
    // Recorded before loading, so revealedImage returns the URL even when the file cannot be read.
    m_revealed = url;
    QPixmap pixmap(url.toLocalFile());
    // A URL that is not a local file gives an empty path, which also ends here.
    if (pixmap.isNull()) {
        showBrokenImage();
        return;
    }
    m_broken = false;
    // The 64 by 64 floor covers a label not yet laid out: with a label of size zero, a 4000 by
    // 2000 photo is scaled to 64 by 32.
    if (m_imageLabel)
        m_imageLabel->setPixmap(pixmap.scaled(m_imageLabel->size().expandedTo(QSize(64, 64)), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
}

void ZVPhotoPreviewController::closeAction(QObject *sender)
{
    Q_UNUSED(sender);
    // The item and the view are let go before the delegate is told, so inside its callback item()
    // is already null.
    m_item.reset();
    if (m_view) {
        m_view->hide();
        // Detaching keeps the view alive for the next showing, even if the container is deleted
        // meanwhile.
        m_view->setParent(nullptr);
    }
    if (auto *d = delegate())
        d->photoPreviewControllerClosed(this);
}
