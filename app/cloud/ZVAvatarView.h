#pragma once
// The account's picture on the cloud page: the image in a 2-point grey
// rounded border (corner radius 32) that does not clip it. A press darkens
// it (black at half opacity) until the release and calls the click callback
// at once. Main thread.

#include "Views/ZVBaseView.h"

#include <QImage>
#include <functional>

class ZVAvatarView : public ZVBaseView
{
    Q_OBJECT
public:
    static constexpr qreal kBorderWidth = 2;
    static constexpr qreal kCornerRadius = 32;
    static inline const QColor kBorderColor = QColor(0xc1, 0xc1, 0xc1);

    explicit ZVAvatarView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // The name of the resource picture shown, empty for a picture from elsewhere.
    QString imageName() const { return m_imageName; }
    void setImageNamed(const QString &name);

    bool down() const { return m_down; }
    void setAvatarClickBlk(std::function<void()> block) { m_avatarClickBlk = std::move(block); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QString m_imageName;
    bool m_down = false;
    std::function<void()> m_avatarClickBlk;
};
