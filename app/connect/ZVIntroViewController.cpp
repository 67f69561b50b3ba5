/*
 * Runs the page on which found phones appear, as a reaction to notifications: an arrival adds a
 * phone view with a bubble, a departure removes it, a blocked access or failed handshake covers
 * the page with the trust view, and the trust view's blocks bring the page back. Whether the trust
 * view has the page as its parent is the state that other methods test through
 * isShowingTrustPage(). Phone views are both listed here and children of the page, so removing one
 * has to undo both. Reachability decides whether the radar scans and whether arrivals count.
 */
#include "connect/ZVIntroViewController.h"

#include "Categories/NSAttributedString+Geometrics.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "connect/ZVIntroBubbleButton.h"
#include "connect/ZVIntroText.h"
#include "connect/ZVIntroTrustView.h"
#include "connect/ZVIntroUSBView.h"
#include "connect/ZVIntroView.h"
#include "connect/ZVIntroWifiPhoneView.h"
#include "connect/ZVIntroWifiView.h"
#include "home/TDHomeToolbarView.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/WifiFacts.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QWindow>
#include <cmath>
#include <memory>

namespace {

// This and isReachableViaWifi() are not opposites: a value that is neither keeps the radar
// scanning while the Wi-Fi view is told there is no network.
bool isNotReachable()
{
    return platform::WifiFacts::shared().reachability() == platform::WifiFacts::Reachability::NotReachable;
}

bool isReachableViaWifi()
{
    return platform::WifiFacts::shared().reachability() == platform::WifiFacts::Reachability::ViaWifi;
}

// A grey cover of the main window (the device error pages) and its
// authorization panel, by class or by the names the window gives them.
bool isGrayCover(const QObject *object)
{
    return object->inherits("ZVGrayCoverView") || object->objectName() == QStringLiteral("grayView");
}

bool isAuthInfoView(const QObject *object)
{
    return object->inherits("TDMasterAuthInfoView") || object->objectName() == QStringLiteral("authInfoView");
}

} // namespace

ZVIntroViewController::ZVIntroViewController(QObject *parent) : QObject(parent)
{
    buildPage();
}

// Observers go first, so that no notification arrives during teardown. The trust view may be a
// child of the page and is deleted before it; a guarded pointer turns null if a parent has already
// deleted the object, and deleting null does nothing. Phone views still attached go with the page.
ZVIntroViewController::~ZVIntroViewController()
{
    removeNotification();
    for (const QPointer<ZVIntroWifiPhoneView> &phone : std::as_const(m_phoneViews))
        if (phone)
            phone->popoverClean();
    m_phoneViews.clear();
    delete m_introTrustView.data();
    delete m_view.data();
    delete m_navView.data();
}

QWidget *ZVIntroViewController::view() const
{
    return m_view;
}

ZVIntroView *ZVIntroViewController::introView() const
{
    return m_view;
}

ZVIntroWifiView *ZVIntroViewController::wifiView() const
{
    return m_wifiView;
}

ZVIntroTrustView *ZVIntroViewController::introTrustView() const
{
    return m_introTrustView;
}

ZVIntroUSBView *ZVIntroViewController::usbView() const
{
    return m_usbView;
}

// Makes a new toolbar without a parent on each call, so the caller owns what it gets. The one made
// in buildPage() is kept in m_navView and deleted by the destructor.
QWidget *ZVIntroViewController::fetchNavView()
{
    auto *toolbar = new TDHomeToolbarView();
    toolbar->setToolbarTitleString(platform::L(QStringLiteral("Tandemo")));
    return toolbar;
}

void ZVIntroViewController::buildPage()
{
    m_view = new ZVIntroView();
    m_view->setObjectName(QStringLiteral("ZVIntroView"));
    m_view->resize(1035, 665);
    m_navView = fetchNavView();
    // No parent yet: it is attached when a trust page is due, and until then isShowingTrustPage()
    // is false.
    m_introTrustView = new ZVIntroTrustView();
    m_introTrustView->resize(m_view->size());
    m_introTrustView->hide();

    m_usbView = new ZVIntroUSBView(m_view);
    m_wifiView = new ZVIntroWifiView(m_view);
    // Called by hand because the resize above came before the event filter was installed.
    layoutParts();
    m_view->installEventFilter(this);

    refreshRadarState();
    addNotification();
}

// On a page of 1035 x 665 the strip takes 46 points and the Wi-Fi view the 619 above it. A
// detached trust view can be left out, since attachTrustView() sizes it.
void ZVIntroViewController::layoutParts()
{
    const int w = m_view->width();
    const int h = m_view->height();
    // Bottom-left: the strip along the bottom edge, the Wi-Fi view above it.
    m_usbView->setGeometry(platform::Geometry::flipped(QRectF(0, 0, w, ZVIntroUSBView::StripHeight), h).toRect());
    m_wifiView->setGeometry(
        platform::Geometry::flipped(QRectF(0, ZVIntroUSBView::StripHeight, w, h - ZVIntroUSBView::StripHeight), h)
            .toRect());
    if (isShowingTrustPage())
        m_introTrustView->setGeometry(m_view->rect());
}

// The base class's result is returned, so the page still handles these events itself. The offer is
// queued and runs from the event loop once the show event has been dealt with; Qt drops it if this
// object is deleted first.
bool ZVIntroViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        layoutParts();
    // Once the page is in place on the screen, so that the bubbles open over it.
    if (watched == m_view && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &ZVIntroViewController::offerAvailablePhones, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// Each device goes through the arrival handler, whose checks drop a phone that already has a view,
// so repeated shows of the page add no duplicates.
void ZVIntroViewController::offerAvailablePhones()
{
    // The page comes back when no phone is open, after a Disconnect too. A
    // phone the user disconnected is still on the network and already known
    // to the device framework, which announces it no more: without this it
    // could only come back through a new QR pairing.
    for (const ZVWifiDevicePtr &device : ZVWifiDeviceManager::sharedInstance().availableDevices())
        if (device && !device->hasLeft())
            didWifiDeviceArrivedNotification(device->basicInfoDict());
}

// Skips views that were deleted elsewhere. The result is a separate list, which lets callers loop
// over it while they change m_phoneViews.
QList<ZVIntroWifiPhoneView *> ZVIntroViewController::phoneViews() const
{
    QList<ZVIntroWifiPhoneView *> views;
    for (const QPointer<ZVIntroWifiPhoneView> &phone : m_phoneViews)
        if (phone)
            views.append(phone);
    return views;
}

QStringList ZVIntroViewController::phoneNames() const
{
    QStringList names;
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        names.append(phone->name());
    return names;
}

void ZVIntroViewController::addNotification()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("ZVDidWifiDeviceArrivedNotification"), nullptr,
                       [this](const platform::Notification &note) { didWifiDeviceArrivedNotification(note.userInfo); });
    center.addObserver(this, QStringLiteral("ZVDidWifiDeviceLeftNotification"), nullptr,
                       [this](const platform::Notification &note) { didWifiDeviceLeftNotification(note.userInfo); });
    center.addObserver(this, QStringLiteral("ZVDeviceAccessBlockedNotification"), nullptr,
                       [this](const platform::Notification &note) { deviceAccessBlockedNotification(note.userInfo); });
    center.addObserver(
        this, QStringLiteral("ZVDeviceAccessBlockedCancelNotification"), nullptr,
        [this](const platform::Notification &note) { deviceAccessBlockedCancelNotification(note.userInfo); });
    center.addObserver(
        this, QStringLiteral("ZVDeviceHandShake02FailedNotification"), nullptr,
        [this](const platform::Notification &note) { deviceHandShake02FailedNotification(note.userInfo); });
    for (const char *name :
         {"ZVWifiDeviceManagerWillSearch", "ZVWifiDeviceManagerDidStopSearch", "ZVWifiDeviceManagerDidNotSearch"})
        center.addObserver(this, QString::fromLatin1(name), nullptr, [](const platform::Notification &) {});
    center.addObserver(this, ShowAuthInfoViewNotification, nullptr,
                       [this](const platform::Notification &) { showAuthInfoView(); });
    // The lambda below compares with the last value it saw, so a signal that leaves reachability
    // as it was has no effect. The shared pointer keeps that value alive between calls.
    auto lastReachability =
        std::make_shared<platform::WifiFacts::Reachability>(platform::WifiFacts::shared().reachability());
    connect(&platform::WifiFacts::shared(), &platform::WifiFacts::factsChanged, this, [this, lastReachability] {
        const auto now = platform::WifiFacts::shared().reachability();
        if (now == *lastReachability)
            return;
        *lastReachability = now;
        networkStatusChanged();
    });
    // A plain QCoreApplication has no focus signal to follow. The window is null when the
    // application loses focus, and then nothing is refreshed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
            if (window)
                becomeKeyWindow();
        });
}

// Undoes the three kinds of link made in addNotification(): the observers, the network facts and
// the application's focus signal. The application object may already be gone when this runs, hence
// the test.
void ZVIntroViewController::removeNotification()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    disconnect(&platform::WifiFacts::shared(), nullptr, this, nullptr);
    if (QCoreApplication *app = QCoreApplication::instance())
        disconnect(app, nullptr, this, nullptr);
}

// Walks from the page up through its containers and looks at the siblings on each level. The page
// counts as covered when one of them is a grey cover that is not hidden and has an authorization
// panel as a direct child; a cover without the panel changes nothing. Without a page the answer is
// true.
bool ZVIntroViewController::introVCDisplayed() const
{
    if (!m_view)
        return true;
    // The cover lies beside the page view, or beside one of its containers.
    const QWidget *inside = m_view;
    for (QWidget *container = m_view->parentWidget(); container;
         inside = container, container = container->parentWidget()) {
        // inside is the branch that holds the page, so it is passed over on each level.
        for (QObject *sibling : container->children()) {
            if (sibling == inside || !sibling->isWidgetType() || !isGrayCover(sibling))
                continue;
            // isHidden() tells whether the cover itself is hidden; isVisible() would also be false
            // while its window is not on the screen.
            if (static_cast<QWidget *>(sibling)->isHidden())
                continue;
            for (QObject *child : sibling->children())
                if (isAuthInfoView(child))
                    return false;
        }
    }
    return true;
}

void ZVIntroViewController::hideAllPhoneViews()
{
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        phone->hide();
}

void ZVIntroViewController::unhideAllPhoneViews()
{
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        phone->show();
}

// Removes at most one view, which is enough because an arrival with a listed UUID is refused; an
// unknown UUID changes nothing. deleteLater() leaves the object alive until control is back in the
// event loop, in case the call came from one of its own signals.
void ZVIntroViewController::removePhoneViewWithDeviceUUID(const QString &deviceUUID)
{
    for (int i = 0; i < m_phoneViews.size(); ++i) {
        ZVIntroWifiPhoneView *phone = m_phoneViews.at(i);
        if (!phone || phone->uuid() != deviceUUID)
            continue;
        phone->popoverClean();
        m_phoneViews.removeAt(i);
        // Out of the page at once, so its position tag is free again.
        phone->hide();
        phone->setParent(nullptr);
        phone->deleteLater();
        return;
    }
}

void ZVIntroViewController::removeAllPhoneView()
{
    // Loops over the copy from phoneViews(). Clearing the parent takes each view out of the page's
    // children now, so its tag is free before the deferred deletion happens.
    for (ZVIntroWifiPhoneView *phone : phoneViews()) {
        phone->popoverClean();
        phone->hide();
        phone->setParent(nullptr);
        phone->deleteLater();
    }
    m_phoneViews.clear();
}

void ZVIntroViewController::resetWifiView()
{
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        phone->popoverClean();
}

// The parent alone decides, not visibility, so a trust view attached to a page that is itself
// hidden still counts as showing.
bool ZVIntroViewController::isShowingTrustPage() const
{
    return m_introTrustView && m_introTrustView->parentWidget() == m_view;
}

// Setting the parent hides a widget, so show() must follow. raise() puts the view above the Wi-Fi
// view and the phone views, which are its siblings.
void ZVIntroViewController::attachTrustView()
{
    m_introTrustView->setParent(m_view);
    m_introTrustView->setGeometry(m_view->rect());
    m_introTrustView->show();
    m_introTrustView->raise();
}

// Without a parent the view is no longer deleted with the page and is left to this controller's
// destructor. Its blocks stay stored.
void ZVIntroViewController::detachTrustView()
{
    m_introTrustView->hide();
    m_introTrustView->setParent(nullptr);
}

// Brings the radar page back without running the cancel block, so no cancel notification is
// posted. The count grows on each call, even when there is no trust page to leave.
void ZVIntroViewController::resetView()
{
    ++m_resetCount;
    if (!isShowingTrustPage())
        return;
    detachTrustView();
    m_wifiView->show();
    m_wifiView->startRadarScan();
    unhideAllPhoneViews();
}

// Without a network the radar is stopped with the number of listed phones; networkStatusChanged()
// passes 0 instead, since it has just removed them.
void ZVIntroViewController::refreshRadarState()
{
    m_wifiView->setHasNetwork(isReachableViaWifi());
    if (!isNotReachable())
        m_wifiView->startRadarScan();
    else
        m_wifiView->stopRadarScanWithDevicesCount(m_phoneViews.size());
}

void ZVIntroViewController::becomeKeyWindow()
{
    refreshRadarState();
}

// While some network is left, the phones and a trust page stay and a new scan is requested. Once
// there is none, the phone views are removed before the radar is stopped with a count of 0.
void ZVIntroViewController::networkStatusChanged()
{
    m_wifiView->setHasNetwork(isReachableViaWifi());
    m_wifiView->show();
    if (!isNotReachable()) {
        platform::NotificationCenter::defaultCenter().post(ZVIntroWifiView::StartWifiDeviceScan, this);
        m_wifiView->startRadarScan();
        return;
    }
    removeAllPhoneView();
    // Off the network: the trust page goes without its block and without a cancel request.
    if (isShowingTrustPage())
        detachTrustView();
    m_wifiView->stopRadarScanWithDevicesCount(0);
}

void ZVIntroViewController::showAuthInfoView()
{
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        phone->popoverClose();
}

// Gives one of two contents: the text of a non-fatal handshake error if the phone's device has
// one, otherwise the connect button. A phone with no known device leaves the error null and gets
// the button. The widget has no parent; the caller hands it to popoverPopNow().
QWidget *ZVIntroViewController::bubbleContentForPhone(ZVIntroWifiPhoneView *phone)
{
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("introBubbleContent"));
    content->resize(200, 48);
    platform::Error warning;
    if (const ZVWifiDevicePtr device = ZVWifiDeviceManager::sharedInstance().findDeviceByDeviceUUID(phone->uuid()))
        warning = device->handShake1NonfatalError();
    if (warning) {
        const QString text = warning.localizedDescription();
        const QFont font = NSFontTypography::zorviaControlFont();
        const ZVAttributedString measured(
            text, ZVIntroText::plainAttributes(font, NSColorTandemoTheme::TDControlTextColor(), Qt::AlignLeft));
        // Measured at 205 though the label is 210 wide, which leaves some slack for the label's
        // own line breaks. A height of 34 makes the content 240 x 74 and the label 49 high.
        const int h = int(std::ceil(NSAttributedStringGeometrics::heightForWidth(measured, 205)));
        content->resize(240, h + 40);
        auto *field = new QLabel(text, content);
        field->setObjectName(QStringLiteral("bubbleWarning"));
        field->setTextFormat(Qt::PlainText);
        field->setWordWrap(true);
        field->setFont(font);
        field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDControlTextColor());
        field->setPalette(palette);
        field->setGeometry(platform::Geometry::flipped(QRectF(15, 10, 210, h + 15), h + 40).toRect());
        return content;
    }
    auto *button = new ZVIntroBubbleButton(content);
    button->setObjectName(QStringLiteral("connectToThisPhoneButton"));
    button->setText(platform::L(QStringLiteral("Connect to This Phone")));
    button->setFont(NSFontTypography::zorviaNormalPlusFont());
    button->setImage(NSImageFinderImage::imageNamed(QStringLiteral("intro_right_arrow")));
    button->setTitleColor(NSColorTandemoTheme::TDIntroTextLightGrayColor());
    button->setGeometry(15, 10, 170, 28);
    // Fits the width to the translated title first, then adds 28 and sets the height to 42: a
    // fitted width of 150 gives a 178 x 42 button, and the content takes that size.
    button->sizeToFit();
    button->setGeometry(0, 0, button->width() + 28, 28 + 14);
    content->resize(button->size());
    QPointer<ZVIntroWifiPhoneView> target(phone);
    // The phone view is the connection's context, so a button that outlives it does nothing when
    // clicked.
    connect(button, &QAbstractButton::clicked, phone, [target, button] {
        if (target)
            target->connectPhoneAction(button);
    });
    return content;
}

// Adds a view for the phone unless a check turns it away: no network, a covered page, no UUID, a
// UUID already listed, the limit reached or no free tag. m_lock is taken by hand, so each return
// has to unlock first, and a new early exit needs the same.
void ZVIntroViewController::didWifiDeviceArrivedNotification(const QVariantMap &info)
{
    m_lock.lock();
    const QString uuid = info.value(QStringLiteral("deviceUUID")).toString();
    if (isNotReachable() || !introVCDisplayed() || uuid.isEmpty()) {
        m_lock.unlock();
        return;
    }
    for (ZVIntroWifiPhoneView *phone : phoneViews()) {
        if (phone->uuid() == uuid) {
            m_lock.unlock();
            return;
        }
    }
    if (m_phoneViews.size() >= MaxWifiPhones) {
        // A page that is in no container drops the extra phone without an alert and without
        // starting the hour below.
        if (!m_view->parentWidget()) {
            m_lock.unlock();
            return;
        }
        const QDateTime now = platform::Clock::now();
        // At most one alert an hour: after 30 minutes the quotient is 0.5 and the arrival is
        // dropped silently, after 90 it is 1.5 and the alert shows again.
        if (m_lastAlertTimeForMaxWifiPhones.isValid() &&
            m_lastAlertTimeForMaxWifiPhones.msecsTo(now) / 3600000.0 <= 1.0) {
            m_lock.unlock();
            return;
        }
        // Stored before the alert opens, so that arrivals handled while it is up find the time and
        // stay silent.
        m_lastAlertTimeForMaxWifiPhones = now;
        // The lock is given up before the alert's modal loop.
        m_lock.unlock();
        platform::AlertRequest alert;
        alert.style = QStringLiteral("informational");
        alert.title = platform::L(QStringLiteral("Alert"));
        alert.informative = platform::L(QStringLiteral("The number of connected phones can not exceed 7"));
        alert.buttons = {platform::L(QStringLiteral("OK"))};
        alert.iconName = QStringLiteral("NSApplicationIcon");
        platform::Prompter::current().runAlert(alert);
        return;
    }
    // The tag has to be set before the view is attached, as addSubview() derives the frame from
    // it. -1 means that no slot is left.
    const qint64 tag = m_view->nextPositionTag();
    if (tag < 1) {
        m_lock.unlock();
        return;
    }
    auto *phone = new ZVIntroWifiPhoneView();
    phone->setObjectName(QStringLiteral("ZVIntroWifiPhoneView"));
    phone->resize(144, 130);
    phone->setPositionTag(tag);
    phone->setName(info.value(QStringLiteral("phoneName")).toString());
    phone->setUuid(uuid);
    phone->setIsOrvelloDevice(info.value(QStringLiteral("isOrvelloDevice")).toBool());
    m_phoneViews.append(phone);
    QWidget *content = bubbleContentForPhone(phone);
    // Under a trust page the phone is listed and placed but kept out of sight;
    // unhideAllPhoneViews() shows it when that page is left.
    if (isShowingTrustPage()) {
        phone->hide();
        m_view->addSubview(phone);
        // addSubview() ends with show(), which undoes the first hide().
        phone->hide();
        phone->popoverPopNow(content, false);
        // A newly added child lies above its older siblings, so the trust view is raised again.
        m_introTrustView->raise();
    } else {
        m_view->addSubview(phone);
        phone->popoverPopNow(content, true);
    }
    m_lock.unlock();
}

// Takes away the phone's view and bubble; a UUID that is not listed has no effect, and a trust
// page stays as it is.
void ZVIntroViewController::didWifiDeviceLeftNotification(const QVariantMap &info)
{
    ZVLogger::debug(QStringLiteral("wifi device left"));
    removePhoneViewWithDeviceUUID(info.value(QStringLiteral("deviceUUID")).toString());
}

// Closes the bubbles, hides the phones and puts the waiting page over the radar. If a trust page
// is already up, its texts and cancel block are replaced.
void ZVIntroViewController::deviceAccessBlockedNotification(const QVariantMap &info)
{
    const QString uuid = info.value(QStringLiteral("deviceUUID")).toString();
    for (ZVIntroWifiPhoneView *phone : phoneViews())
        phone->popoverClose();
    hideAllPhoneViews();
    // The block is stored in the trust view beyond this call, so it holds a guarded pointer and
    // its own copy of the UUID.
    QPointer<ZVIntroViewController> self(this);
    m_introTrustView->showWaitingPageWithPhoneTitleCancel(
        info.value(QStringLiteral("phoneName")).toString(), [self, uuid] {
            if (!self)
                return;
            // The request names the phone whose handshake is to be cancelled; after it the page is
            // restored and the radar scans again.
            platform::NotificationCenter::defaultCenter().post(SendHandShakeCancelNotification, nullptr,
                                                               {{QStringLiteral("deviceUUID"), uuid}});
            self->unhideAllPhoneViews();
            self->detachTrustView();
            self->m_wifiView->show();
            self->m_wifiView->startRadarScan();
        });
    attachTrustView();
    m_wifiView->hide();
}

// Closes the bubble of the one phone with this UUID; the trust page is not touched.
void ZVIntroViewController::deviceAccessBlockedCancelNotification(const QVariantMap &info)
{
    const QString uuid = info.value(QStringLiteral("deviceUUID")).toString();
    for (ZVIntroWifiPhoneView *phone : phoneViews()) {
        if (phone->uuid() == uuid) {
            phone->popoverClose();
            return;
        }
    }
}

void ZVIntroViewController::deviceHandShake02FailedNotification(const QVariantMap &info)
{
    const QString uuid = info.value(QStringLiteral("deviceUUID")).toString();
    // An absent entry converts to a default-constructed error. When the error tests false, the
    // page gets a null pointer and shows its general text.
    const platform::Error error = info.value(QStringLiteral("error")).value<platform::Error>();
    ZVLogger::debug(QStringLiteral("handshake failed: %1").arg(error.description()));
    // The failed phone leaves the list first, so the back block later shows just the others again.
    removePhoneViewWithDeviceUUID(uuid);
    for (ZVIntroWifiPhoneView *phone : phoneViews()) {
        phone->popoverClose();
        phone->hide();
    }
    QPointer<ZVIntroViewController> self(this);
    // Unlike the cancel block, this one posts no notification; it just restores the page and
    // restarts the radar.
    m_introTrustView->showFailPageWithPhoneTitleWithErrorBack(info.value(QStringLiteral("phoneName")).toString(),
                                                              error ? &error : nullptr, [self] {
                                                                  if (!self)
                                                                      return;
                                                                  self->detachTrustView();
                                                                  self->m_wifiView->show();
                                                                  self->m_wifiView->startRadarScan();
                                                                  self->unhideAllPhoneViews();
                                                              });
    // When the waiting page is still attached, its contents have just been swapped in place and a
    // repaint is enough. Otherwise the view is attached as for a wait.
    if (isShowingTrustPage()) {
        m_introTrustView->update();
        return;
    }
    attachTrustView();
    m_wifiView->hide();
}

// The name doubles as the UUID, so a second call with the same name adds nothing. The usual
// arrival checks apply.
void ZVIntroViewController::addPhoneView(const QString &name)
{
    didWifiDeviceArrivedNotification({{QStringLiteral("deviceUUID"), name},
                                      {QStringLiteral("phoneName"), name},
                                      {QStringLiteral("isOrvelloDevice"), false}});
}

// Empty information gives an empty UUID and no phone title, so the page shows the substitute name
// from fillPhoneTitle().
void ZVIntroViewController::showTrustPage()
{
    deviceAccessBlockedNotification({});
}
