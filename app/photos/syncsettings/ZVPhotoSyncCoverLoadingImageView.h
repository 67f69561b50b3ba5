#pragma once
// The turning image of the sync cover. It draws its image turned by the
// current angle about its centre and reports each of its layout passes
// (layoutFinish), so the cover can make sure the turning runs. The turning
// itself is an endless animation of half a turn every 0.5 s, started by
// startRotation() and left alone when it already runs; paused while hidden,
// it goes on from the same angle. Main thread only.

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class ZVPhotoSyncCoverLoadingImageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HalfTurnMilliseconds = 500;

    explicit ZVPhotoSyncCoverLoadingImageView(QWidget *parent = nullptr);
    ~ZVPhotoSyncCoverLoadingImageView() override;

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    std::function<void()> layoutFinish() const { return m_layoutFinish; }
    void setLayoutFinish(std::function<void()> block) { m_layoutFinish = std::move(block); }
    // The platform's layout pass, then layoutFinish when set.
    void layout();

    // Starts the endless turning unless it already runs (a paused turning
    // goes on from where it stopped); answers whether it was started anew.
    bool startRotation();
    // Stops the turning where it is, while nobody can see it.
    void pauseRotation();
    bool isRotating() const;
    // The angle in degrees the image is drawn at now.
    double angle() const { return m_angle; }
    // How many times the turning was started (a restart would jump).
    int rotationStarts() const { return m_rotationStarts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    std::function<void()> m_layoutFinish;
    QPointer<QVariantAnimation> m_rotation;
    double m_angle = 0;
    int m_rotationStarts = 0;
};
