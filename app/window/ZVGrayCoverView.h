#pragma once
// The cover the main window lays over its right pane while it waits for a
// phone's information, and behind the device error panel. It hides what
// lies beneath behind an opaque white fill and swallows the mouse (press,
// release, drag, move, wheel), so the page under it cannot be used. On
// request it shows a spinner turning clockwise a quarter turn every 0.2 s
// with the title "LoadingPleaseWait", both centred, the spinner just above
// the middle and the title just below it, also after a resize.
//
// A view laid on the cover (the error panel) is sized with it.
//
// It also offers a picture of what lies under it and two blurs of an image;
// its own drawing uses none of them. Geometry is described with the origin
// at the bottom left (as the rest of the guidance views) and converted at
// the widget boundary. Main thread.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class ZVGrayCoverView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SpinnerSide = 52;
    static constexpr int QuarterTurnMilliseconds = 200;
    static constexpr double DefaultBlurRadius = 40;

    // The turning picture: draws its image turned by the current angle about
    // its centre (degrees, clockwise on screen).
    class SpinnerView : public QWidget
    {
    public:
        explicit SpinnerView(QWidget *parent = nullptr);
        void setImage(const QImage &image);
        QImage image() const { return m_image; }
        double angle() const { return m_angle; }
        void setAngle(double angle);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QImage m_image;
        double m_angle = 0;
    };

    explicit ZVGrayCoverView(QWidget *parent = nullptr);
    ~ZVGrayCoverView() override;

    // Shows the spinner and the title and (re)starts the one spin.
    void startLoading();
    // Stops the spin and hides both.
    void stopLoading();
    bool isLoading() const;

    SpinnerView *loadingView() const { return m_loadingView; }
    QLabel *titleField() const { return m_titleField; }
    // The running spin, or null: one at most, replaced by each startLoading.
    QVariantAnimation *rotateAnimation() const { return m_rotateAnimation; }

    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius) { m_blurRadius = radius; }

    // The cover reports itself as not opaque although it fills its bounds.
    static bool isOpaque() { return false; }
    static bool acceptsFirstMouse() { return true; }

    // Where the spinner and the title go for the bounds (bottom-left terms).
    static QRectF spinnerRectForBounds(const QRectF &bounds);
    static QRectF titleRectForBoundsTitleWidth(const QRectF &bounds, qreal titleWidth);

    // What lies under the cover, as big as the cover (white where nothing
    // is); null without a parent.
    QImage prepareUnderlyingSnapshot();

    // Box blur: a k x k box (k the radius' integer part, made odd), edges
    // extended, applied iteration times; a tint with alpha above 0 is then
    // added at alpha 0.25 (plus-lighter). An empty image comes back as it is.
    static QImage blurimageWithRadiusWithIterationTintColor(const QImage &image, double radius, qint32 iteration,
                                                            const std::optional<QColor> &tintColor);
    // Gaussian blur of standard deviation radius / 6, applied iteration
    // times (none for 0 or less); the tint is not used.
    static QImage blurimage1WithRadiusWithIterationTintColor(const QImage &image, double radius, qint32 iteration,
                                                             const std::optional<QColor> &tintColor);
    // The box side the box blur uses for a radius.
    static int boxKernelSideForRadius(double radius);
    // The Gaussian blur's standard deviation for a radius.
    static double gaussianInputRadiusForRadius(double radius) { return radius / 60.0 * 10.0; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeSubviews();

    QPointer<SpinnerView> m_loadingView;
    QPointer<QLabel> m_titleField;
    QPointer<QVariantAnimation> m_rotateAnimation;
    double m_blurRadius = DefaultBlurRadius;
};
