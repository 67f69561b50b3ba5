#pragma once
// The Wi-Fi part of the connect-a-phone page, above its USB strip: ten faint
// rings and a turning scan line while the page searches; the computer's
// Wi-Fi state (icon, network name and a how-to line, or a no-network picture
// with a title and a subtitle); and a prompt with two links: the QR code of
// the companion app's download address, and QR pairing. A click on the Wi-Fi
// icon asks for a new search.
//
// Pairing: the connect link shows a popover with the code of "ADDRESS:PORT"
// (this computer's Wi-Fi address and the port of a listener on it). The
// phone that scans it connects and sends its own address; the listener
// checks it, the popover closes and "ZVWifiScanQRCode" carries the address
// (user info "address") to the device framework. A change of the Wi-Fi
// address greys the code until it is refreshed; leaving Wi-Fi closes the
// popover, and every close ends the listener. Top-left geometry. Main thread.

#include "Views/ZVHyperlinkTextField.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class ZVPopover;
class ZVQRAddressListener;
class ZVQRPopViewController;

class ZVIntroWifiView : public QWidget, public ZVHyperlinkTextFieldActionDelegate
{
    Q_OBJECT
public:
    static inline const QString StartWifiDeviceScan = QStringLiteral("StartWifiDeviceScan");
    static inline const QString WifiScanQRCode = QStringLiteral("ZVWifiScanQRCode");
    static QString downloadAddress();

    explicit ZVIntroWifiView(QWidget *parent = nullptr);
    ~ZVIntroWifiView() override;

    bool hasNetwork() const { return m_hasNetwork; }
    void setHasNetwork(bool hasNetwork);
    void startRadarScan();
    void stopRadarScanWithDevicesCount(qint64 count);
    bool isRadarScanning() const { return m_radarVisible; }
    // The scan line's turn now, in radians.
    double radarRotation() const;

    QString currentWifiName() const { return m_currentWifiName; }
    void setCurrentWifiName(const QString &name) { m_currentWifiName = name; }
    bool hasFoundDevice() const { return m_hasFoundDevice; }
    void setHasFoundDevice(bool found) { m_hasFoundDevice = found; }

    QRectF radarLayerRect() const;
    QRectF greenWifiIconRect() const;
    QRectF currentWifiNameRect();
    QRectF methodToFindZorviaRect();
    QRectF clickToSearchRect() const;
    QRectF noDevicesRect();
    ZVAttributedString noNetworkTitle() const;
    ZVAttributedString noNetworkSubTitle() const;
    ZVAttributedString currentWifiNameAttributedString();
    ZVAttributedString methodToFindeZorviaAttributeString() const;
    ZVAttributedString clickToSearchAttributedString() const;
    ZVAttributedString noDeviceAttributedString() const;
    // The prompt with its two links ("APKQRCode", "IPPortQRCode").
    static ZVAttributedString promptText();

    ZVHyperlinkTextField *promptField() const { return m_promptField; }
    bool hyperlinkTextFieldDidClickLinkWithEvent(ZVHyperlinkTextField *field, const QVariant &link,
                                                 QMouseEvent *event) override;

    // Pairing.
    ZVPopover *connectQRPopover() const { return m_connectQRPopover; }
    ZVPopover *downloadQRPopover() const { return m_downloadQRPopover; }
    ZVQRPopViewController *connectContent() const;
    ZVQRAddressListener *listener() const { return m_listener; }
    // Starts a listener on the address; answers the code text, or nothing
    // after an alert that tells the user why.
    std::optional<QString> listenToIPPort(const QString &address);
    void monitorWIFIChange();
    void wifiInfoChanged();
    void networkReachChanged();
    Q_INVOKABLE void popoverDidClose(ZVPopover *popover);
    // The prompt field's rectangles the popovers are shown against, below
    // them (min-Y), for a click at the field's point (bottom-left, whole
    // points): the connect code's sits 20 points below the click when the
    // first preferred language is Simplified Chinese, whose taller line
    // needs it, 10 otherwise.
    static QRectF connectPopoverRectAtPoint(const QPointF &fieldPoint);
    static QRectF downloadPopoverRectAtPoint(const QPointF &fieldPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool showConnectPopover(QMouseEvent *event);
    void showDownloadPopover(QMouseEvent *event);
    // The click's point in the prompt field, bottom-left, truncated to whole points.
    QPointF fieldPointOf(QMouseEvent *event) const;
    void layoutPrompt();
    QRectF textRectUnder(const ZVAttributedString &text, qreal top) const;

    ZVHyperlinkTextField *m_promptField = nullptr;
    bool m_hasNetwork = true;
    QString m_currentWifiName;
    bool m_hasFoundDevice = false;
    bool m_radarVisible = false;
    double m_radarBase = 0;
    QElapsedTimer m_radarClock;
    QTimer m_radarTimer;
    ZVPopover *m_connectQRPopover = nullptr;
    ZVPopover *m_downloadQRPopover = nullptr;
    ZVQRAddressListener *m_listener = nullptr;
};
