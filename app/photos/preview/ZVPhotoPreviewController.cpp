/*
 * Runs a single-photo preview: it builds the picture view with its spinner, slide buttons and
 * information panel, and passes user actions on to a delegate. Showing stores the item and puts
 * the view into a parent widget; closing clears the item, detaches the view and then tells the
 * delegate. The image arrives separately through revealImage or showBrokenImage, with
 * startLoadingAnimation and stopLoadingAnimation deciding between them whether the spinner
 * appears. Title, buttons, zoom slider and layout live in the navigation bar object, so much of
 * the state passes through null-checked calls to it. Widgets can disappear independently of the
 * controller, which is why pointers are tested before use and stored callbacks hold weak
 * references.
 */
#include "photos/preview/ZVPhotoPreviewController.h"

#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPreviewConfig.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoInfoPopverContentView.h"
#include "photos/preview/ZVPhotoPreviewBaseView.h"
#include "photos/preview/ZVPhotoPreviewNavBar.h"
#include "photos/preview/ZVPhotoPreviewSlideButton.h"
#include "photos/preview/ZVZoomSlider.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+MetaData.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVTextField.h"
#include "content/ZVPageHost.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVVisualFile.h"

#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace {

// The spinner: the "loading" picture turned half a turn each 0.5 s.
QImage loadingImage()
{
    // A picture that is not square ends up smaller than 52 in one direction because the ratio is
    // kept; the label centres it.
    QImage image = NSImageFinderImage::imageNamed(QStringLiteral("loading"));
    if (!image.isNull())
        return image.scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Drawn here when the resources lack it: an open ring.
    image = QImage(52, 52, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the ring is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 30 to 330 degrees and leaves a 60 degree gap on the right. With a pen 5 wide,
    // the ring's outer edge lies 3.5 pixels inside the image.
    painter.drawArc(QRectF(6, 6, 40, 40), 30 * 16, 300 * 16);
    return image;
}

} // namespace

// Builds the whole widget tree up front but shows nothing; the view stays parentless until
// showInSuperviewFromRectWithViewModel puts it somewhere.
ZVPhotoPreviewController::ZVPhotoPreviewController(std::shared_ptr<ZVPhotoPreviewConfig> previewConfig, QObject *parent)
    : QObject(parent), m_previewConfig(std::move(previewConfig))
{
    // The navigation bar gets this object as a raw pointer further down, so it must exist, and the
    // controller keeps it alive through the shared pointer.
    if (!m_previewConfig)
        m_previewConfig = std::make_shared<ZVPhotoPreviewConfig>();

    m_view = new ZVPhotoPreviewBaseView();
    m_view->setObjectName(QStringLiteral("ZVPhotoPreviewView"));
    m_view->setDelegate(this);
    m_view->resize(800, 600);
    // The filter lets eventFilter see the view's resizes, which is how the surrounding window is
    // discovered.
    m_view->installEventFilter(this);

    m_imageView = new ZVPhotoImageView1(m_view);
    // Leaves 62 pixels above and 20 on the other three sides: in the 800 by 600 view the picture
    // gets 760 by 518, and 62 + 518 + 20 makes 600.
    m_imageView->setGeometry(20, 62, m_view->width() - 40, m_view->height() - 82);
    m_imageView->setZoomFactor(0.25);
    m_imageView->setController(this);
    connect(m_imageView, &ZVPhotoImageView1::zoomFactorChanged, this, &ZVPhotoPreviewController::updateZoomLabel);
    // With this policy Qt emits customContextMenuRequested instead of handling the event itself.
    // The point comes in the widget's own coordinates, hence the mapping to global ones. The
    // lambda holds the menu as a raw pointer, so the menu has to live as long as the image view
    // can emit.
    m_imageView->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu *menu = getRightMenu();
    connect(m_imageView, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &point) {
        if (m_imageView)
            menu->popup(m_imageView->mapToGlobal(point));
    });
    // The callbacks stored in the image view and in the panel capture this weak pointer, so a call
    // after the controller's end does nothing.
    QPointer<ZVPhotoPreviewController> weakSelf(this);
    // Dragging the picture out asks the delegate to do the export; without a delegate the result
    // is an empty list.
    m_imageView->setPreviewImageDraggedExit([weakSelf](const QUrl &destination) -> QStringList {
        if (!weakSelf || !weakSelf->delegate())
            return {};
        return weakSelf->delegate()->photoPreviewControllerExportToDestinationUrl(destination);
    });
    m_imageView->hide();

    // The bar gets its config, root view and image view before setupNavBar. The spinner and slide
    // buttons follow later because they do not exist yet.
    m_navBar = new ZVPhotoPreviewNavBar(this, this);
    m_navBar->setConfig(m_previewConfig.get());
    m_navBar->setRootView(m_view);
    m_navBar->setImageView(m_imageView);
    m_navBar->setupNavBar(this);

    m_loadingImageView = new QLabel(m_view);
    m_loadingImageView->setObjectName(QStringLiteral("loadingImageView"));
    m_loadingImageView->setFixedSize(52, 52);
    m_loadingImageView->setAlignment(Qt::AlignCenter);
    m_loadingImageView->setPixmap(QPixmap::fromImage(loadingImage()));
    // Centres the spinner: in the 800 by 600 view it lands at 374, 274.
    m_loadingImageView->move((m_view->width() - 52) / 2, (m_view->height() - 52) / 2);
    m_loadingImageView->hide();

    m_nextButton = new ZVPhotoPreviewSlideButton(m_view);
    m_nextButton->resize(72, 52);
    m_nextButton->setArrowLeft(false);
    m_nextButton->setTarget(this);
    // The action is given by name, so renaming the method requires changing this text too; the
    // compiler will not notice a mismatch.
    m_nextButton->setAction(QByteArrayLiteral("nextAction"));
    m_nextButton->hide();
    m_prevButton = new ZVPhotoPreviewSlideButton(m_view);
    m_prevButton->resize(72, 52);
    m_prevButton->setArrowLeft(true);
    m_prevButton->setTarget(this);
    m_prevButton->setAction(QByteArrayLiteral("previousAction"));
    m_prevButton->hide();
    // Siblings created later lie on top in Qt, so without this the slide buttons would cover the
    // spinner.
    m_loadingImageView->raise();
    m_navBar->setLoadingView(m_loadingImageView);
    m_navBar->setSlideButtons(m_prevButton, m_nextButton);

    m_infoContentView = ZVPhotoInfoPopverContentView::contentView();
    // Qt::Widget embeds the panel in the view instead of making it a window of its own. While it
    // has this parent, it is destroyed together with the view.
    m_infoContentView->setParent(m_view, Qt::Widget);
    m_infoContentView->hide();
    // Clearing the flag when the popover closes lets window resizes reach the layout again, see
    // windowDidResizeNotification.
    m_infoContentView->setPopoverDidClose([weakSelf](ZVArrowPopover *) {
        if (weakSelf)
            weakSelf->m_isShowingInfoContentView = false;
    });

    // A single-shot timer that is started again while running begins its interval anew, so a quick
    // series of starts ends in one didRotateImage call.
    m_didRotateTimer.setSingleShot(true);
    m_didRotateTimer.setInterval(RotateDebounceMilliseconds);
    connect(&m_didRotateTimer, &QTimer::timeout, this, &ZVPhotoPreviewController::didRotateImage);

    // Window resizes are followed from creation to the close.
    m_observingWindowResize = true;
}

// Cuts the ties that point back at the controller first and deletes widgets afterwards, so nothing
// calls into a half-destroyed object while the views go down.
ZVPhotoPreviewController::~ZVPhotoPreviewController()
{
    // The buttons are children of the view and still exist at this point, so their target must not
    // keep pointing here.
    if (m_nextButton) {
        m_nextButton->setTarget(nullptr);
        m_nextButton->setAction({});
    }
    if (m_prevButton) {
        m_prevButton->setTarget(nullptr);
        m_prevButton->setAction({});
    }
    removeNotification();
    if (m_imageView)
        disconnect(m_imageView, nullptr, this, nullptr);
    // Deleted separately because the bar may sit in another window than the view and would then
    // not go down with it.
    if (m_navBar)
        delete m_navBar->navbarView();
    // Takes the children along: image view, spinner, slide buttons, and the panel if it is still
    // parented here.
    delete m_view;
    // After a popover closed the panel has no parent that would take it along.
    if (m_infoContentView && !m_infoContentView->parent())
        delete m_infoContentView.data();
    delete m_rightMenu;
    ZVLogger::debug(QStringLiteral("ZVPhotoPreviewController dealloc"));
}

// Asks before one photo is deleted and blocks until the answer is there. Delete is button 0 and
// Cancel is button 1, and both the escape key setting and the returned comparison rely on that
// order.
bool ZVPhotoPreviewController::confirmDeletingPreviewedPhoto()
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.buttons = {platform::L(QStringLiteral("Delete")), platform::L(QStringLiteral("Cancel"))};
    // The text is looked up with its placeholder intact and the number is put in afterwards;
    // filling it in first would make the lookup key miss.
    alert.title =
        platform::L(QStringLiteral("Delete selected %d file?")).replace(QStringLiteral("%d"), QStringLiteral("1"));
    alert.informative = platform::L(QStringLiteral("Deleted file cannot be restored!"));
    alert.extra.insert(QStringLiteral("escapeButton"), 1);
    return platform::Prompter::current().runAlert(alert).buttonIndex != 1;
}

ZVPhotoPreviewControllerDelegate *ZVPhotoPreviewController::delegate() const
{
    return m_delegate.get();
}

void ZVPhotoPreviewController::setDelegate(ZVPhotoPreviewControllerDelegate *delegate)
{
    m_delegate.set(delegate);
}

ZVPhotoDataProvider *ZVPhotoPreviewController::dataProvider() const
{
    return m_dataProvider.data();
}

// Also hands the provider to the navigation bar, so that both work on the same one.
void ZVPhotoPreviewController::setDataProvider(ZVPhotoDataProvider *provider)
{
    m_dataProvider = provider;
    if (m_navBar)
        m_navBar->setDataProvider(provider);
}

// The client of the hosting page, or null when there is no host or the host is not a ZVPageHost.
ZVDeviceClient *ZVPhotoPreviewController::currentClient() const
{
    if (auto *host = dynamic_cast<ZVPageHost *>(m_pageHost.data()))
        return host->client();
    return nullptr;
}

// Null when no item is shown or when its file is of another type, so callers have to test the
// result.
std::shared_ptr<ZVVisualFile> ZVPhotoPreviewController::visualFile() const
{
    return m_item ? std::dynamic_pointer_cast<ZVVisualFile>(m_item->zvfile()) : nullptr;
}

// Decided by the provider's class alone; a missing provider counts as not local.
bool ZVPhotoPreviewController::isLocalProvider() const
{
    return qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider.data()) != nullptr;
}

QWidget *ZVPhotoPreviewController::view() const
{
    return m_view;
}

ZVPhotoPreviewBaseView *ZVPhotoPreviewController::baseView() const
{
    return m_view;
}

ZVPhotoImageView1 *ZVPhotoPreviewController::imageView() const
{
    return m_imageView;
}

QLabel *ZVPhotoPreviewController::loadingImageView() const
{
    return m_loadingImageView;
}

ZVPhotoPreviewSlideButton *ZVPhotoPreviewController::nextButton() const
{
    return m_nextButton;
}

ZVPhotoPreviewSlideButton *ZVPhotoPreviewController::prevButton() const
{
    return m_prevButton;
}

ZVPhotoInfoPopverContentView *ZVPhotoPreviewController::infoContentView() const
{
    return m_infoContentView;
}

ZVPhotoMoveToAlbumsListViewController *ZVPhotoPreviewController::photoDstAlbumsVC() const
{
    return m_photoDstAlbumsVC;
}

QMenu *ZVPhotoPreviewController::rightMenu() const
{
    return m_rightMenu;
}

ZVPhotoPreviewNavBar *ZVPhotoPreviewController::navBar() const
{
    return m_navBar;
}

// ---------------------------------------------------------------------------
// Showing and closing
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::setProgress(double progress)
{
    if (progress != m_progress)
        m_progress = progress;
}

void ZVPhotoPreviewController::showInSuperviewFromRectWithViewModel(QWidget *superview, const QRectF &fromRect,
                                                                    const ZVViewModelPtr &item)
{
    Q_UNUSED(fromRect);
    // Set before anything else because visualFile, and with it the star state below, reads the
    // current item.
    m_item = item;
    const std::shared_ptr<ZVVisualFile> file = visualFile();
    updateStarButtonWithCurrentFavoriteStatus(file && file->starred());
    if (superview && m_view) {
        // setParent hides a widget in Qt, so show has to come after it; raise then puts the
        // preview above its new siblings.
        m_view->setParent(superview);
        m_view->setGeometry(0, 0, superview->width(), superview->height());
        m_view->show();
        m_view->raise();
    }
    updateSubview();
    layoutSubView();
    if (m_view) {
        // Without a focus policy that accepts it and the explicit request, key presses would keep
        // going to the widget that had the focus before.
        m_view->setFocusPolicy(Qt::StrongFocus);
        m_view->setFocus(Qt::OtherFocusReason);
    }
    validationButtons();
    addNotification();
}

void ZVPhotoPreviewController::closeAction(QObject *sender)
{
    Q_UNUSED(sender);
    // The popover goes first, while the view is still inside its window.
    if (m_infoContentView && m_infoContentView->infoPopover())
        m_infoContentView->infoPopover()->closePopover();
    // Cleared before the delegate is told, so during that call visualFile already returns null.
    m_item.reset();
    if (m_view) {
        m_view->hide();
        // Detaching keeps the view from being destroyed along with the parent it was shown in; the
        // controller owns it again.
        m_view->setParent(nullptr);
    }
    // The two calls after this one still use the controller, so a delegate must not delete it
    // directly from this callback; deleteLater is the way.
    if (auto *d = delegate())
        d->photoPreviewControllerClosed(this);
    validationButtons();
    removeNotification();
}

void ZVPhotoPreviewController::backButtonAction(QObject *sender)
{
    closeAction(sender);
}

void ZVPhotoPreviewController::addNotification()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // Dropping earlier registrations first keeps repeated shows from handling each notification
    // twice. The address of m_notificationOwner is the key for adding and removing.
    center.removeObserver(&m_notificationOwner);
    QPointer<ZVPhotoPreviewController> self(this);
    center.addObserver(&m_notificationOwner, ZVSyncSyncStartNotification, nullptr,
                       [self](const platform::Notification &) {
                           if (self)
                               self->validationButtons();
                       });
    center.addObserver(&m_notificationOwner, ZVSyncSyncCompleteNotification, nullptr,
                       [self](const platform::Notification &) {
                           if (self)
                               self->validationButtons();
                       });
    center.addObserver(&m_notificationOwner, ZVDeviceWillLeftNotification, nullptr,
                       [self](const platform::Notification &) {
                           // The controller may be gone by the time this runs, so the weak pointer
                           // is tested inside the dispatched function.
                           platform::Dispatch::main(
                               [self] {
                                   if (self && self->m_infoContentView && self->m_infoContentView->infoPopover())
                                       self->m_infoContentView->infoPopover()->closePopover();
                               },
                               self);
                       });
}

// Used by closing and by the destructor, and harmless when repeated. With the flag false,
// eventFilter takes up no further window.
void ZVPhotoPreviewController::removeNotification()
{
    platform::NotificationCenter::defaultCenter().removeObserver(&m_notificationOwner);
    m_observingWindowResize = false;
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
}

bool ZVPhotoPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    // A view without a parent is its own window, which the comparison below excludes. When the
    // preview has moved to another window, the filter is taken off the old one first, so one
    // window at a time is followed.
    if (watched == m_view && event->type() == QEvent::Resize) {
        // The window the preview lies in is followed for resizes once known.
        if (m_observingWindowResize && m_view->window() != m_view && m_observedWindow != m_view->window()) {
            if (m_observedWindow)
                m_observedWindow->removeEventFilter(this);
            m_observedWindow = m_view->window();
            m_observedWindow->installEventFilter(this);
        }
    } else if (watched == m_observedWindow && event->type() == QEvent::Resize) {
        windowDidResizeNotification();
    }
    // The base implementation returns false, so resizes are only observed here and still reach
    // their widgets.
    return QObject::eventFilter(watched, event);
}

void ZVPhotoPreviewController::windowDidResizeNotification()
{
    // While the panel is open or being opened, the layout stays as it is; the flag covers the
    // moments when no popover object exists yet.
    if ((m_infoContentView && m_infoContentView->infoPopover()) || m_isShowingInfoContentView)
        return;
    updateSubview();
    layoutSubView();
}

// ---------------------------------------------------------------------------
// Loading, revealing, broken image
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::startLoadingAnimation()
{
    // Shows the spinner only if loading outlasts the delay. The flag is reset now and tested again
    // after LoadingDelayMilliseconds, so a stopLoadingAnimation in between keeps the spinner from
    // flashing up for a fast load.
    QPointer<ZVPhotoPreviewController> self(this);
    platform::Dispatch::main(
        [self] {
            if (!self)
                return;
            self->m_hasFinishLoading = false;
            platform::Dispatch::after(
                LoadingDelayMilliseconds,
                [self] {
                    if (self && !self->m_hasFinishLoading)
                        self->showLoadingView();
                },
                self);
        },
        this);
}

void ZVPhotoPreviewController::showLoadingView()
{
    if (!m_loadingImageView)
        return;
    // Two starts close together can both get here; removing the older animation leaves a single
    // one driving the label.
    delete m_spin;
    m_loadingImageView->show();
    m_loadingImageView->raise();
    m_navBar->setLoadingView(m_loadingImageView);
    m_navBar->setSlideButtons(m_prevButton, m_nextButton);
    // An endless spin of half a turn each 0.5 s about the centre.
    auto *spin = new QVariantAnimation(m_loadingImageView);
    spin->setStartValue(0.0);
    spin->setEndValue(180.0);
    spin->setDuration(500);
    // Minus one makes Qt repeat without end, so the spin runs until stopLoadingAnimation deletes
    // it or the label, its parent, is destroyed.
    spin->setLoopCount(-1);
    // Each step turns this untouched picture afresh. Turning the previous result instead would
    // blur it a little more every time.
    const QImage base = loadingImage();
    QPointer<QLabel> label(m_loadingImageView);
    connect(spin, &QVariantAnimation::valueChanged, m_loadingImageView, [label, base](const QVariant &value) {
        if (!label)
            return;
        QImage turned(base.size(), QImage::Format_ARGB32_Premultiplied);
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(0.8);
        // Moves the origin to the centre, turns, then draws from minus half the size. For a 52
        // pixel picture the origin goes to 26, 26 and the drawing starts at -26, -26, so the
        // centre stays in place.
        painter.translate(base.width() / 2.0, base.height() / 2.0);
        painter.rotate(value.toDouble());
        painter.drawImage(QPointF(-base.width() / 2.0, -base.height() / 2.0), base);
        // The painter has to be finished before the image it paints on is read.
        painter.end();
        label->setPixmap(QPixmap::fromImage(turned));
    });
    spin->start();
    m_spin = spin;
}

void ZVPhotoPreviewController::stopLoadingAnimation()
{
    QPointer<ZVPhotoPreviewController> self(this);
    platform::Dispatch::main(
        [self] {
            if (!self)
                return;
            // Also reaches a start whose delay is still running: its later test finds the flag
            // true and shows nothing.
            self->m_hasFinishLoading = true;
            delete self->m_spin;
            if (self->m_loadingImageView)
                self->m_loadingImageView->hide();
        },
        this);
}

bool ZVPhotoPreviewController::isShowingLoadingView() const
{
    // isHidden reports the label's own state. isVisible would also be false whenever the preview
    // around it is not on screen.
    return m_loadingImageView && !m_loadingImageView->isHidden();
}

// Shows a loaded picture and makes everything that depends on it follow: zoom range, zoom label,
// rotate button and an open information panel. It also ends the broken state set by
// showBrokenImage.
void ZVPhotoPreviewController::revealImage(const QUrl &url)
{
    if (!m_imageView)
        return;
    m_broken = false;
    m_imageView->show();
    m_imageView->setBorderWidth(1);
    m_imageURL = url;
    const std::shared_ptr<ZVVisualFile> file = visualFile();
    // Comes before the zoom lines because they read the factor the image view has once the picture
    // is set. Without a file the picture is shown unturned.
    m_imageView->setImageWithURLAngle(url, file ? file->rotateAngle() : 0);
    if (ZVZoomSlider *slider = zoomSlider()) {
        // The factor after loading becomes the slider's lower end. If the picture comes up at 0.4,
        // the slider starts there and its label reads 40%.
        slider->setMinValue(m_imageView->zoomFactor());
        slider->setMaxValue(MaximumZoomFactor);
        slider->setCurrentValue(slider->minValue());
        updateZoomLabel(slider->minValue());
    }
    if (ZVButton *rotate = rotateButton()) {
        const std::optional<QString> type = NSImageMetaData::typeOfImageWithUrl(url.toLocalFile());
        const bool gif = type && *type == QStringLiteral("gif");
        // A gif cannot be rotated, and during a sync no picture can. The two cases differ in the
        // disable action: a gif gets an empty one, other pictures keep rotateImageAction. An
        // unknown type counts as not a gif.
        rotate->setEnabled(!isPhotoSyncing() && !gif);
        rotate->setDisableAction(gif ? QByteArray() : QByteArrayLiteral("rotateImageAction"));
    }
    // An open panel still describes the previous picture; m_imageURL is already the new one here.
    if (m_isShowingInfoContentView)
        updateInfoContent();
}

void ZVPhotoPreviewController::showBrokenImage()
{
    // Recorded even without an image view, so the state is right in any case.
    m_broken = true;
    if (!m_imageView)
        return;
    m_imageView->show();
    m_imageView->setBorderWidth(0);
    m_imageView->setImageBroken();
}

// ---------------------------------------------------------------------------
// Zoom
// ---------------------------------------------------------------------------

// The factor as a single-precision number times 100, cut to a whole number:
// a factor of 0.22 reads "22%" (in double precision it would read "21%").
void ZVPhotoPreviewController::updateZoomLabel(double factor)
{
    if (ZVTextField *label = zoomLabel())
        label->setStringValue(QStringLiteral("%1%").arg(qint64(float(factor) * 100.0f)));
}

// Steps up in two stages: below MiddleZoomFactor to that factor, otherwise to the maximum. The
// handle goes to the middle of its range for the first stage whatever the factor's value is: with
// a range of 1 to 5 it would stand at 1 + 4 / 2 = 3.
void ZVPhotoPreviewController::zoomInAction(ZVZoomSlider *)
{
    ZVZoomSlider *slider = zoomSlider();
    if (!m_imageView || !slider)
        return;
    if (m_imageView->zoomFactor() < MiddleZoomFactor) {
        slider->setCurrentValue(slider->minValue() + (slider->maxValue() - slider->minValue()) / 2);
        m_imageView->setZoomFactor(MiddleZoomFactor);
    } else {
        slider->setCurrentValue(slider->maxValue());
        m_imageView->setZoomFactor(MaximumZoomFactor);
    }
}

// The reverse of zoomInAction, with one more stage for a picture enlarged beyond the maximum,
// which first returns to it. The comparisons are strict: exactly at the maximum the next step is
// the middle, and exactly at the middle it is the fitted size.
void ZVPhotoPreviewController::zoomOutAction(ZVZoomSlider *)
{
    ZVZoomSlider *slider = zoomSlider();
    if (!m_imageView || !slider)
        return;
    const double factor = m_imageView->zoomFactor();
    if (factor > MaximumZoomFactor) {
        slider->setCurrentValue(slider->maxValue());
        m_imageView->setZoomFactor(MaximumZoomFactor);
    } else if (factor > MiddleZoomFactor) {
        slider->setCurrentValue(slider->minValue() + (slider->maxValue() - slider->minValue()) / 2);
        m_imageView->setZoomFactor(MiddleZoomFactor);
    } else {
        slider->setCurrentValue(slider->minValue());
        m_imageView->setZoomFactor(slider->minValue());
        m_imageView->zoomToFit();
    }
}

void ZVPhotoPreviewController::zoomAction(ZVZoomSlider *)
{
    ZVZoomSlider *slider = zoomSlider();
    if (!m_imageView || !slider)
        return;
    m_imageView->setZoomFactor(slider->currentValue());
    // The exact comparison is intended for the end stop: there the picture is fitted to the view,
    // while a value just above stays an ordinary factor.
    if (slider->currentValue() == slider->minValue())
        m_imageView->zoomToFit();
}

// ---------------------------------------------------------------------------
// Navigation and root-view events
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::previousAction(QObject *sender)
{
    Q_UNUSED(sender);
    // The controller does not know the neighbouring photos; choosing and showing the next item is
    // up to the delegate.
    if (auto *d = delegate())
        d->photoPreviewControllerPreviousAction(this);
}

void ZVPhotoPreviewController::nextAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (auto *d = delegate())
        d->photoPreviewControllerNextAction(this);
}

void ZVPhotoPreviewController::closeAction(ZVPhotoPreviewBaseView *view)
{
    // The cast selects the QObject overload. Without it the call would resolve to this same method
    // and recurse without end; the same holds for the other forwarding overloads.
    closeAction(static_cast<QObject *>(view));
}

void ZVPhotoPreviewController::previousAction(ZVPhotoPreviewBaseView *view)
{
    previousAction(static_cast<QObject *>(view));
}

void ZVPhotoPreviewController::nextAction(ZVPhotoPreviewBaseView *view)
{
    nextAction(static_cast<QObject *>(view));
}

void ZVPhotoPreviewController::showNextAndPreviousButton(ZVPhotoPreviewBaseView *view)
{
    Q_UNUSED(view);
    // Changes only the opacity property and leaves the hidden state alone, so a button hidden for
    // another reason does not appear.
    for (ZVPhotoPreviewSlideButton *button : {m_nextButton.data(), m_prevButton.data()})
        if (button)
            button->setProperty("opacity", 1.0);
}

void ZVPhotoPreviewController::hideNextAndPreviousButton(ZVPhotoPreviewBaseView *view)
{
    Q_UNUSED(view);
    for (ZVPhotoPreviewSlideButton *button : {m_nextButton.data(), m_prevButton.data()})
        if (button)
            button->setProperty("opacity", 0.0);
}

void ZVPhotoPreviewController::getInfoMenuAction(ZVPhotoPreviewBaseView *view)
{
    getInfoMenuAction(static_cast<QObject *>(view));
}

// ---------------------------------------------------------------------------
// Information panel
// ---------------------------------------------------------------------------

QPointF ZVPhotoPreviewController::infoButtonPoint() const
{
    // Returns the zero point when the button or the window is missing.
    ZVButton *button = infoButton();
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (!button || !window)
        return {};
    // Below the button's right end, 4 points under it, in the bottom-left
    // coordinates of the window the panel is attached to (the bar may sit
    // in another window than the picture).
    const QPoint below = button->mapToGlobal(QPoint(button->width(), button->height() + 4));
    // For a button 24 by 24 placed at 700, 10 in a window 600 high, the point is 724, 38 from the
    // top left and 724, 562 after flipping.
    return platform::Geometry::flipped(QPointF(window->mapFromGlobal(below)), window->height());
}

QRectF ZVPhotoPreviewController::infoButtonRect() const
{
    ZVButton *button = infoButton();
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (!button || !window)
        return {};
    // Goes through global coordinates for the same reason as infoButtonPoint: the button's window
    // need not be the view's window.
    const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
    return platform::Geometry::flipped(QRectF(QRect(window->mapFromGlobal(global.topLeft()), global.size())),
                                       window->height());
}

void ZVPhotoPreviewController::updateInfoContent()
{
    if (!m_infoContentView)
        return;
    // Without an item the panel gets an empty path and an invalid date along with the last image
    // URL.
    m_infoContentView->updateWithImageURLIsLocalPath(m_imageURL, isLocalProvider(), m_item ? m_item->path() : QString(),
                                                     m_item ? m_item->createdDate() : QDateTime());
}

void ZVPhotoPreviewController::attachInfoPopoverAt(const QPointF &anchor, quint64 position, const QRectF &anchorRect)
{
    if (!m_infoContentView || !m_view)
        return;
    QPointer<ZVPhotoPreviewController> self(this);
    // Installed before the content is updated, so that a call caused by the update already finds
    // this anchor. It closes the panel and attaches it again at the place captured here.
    m_infoContentView->setGecodeDidReversed([self, anchor, position, anchorRect] {
        if (!self || !self->m_infoContentView)
            return;
        self->m_infoContentView->infoPopover()->closePopover();
        // Has to follow the close, because the popover's close callback sets this flag to false.
        self->m_isShowingInfoContentView = true;
        self->m_infoContentView->attachPopoverInWindowAtPointPosition(self->m_view->window(), anchor, position, true,
                                                                      anchorRect);
    });
    updateInfoContent();
    m_infoContentView->attachPopoverInWindowAtPointPosition(m_view->window(), anchor, position, true, anchorRect);
}

void ZVPhotoPreviewController::showInfoAction(QObject *sender)
{
    Q_UNUSED(sender);
    ZVLogger::debug(QStringLiteral("showInfoAction"));
    // Does nothing while the panel is open, unlike getInfoMenuAction, which closes it and opens it
    // at another place.
    if (!m_infoContentView || m_infoContentView->infoPopover())
        return;
    // Set before attaching, so a window resize during the opening already leaves the layout alone.
    m_isShowingInfoContentView = true;
    attachInfoPopoverAt(infoButtonPoint(), ZVArrowPopoverPositionBelowLeftward, infoButtonRect());
}

void ZVPhotoPreviewController::getInfoMenuAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_infoContentView || !m_view)
        return;
    if (m_infoContentView->infoPopover())
        m_infoContentView->infoPopover()->closePopover();
    m_isShowingInfoContentView = true;
    // Anchors at half height, 16 points inside the view's right edge. For an 800 by 600 view
    // filling its window that is 784, 300, and flipping leaves 300 as it is.
    const QPointF anchor = platform::Geometry::flipped(
        QPointF(m_view->mapTo(m_view->window(), QPoint(m_view->width() - 16, m_view->height() / 2))),
        m_view->window()->height());
    ZVLogger::debug(QStringLiteral("self.view.window.firstResponder=%1")
                        .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
    attachInfoPopoverAt(anchor, ZVArrowPopoverPositionRightCentred);
}

// ---------------------------------------------------------------------------
// Navigation bar
// ---------------------------------------------------------------------------

ZVNavbarView *ZVPhotoPreviewController::navbarView() const
{
    // Like the accessors below, returns null without a navigation bar; callers such as revealImage
    // test the result before using it.
    return m_navBar ? m_navBar->navbarView() : nullptr;
}

ZVTextField *ZVPhotoPreviewController::toolbarTitle() const
{
    return m_navBar ? m_navBar->toolbarTitle() : nullptr;
}

ZVButton *ZVPhotoPreviewController::backButton() const
{
    return m_navBar ? m_navBar->backButton() : nullptr;
}

ZVButton *ZVPhotoPreviewController::infoButton() const
{
    return m_navBar ? m_navBar->infoButton() : nullptr;
}

ZVButton *ZVPhotoPreviewController::moveButton() const
{
    return m_navBar ? m_navBar->moveButton() : nullptr;
}

ZVButton *ZVPhotoPreviewController::starButton() const
{
    return m_navBar ? m_navBar->starButton() : nullptr;
}

ZVButton *ZVPhotoPreviewController::rotateButton() const
{
    return m_navBar ? m_navBar->rotateButton() : nullptr;
}

ZVZoomSlider *ZVPhotoPreviewController::zoomSlider() const
{
    return m_navBar ? m_navBar->zoomSlider() : nullptr;
}

ZVTextField *ZVPhotoPreviewController::zoomLabel() const
{
    return m_navBar ? m_navBar->zoomLabel() : nullptr;
}

ZVButton *ZVPhotoPreviewController::navBarNextButton() const
{
    return m_navBar ? m_navBar->navBarNextButton() : nullptr;
}

ZVButton *ZVPhotoPreviewController::navBarPrevButton() const
{
    return m_navBar ? m_navBar->navBarPrevButton() : nullptr;
}

void ZVPhotoPreviewController::layoutSubView()
{
    if (m_navBar)
        m_navBar->layoutSubView();
}

void ZVPhotoPreviewController::updateSubview()
{
    if (m_navBar)
        m_navBar->updateSubview();
}

// Runs on showing, after closing and when a sync starts or completes. On closing the item is
// already reset, so the bar's check has to cope with having none.
void ZVPhotoPreviewController::validationButtons()
{
    if (m_navBar)
        m_navBar->validationButtons();
}

void ZVPhotoPreviewController::setToolbarTitleString(const QString &title)
{
    // A null title becomes "no value", whereas an empty but non-null string is passed on as a
    // real, empty title.
    if (m_navBar)
        m_navBar->setToolbarTitleString(title.isNull() ? std::nullopt : std::optional<QString>(title));
}

QString ZVPhotoPreviewController::title() const
{
    return m_navBar ? m_navBar->title() : QString();
}

void ZVPhotoPreviewController::resetNavbar()
{
    if (m_navBar)
        m_navBar->resetNavbar();
}
