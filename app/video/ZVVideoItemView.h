#pragma once
// The tile of the video page's grid: the photo tile's thumbnail, selection
// ring and download pie, with a video badge in the lower left corner of the
// thumbnail and the video's length beside it on a dark backing, and no
// panorama badge. The badge carries its own tool tip ("VideoItem"); the rest
// of the tile keeps the photo tile's tool tips.
//
// The page sets the duration text every time it hands the tile out; an
// empty duration draws the badge alone. Geometry is in the tile's own
// coordinates, origin top left. Main thread only.

#include "photos/browser/ZVPhotoItemView.h"

#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <optional>

class ZVVideoItemView : public ZVPhotoItemView
{
    Q_OBJECT
public:
    // The badge image and the side used when it is missing.
    static inline const QString VideoIconName = QStringLiteral("videoIcon");
    static constexpr qreal MissingIconSide = 30;

    explicit ZVVideoItemView(QWidget *parent = nullptr);
    ~ZVVideoItemView() override;

    // The duration text; null draws none. Read and written under a lock.
    std::optional<QString> duration() const;
    void setDuration(const std::optional<QString> &duration);

    // The badge: the icon's size (30 for a side that is not positive) at
    // 14 points right of the thumbnail's left edge and 32 above its bottom.
    QRectF videoRect() const;
    // Where the duration text starts: right of the drawn badge (1 point
    // into it) and 5 points below its top; the badge's origin when the
    // icon is missing.
    QPointF durationPoint() const;
    // Font and colour of the duration text, made on each call.
    QVariantMap durationAttribute() const;
    // The dark rounded backing under the duration text (the text's frame
    // and DurationBackingMargin each side), so the white text reads on the
    // white bands of a fitted picture too; empty without a duration.
    static constexpr qreal DurationBackingMargin = 3;
    QRectF durationBackingRect() const;
    // The tag of the badge's tool-tip area.
    qint64 videoTooltipTag() const { return m_videoTooltipTag; }
    // "VideoItem" (localized) for the badge's tag, else the photo tile's answer.
    std::optional<QString> viewStringForToolTipPointUserData(QWidget *view, qint64 tag, const QPointF &point,
                                                             void *userData) const;
    // The text the tool tip shows at a point of the tile; none outside the badge
    // and the photo tile's own areas.
    std::optional<QString> toolTipAtPoint(const QPointF &point) const;

    void drawRect(QPainter &painter) override;
    // A video tile draws no panorama badge.
    void drawPanoramaIcon(QPainter &painter) override;
    void drawVideoIcon(QPainter &painter);

protected:
    bool event(QEvent *event) override;

private:
    mutable QMutex m_durationLock;
    std::optional<QString> m_duration;
    qint64 m_videoTooltipTag = 0;
};
