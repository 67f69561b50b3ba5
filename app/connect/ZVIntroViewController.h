#pragma once
// The connect-a-phone page, the page of the main window while no phone is
// open ("SidebarTandemo"). The Wi-Fi connect view fills it above the USB
// strip; the phones found on the Wi-Fi network stand in an arc over the radar
// (seven at most, one per identifier), each with a bubble that connects it;
// while a phone waits for its user to trust this computer, or after its
// handshake failed, the trust page covers everything. The page learns of
// phones from notifications (found, left, access blocked and its cancel,
// handshake failed) and answers with notifications to the device framework
// (connect, cancel the handshake, scan). Each time the page is shown it also
// takes the phones the network holds from the Wi-Fi device manager, so that a
// phone disconnected here but still on the network shows as found again. It
// adds no phone while the main window's grey cover with its authorization
// panel lies beside it.
//
// States: radar (trust page detached), waiting, failed. Phone information
// comes in the notification's user info ("deviceUUID", "phoneName",
// "isOrvelloDevice", "error"). Not a page-base page: ejecting a phone leaves
// it cached. Main thread.

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QWidget;
class ZVIntroTrustView;
class ZVIntroUSBView;
class ZVIntroView;
class ZVIntroWifiPhoneView;
class ZVIntroWifiView;

class ZVIntroViewController : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxWifiPhones = 7;
    static inline const QString ShowAuthInfoViewNotification = QStringLiteral("ZVShowAuthInfoView");
    static inline const QString SendHandShakeCancelNotification =
        QStringLiteral("ZVSendHandShakeCancelRequestToWifiDeviceNotification");

    Q_INVOKABLE explicit ZVIntroViewController(QObject *parent = nullptr);
    ~ZVIntroViewController() override;

    QWidget *view() const;
    QWidget *toolbarView() const { return m_navView; }
    QWidget *fetchNavView();

    ZVIntroView *introView() const;
    ZVIntroWifiView *wifiView() const;
    ZVIntroTrustView *introTrustView() const;
    ZVIntroUSBView *usbView() const;
    QList<ZVIntroWifiPhoneView *> phoneViews() const;
    QDateTime lastAlertTimeForMaxWifiPhones() const { return m_lastAlertTimeForMaxWifiPhones; }

    void addNotification();
    void removeNotification();
    // Shows every phone the network holds that is not on the page yet, as
    // found (run each time the page is shown).
    void offerAvailablePhones();
    // Whether arrivals may be shown: not while a grey cover with the
    // authorization panel lies beside the page view.
    bool introVCDisplayed() const;
    void hideAllPhoneViews();
    void unhideAllPhoneViews();
    void removePhoneViewWithDeviceUUID(const QString &deviceUUID);
    void removeAllPhoneView();
    void resetWifiView();
    // Back from a trust page to the radar; nothing when none is shown.
    void resetView();

    // Handlers of the notifications (user info as the notification carries it).
    void didWifiDeviceArrivedNotification(const QVariantMap &info);
    void didWifiDeviceLeftNotification(const QVariantMap &info);
    void deviceAccessBlockedNotification(const QVariantMap &info);
    void deviceAccessBlockedCancelNotification(const QVariantMap &info);
    void deviceHandShake02FailedNotification(const QVariantMap &info);
    void networkStatusChanged();
    void showAuthInfoView();
    void becomeKeyWindow();

    bool isShowingTrustPage() const;
    // The names of the phones on the page, in arrival order.
    QStringList phoneNames() const;
    // How often resetView() has run (the main window's clean-up after an open).
    int resetCount() const { return m_resetCount; }
    // A phone found without a device behind it (as an arrival with the name
    // as its identifier), and the waiting page for no phone in particular.
    void addPhoneView(const QString &name);
    void showTrustPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage();
    void layoutParts();
    void refreshRadarState();
    void attachTrustView();
    void detachTrustView();
    QWidget *bubbleContentForPhone(ZVIntroWifiPhoneView *phone);

    QPointer<ZVIntroView> m_view;
    QPointer<QWidget> m_navView;
    QPointer<ZVIntroWifiView> m_wifiView;
    QPointer<ZVIntroTrustView> m_introTrustView;
    QPointer<ZVIntroUSBView> m_usbView;
    QList<QPointer<ZVIntroWifiPhoneView>> m_phoneViews;
    QDateTime m_lastAlertTimeForMaxWifiPhones;
    QMutex m_lock;
    int m_resetCount = 0;
};
