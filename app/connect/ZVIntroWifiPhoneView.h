#pragma once
// One phone found on the Wi-Fi network, on the connect-a-phone page: its
// picture (the maker's own phones have their own), its name under it, and
// its speech bubble, which offers "Connect to This Phone" or shows the
// phone's handshake warning. The bubble is kept while closed so a click on
// the phone reopens it; while open, a mouse press anywhere else in the
// application closes it. Its layout is measured from the bottom-left
// corner, as the radar places phones; the view converts. Main thread.

#include <QPointer>
#include <QWidget>

class QLabel;
class ZVIntroBubbleWindow;

class ZVIntroWifiPhoneView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ConnectNotification = QStringLiteral("ZVConnectToWifiDeviceNotification");

    explicit ZVIntroWifiPhoneView(QWidget *parent = nullptr);
    ~ZVIntroWifiPhoneView() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid);
    bool isOrvelloDevice() const { return m_isOrvelloDevice; }
    void setIsOrvelloDevice(bool on) { m_isOrvelloDevice = on; }
    qint64 positionTag() const { return m_positionTag; }
    void setPositionTag(qint64 tag) { m_positionTag = tag; }
    QLabel *nameField() const { return m_nameField; }

    // The picture's rectangle, bottom-left: ((width - 38) / 2, 45, 38, 67).
    QRectF phoneRect() const;

    // Builds the bubble window for the content (kept by this view) and opens it when now is true.
    void popoverPopNow(QWidget *content, bool now);
    // Closes the bubble, keeping it for reopening.
    void popoverClose();
    // Closes the bubble and drops it with its content.
    void popoverClean();
    ZVIntroBubbleWindow *popoverWindow() const;
    QWidget *popoverViewController() const { return m_popoverViewController; }
    bool isBubbleOpen() const;

    // Asks the device framework to connect the phone and closes the bubble.
    Q_INVOKABLE void connectPhoneAction(QObject *sender = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeMonitor();
    QRect phoneRectQt() const;

    QString m_name;
    QString m_uuid;
    bool m_isOrvelloDevice = false;
    qint64 m_positionTag = 0;
    QLabel *m_nameField = nullptr;
    QPointer<ZVIntroBubbleWindow> m_popoverWindow;
    QPointer<QWidget> m_popoverViewController;
    bool m_monitorInstalled = false;
    bool m_mouseDownOnPhone = false;
};
