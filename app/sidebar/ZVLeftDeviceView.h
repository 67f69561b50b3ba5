#pragma once
// The summary of the open phone at the bottom of the sidebar: the phone's
// picture (the maker's phones only), its name, battery level with a flash or
// Wi-Fi mark, internal and SD-card storage as "free/total GB" lines, and an
// eject button. It draws only from the plain fields the sidebar controller
// sets (writers other than the battery level and name do not redraw: the
// caller does). Pressing the eject button posts "ejectNotification" (object:
// this view); while a photo sync of the phone runs it first asks the user to
// confirm. Layout is computed in bottom-left geometry and flipped once when
// drawn. Main thread only.

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>

class ZVLeftDeviceView : public QWidget
{
    Q_OBJECT
public:
    // Posted (object: the view) when the user ejects the phone.
    static inline const QString EjectNotification = QStringLiteral("ejectNotification");

    explicit ZVLeftDeviceView(QWidget *parent = nullptr);
    ~ZVLeftDeviceView() override;

    // The text of a storage line ("%@ %.1f/%d GB" …) for KiB figures; null
    // when the total is not above the free space (no line is drawn).
    static QString storageLineText(const QString &label, qint64 totalKiB, qint64 freeKiB, bool isOrvelloDevice);
    // Points of the 16-point charge bar filled at the level.
    static int batteryChargeWidth(qint64 level);
    // The 24 x 14 battery template at the level (black on transparent).
    static QImage batteryTemplateImage(qint64 level);

    QImage deviceImage() const { return m_deviceImage; }
    void setDeviceImage(const QImage &image) { m_deviceImage = image; }
    // The resource name of the picture, empty for a downloaded one.
    QString deviceImageName() const { return m_deviceImageName; }
    void setDeviceImageName(const QString &name) { m_deviceImageName = name; }
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name);
    qint64 batteryLevel() const { return m_batteryLevel; }
    // Clamped to 0..100.
    void setBatteryLevel(qint64 level);
    qint64 totalSpace() const { return m_totalSpace; }
    void setTotalSpace(qint64 kib) { m_totalSpace = kib; }
    qint64 freeSpace() const { return m_freeSpace; }
    void setFreeSpace(qint64 kib) { m_freeSpace = kib; }
    qint64 sdcardTotalSpace() const { return m_sdcardTotalSpace; }
    void setSdcardTotalSpace(qint64 kib) { m_sdcardTotalSpace = kib; }
    qint64 sdcardFreeSpace() const { return m_sdcardFreeSpace; }
    void setSdcardFreeSpace(qint64 kib) { m_sdcardFreeSpace = kib; }
    bool hasSdCard() const { return m_hasSdCard; }
    void setHasSdCard(bool has) { m_hasSdCard = has; }
    bool isOrvelloDevice() const { return m_isOrvelloDevice; }
    void setIsOrvelloDevice(bool is) { m_isOrvelloDevice = is; }
    bool drawWifiIcon() const { return m_drawWifiIcon; }
    void setDrawWifiIcon(bool draw) { m_drawWifiIcon = draw; }
    bool drawEjectButton() const { return m_drawEjectButton; }
    void setDrawEjectButton(bool draw) { m_drawEjectButton = draw; }
    bool hoverEjectButton() const { return m_hoverEjectButton; }
    bool mouseDownEjectButton() const { return m_mouseDownEjectButton; }

    // The phone's own name for the eject question (the open client's phone).
    void setPhoneNameProvider(std::function<QString()> provider) { m_phoneNameProvider = std::move(provider); }

    // What is drawn now (texts null when not drawn; rectangles bottom-left).
    QString storageText() const;
    QString sdcardStorageText() const;
    QString batteryTitleText() const;
    QString batteryPercentageText() const;
    // "wifisign", "batterFlash" or empty.
    QString markImageName() const;
    QString ejectText() const;
    QRectF ejectRect() const;
    QRectF nameRect() const;
    QRectF batteryIconRect() const;
    QRectF storageLineOrigin() const;
    QRectF sdcardLineOrigin() const;

    // What a click on the eject button does.
    void ejectButtonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointF bottomLeft(const QPointF &topLeft) const;
    QFont storageFont() const;
    QColor textColor() const;
    QSizeF textSize(const QString &text, const QFont &font) const;
    QRectF batteryTitleRect() const;
    QRectF percentageRect() const;
    QRectF markRect() const;
    void setHover(bool hover);
    void drawText(QPainter &painter, const QRectF &bottomLeftRect, const QString &text, const QFont &font,
                  const QColor &color) const;

    QImage m_deviceImage;
    QString m_deviceImageName;
    QString m_deviceName;
    qint64 m_batteryLevel = 0;
    qint64 m_totalSpace = 0;
    qint64 m_freeSpace = 0;
    qint64 m_sdcardTotalSpace = 0;
    qint64 m_sdcardFreeSpace = 0;
    bool m_hasSdCard = false;
    bool m_isOrvelloDevice = false;
    bool m_drawWifiIcon = false;
    bool m_drawEjectButton = false;
    bool m_hoverEjectButton = false;
    bool m_mouseDownEjectButton = false;
    std::function<QString()> m_phoneNameProvider;
};
