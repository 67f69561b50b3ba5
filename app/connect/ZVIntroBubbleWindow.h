#pragma once
// A speech bubble of its own: a frameless, transparent tool window that
// shows a content view inside a rounded bubble whose arrow points down at a
// point of another window (or of the screen), and follows that window when it
// moves. The shape, gradient fill, shadow and border are painted as the
// window's background; the highlighted look (another gradient and border)
// is switched on while the bubble's button is pressed.
//
// Geometry follows the bubble's own rules in bottom-left space (y upwards):
// viewFrame() and backgroundPath() are in the window's bottom-left
// coordinates. The attach point is in the attach window's Qt coordinates
// (top-left), or in screen coordinates without a window. Main thread.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

class ZVIntroBubbleWindow : public QWidget
{
    Q_OBJECT
public:
    struct Shadow
    {
        QColor color;
        QPointF offset; // bottom-left: (0, -2) falls downwards
        qreal blurRadius = 0;
    };
    struct Gradient
    {
        QColor first; // at the top
        QColor last;
    };

    ZVIntroBubbleWindow(QWidget *view, const QPointF &point, QWidget *attachWindow = nullptr, float distance = 0);
    ~ZVIntroBubbleWindow() override;

    QWidget *view() const { return m_view; }
    QWidget *attachWindow() const { return m_attachWindow; }
    QPointF point() const { return m_point; }
    void setPoint(const QPointF &point);
    float distance() const { return m_distance; }

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    QColor highlightBorderColor() const { return m_highlightBorderColor; }
    void setHighlightBorderColor(const QColor &color) { m_highlightBorderColor = color; }
    float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(float width);
    float viewMargin() const { return m_viewMargin; }
    void setViewMargin(float margin);
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius);
    float arrowBaseWidth() const { return m_arrowBaseWidth; }
    void setArrowBaseWidth(float width);
    float arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(float height);
    // Flags are set from a number: one whose integer part is not zero turns them on.
    double hasArrow() const { return m_hasArrow ? 1 : 0; }
    void setHasArrow(double on);
    double drawsRoundCornerBesideArrow() const { return m_drawsRoundCornerBesideArrow ? 1 : 0; }
    void setDrawsRoundCornerBesideArrow(double on);
    bool highlight() const { return m_highlight; }
    void setHighlight(bool on);
    std::optional<Shadow> backgroundShadow() const { return m_backgroundShadow; }
    void setBackgroundShadow(const std::optional<Shadow> &shadow) { m_backgroundShadow = shadow; }
    Gradient backgroundGradient() const { return m_backgroundGradient; }
    void setBackgroundGradient(const Gradient &gradient) { m_backgroundGradient = gradient; }
    std::optional<Gradient> highlightBackgroundGradient() const { return m_highlightBackgroundGradient; }
    void setHighlightBackgroundGradient(const std::optional<Gradient> &gradient)
    {
        m_highlightBackgroundGradient = gradient;
    }

    // Half the arrow's base, plus the corner radius when round corners beside it are kept.
    float arrowInset() const;
    QRectF viewFrame() const { return m_viewFrame; }
    QPainterPath backgroundPath() const;
    // The bubble as painted (window size, transparent around the shape).
    QImage backgroundImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateGeometry();
    void redisplay();
    void updateBackground();
    void paintBubble(QPainter &painter) const;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_attachWindow;
    QPointF m_point;
    float m_distance = 0;
    QColor m_borderColor = Qt::black;
    QColor m_highlightBorderColor;
    float m_borderWidth = 0;
    float m_viewMargin = 2;
    float m_arrowBaseWidth = 20;
    float m_arrowHeight = 16;
    bool m_hasArrow = true;
    float m_cornerRadius = 8;
    bool m_drawsRoundCornerBesideArrow = true;
    std::optional<Shadow> m_backgroundShadow;
    Gradient m_backgroundGradient{Qt::white, Qt::white};
    std::optional<Gradient> m_highlightBackgroundGradient;
    QRectF m_viewFrame;
    bool m_resizing = false;
    bool m_highlight = false;
};
