#pragma once
// The summary of the open phone along the bottom of the device overview page
// (199 points high): the storage line with free and total gigabytes, seven
// storage categories with icons and sizes in two rows of four columns, a
// segmented storage bar, and a battery gauge with its percentage and a Wi-Fi
// or charging sign.
//
// Sizes are KiB. A negative size means that no figure has arrived yet and
// reads "正在计算..."; SizeNotKnown marks a category the phone cannot measure,
// which reads "--" and takes no room in the bar. The bar only ever shows
// figures it was given: a category without a figure, or any category while
// the total is 0 or less, draws no segment, so the bar is empty until the
// phone has answered.
//
// updateSpace() refreshes the texts and animates the bar segments to their
// new frames in 0.75 s; resizing sets them at once. Geometry described with
// the origin at the bottom left is computed so and flipped once. Main thread.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

class ZVCustomDrawBGView;
class ZVTextField;
class QPropertyAnimation;

class TDDeviceView : public QWidget
{
    Q_OBJECT
public:
    // A category that the phone cannot measure.
    static constexpr qint64 SizeNotKnown = -2;
    static constexpr int FirstSegmentTag = 1000;
    static constexpr int SegmentCount = 6;
    static constexpr int AnimationDurationMs = 750;

    explicit TDDeviceView(QWidget *parent = nullptr);

    qint64 batteryLevel() const { return m_batteryLevel; }
    void setBatteryLevel(qint64 level) { m_batteryLevel = level; }
    qint64 totalSpace() const { return m_totalSpace; }
    void setTotalSpace(qint64 size) { m_totalSpace = size; }
    qint64 freeSpace() const { return m_freeSpace; }
    void setFreeSpace(qint64 size) { m_freeSpace = size; }
    qint64 appSize() const { return m_appSize; }
    void setAppSize(qint64 size) { m_appSize = size; }
    qint64 picVideoSize() const { return m_picVideoSize; }
    void setPicVideoSize(qint64 size) { m_picVideoSize = size; }
    qint64 audioSize() const { return m_audioSize; }
    void setAudioSize(qint64 size) { m_audioSize = size; }
    qint64 downloadSize() const { return m_downloadSize; }
    void setDownloadSize(qint64 size) { m_downloadSize = size; }
    qint64 cacheSize() const { return m_cacheSize; }
    void setCacheSize(qint64 size) { m_cacheSize = size; }
    qint64 otherSize() const { return m_otherSize; }
    void setOtherSize(qint64 size) { m_otherSize = size; }
    bool isOrvelloDevice() const { return m_isOrvelloDevice; }
    void setIsOrvelloDevice(bool orvello) { m_isOrvelloDevice = orvello; }
    bool drawWifiIcon() const { return m_drawWifiIcon; }
    void setDrawWifiIcon(bool draw) { m_drawWifiIcon = draw; }
    double leftPadding() const { return m_leftPadding; }
    double rightPadding() const { return m_rightPadding; }
    double minWidth() const { return m_minWidth; }

    ZVTextField *storageField() const { return m_storageField; }
    // The value fields of the seven categories, in display order (free first).
    QList<ZVTextField *> valueFields() const { return m_valueFields; }
    ZVTextField *freeSpaceField() const { return m_valueFields.at(0); }
    ZVTextField *appSizeField() const { return m_valueFields.at(1); }
    ZVTextField *picVideoSizeField() const { return m_valueFields.at(2); }
    ZVTextField *audioSizeField() const { return m_valueFields.at(3); }
    ZVTextField *downloadSizeField() const { return m_valueFields.at(4); }
    ZVTextField *cacheSizeField() const { return m_valueFields.at(5); }
    ZVTextField *otherSizeField() const { return m_valueFields.at(6); }
    ZVCustomDrawBGView *totalStorageBar() const { return m_totalStorageBar; }
    // The bar segment of a tag (1000 … 1005), or null.
    QWidget *segmentWithTag(int tag) const;
    // The category titles' labels, in display order.
    QList<ZVTextField *> titleFields() const { return m_titleFields; }

    void updateSpace();
    static QString revertedSizeString(qint64 size);
    QString diskSpaceAttributedString() const;

    // Bottom-left geometry within the view; segment frames within the bar.
    QRectF storageBarRect() const;
    QRectF subStorageBarRectfromXSizeRatio(double x, double ratio) const;
    // The frames the six segments take for the current figures.
    QList<QRectF> segmentFrames() const;
    QRectF batteryImgRect() const;
    QRectF batteryPercentageRect() const;
    QRectF batteryTitleRect() const;

    static QColor batteryColor();
    QString attributedBattery() const;
    static QString attributedBatterTitle();
    // The battery outline with its charge, as a shape (black on transparent).
    QImage batteryTemplateImage() const;
    // The sign drawn after the percentage: "wifisign", "batterFlash" or none.
    QString batterySignImageName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addSpaceSubviewsWithPropertyDicts(const QList<QVariantMap> &dicts);
    void addSubStorageViews();
    void layoutStorageLineAndCategories();
    void setSegmentFrames(bool animated);
    void drawBattery(QPainter &painter);
    QList<qint64> segmentSizes() const;

    qint64 m_batteryLevel = 0;
    qint64 m_totalSpace = 0;
    qint64 m_freeSpace = 0;
    qint64 m_appSize = -1;
    qint64 m_picVideoSize = -1;
    qint64 m_audioSize = -1;
    qint64 m_downloadSize = -1;
    qint64 m_cacheSize = -1;
    qint64 m_otherSize = -1;
    bool m_isOrvelloDevice = false;
    bool m_drawWifiIcon = false;
    double m_leftPadding = 29;
    double m_rightPadding = 30;
    double m_minWidth = 2;

    ZVTextField *m_storageField = nullptr;
    QWidget *m_categoryContainer = nullptr;
    QList<QWidget *> m_categoryItems;
    QList<QWidget *> m_categoryIcons;
    QList<ZVTextField *> m_titleFields;
    QList<ZVTextField *> m_valueFields;
    ZVCustomDrawBGView *m_totalStorageBar = nullptr;
    QList<ZVCustomDrawBGView *> m_segments;
    QList<QPropertyAnimation *> m_animations;
};
