#pragma once
// The volume control of the player bar's popover: a rounded bar from 0 at
// its left end to 100 at its right end between a quiet and a loud speaker.
// A press on the bar sets the volume there; a drag that began anywhere in
// the view follows the mouse, held within 0 and 100. The delegate hears of
// every change the user makes. Main thread.

#include <QImage>
#include <QWidget>

class ZVVolumeViewDelegate
{
public:
    virtual ~ZVVolumeViewDelegate() = default;
    virtual void volumeViewValueChanged(double volume) = 0;
};

class ZVVolumeView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVVolumeView(const QRectF &frame, QWidget *parent = nullptr);

    double volume() const { return m_volume; }
    // Redraws only when the value changes.
    void setVolume(double volume);
    ZVVolumeViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZVVolumeViewDelegate *delegate) { m_delegate = delegate; }

    // The bar in bottom-left coordinates: (20, 4, trunc(w - 40), 8).
    QRectF barRect() const;
    // The volume for a point of the view (bottom-left x), held within the bar.
    double volumeAtX(double x) const;
    // Press, drag and release at a point in bottom-left coordinates.
    void pressAt(const QPointF &point);
    void dragTo(const QPointF &point);
    void release();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changeByUser(double volume);
    QPointF bottomLeft(const QPointF &topLeft) const;

    double m_volume = 0;
    ZVVolumeViewDelegate *m_delegate = nullptr;
    bool m_mouseDown = false;
    QImage m_barImage;
};
