/*
 * Paints an opaque white cover that swallows mouse input and can show a turning picture with a
 * title. Starting the load creates an endless animation whose values turn the spinner; stopping
 * deletes it, and the guarded pointer to it then tells whether loading is under way. Layout is
 * computed from the bottom left and flipped when the children are placed, on construction and on
 * each resize. Apart from that, the class can grab what lies beneath it and blur images, with a
 * box or a Gaussian filter run as a row pass and a column pass over two pixel buffers.
 */
#include "window/ZVGrayCoverView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <vector>

namespace {

// One pass of a box (or any normalised) filter along rows or columns over
// premultiplied ARGB pixels, edges extended: out[i] = sum of weights[j] *
// in[clamp(i + j - r)].
struct Pass
{
    // Source and target must be separate buffers: a pass still reads neighbours of pixels it has
    // already written.
    const uchar *source;
    uchar *target;
    int width;
    int height;
    qsizetype bytesPerLine;
    bool horizontal;
};

inline const uchar *pixelAt(const Pass &p, int line, int index)
{
    return p.horizontal ? p.source + line * p.bytesPerLine + index * 4 : p.source + index * p.bytesPerLine + line * 4;
}

inline uchar *targetAt(const Pass &p, int line, int index)
{
    return p.horizontal ? p.target + line * p.bytesPerLine + index * 4 : p.target + index * p.bytesPerLine + line * 4;
}

// A box of side k: running sums, so each pixel costs the same whatever k is.
void boxPass(const Pass &p, int k)
{
    // k must be odd, so that the window from -r to r holds exactly k pixels. An even k would sum k
    // + 1 pixels and still divide by k.
    const int r = k / 2;
    const int lines = p.horizontal ? p.height : p.width;
    const int length = p.horizontal ? p.width : p.height;
    for (int line = 0; line < lines; ++line) {
        int sum[4] = {0, 0, 0, 0};
        // Fills the window around pixel 0, with the first pixel standing in for those before the
        // edge. For values 10, 20, 30 and k = 3 the sum is 10 + 10 + 20 = 40.
        for (int i = -r; i <= r; ++i) {
            const uchar *px = pixelAt(p, line, std::clamp(i, 0, length - 1));
            for (int c = 0; c < 4; ++c)
                sum[c] += px[c];
        }
        for (int i = 0; i < length; ++i) {
            uchar *out = targetAt(p, line, i);
            for (int c = 0; c < 4; ++c)
                out[c] = uchar((sum[c] + k / 2) / k);
            // Slides the window one pixel on, after the current one is written. In the same
            // example 30 enters and the repeated 10 leaves, so the sum goes from 40 to 60; adding
            // k / 2 before dividing rounds to nearest, giving 13 and then 20.
            const uchar *enter = pixelAt(p, line, std::clamp(i + r + 1, 0, length - 1));
            const uchar *leave = pixelAt(p, line, std::clamp(i - r, 0, length - 1));
            for (int c = 0; c < 4; ++c)
                sum[c] += int(enter[c]) - int(leave[c]);
        }
    }
}

// Weighs each neighbour separately, so the cost per pixel grows with the number of weights. That
// number must be odd to have a middle, and the weights must add up to 1 to keep the brightness.
void kernelPass(const Pass &p, const std::vector<double> &weights)
{
    const int r = int(weights.size() / 2);
    const int lines = p.horizontal ? p.height : p.width;
    const int length = p.horizontal ? p.width : p.height;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = -r; j <= r; ++j) {
                const uchar *px = pixelAt(p, line, std::clamp(i + j, 0, length - 1));
                const double w = weights[size_t(j + r)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * px[c];
            }
            uchar *out = targetAt(p, line, i);
            for (int c = 0; c < 4; ++c)
                out[c] = uchar(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
}

// Measures in whole points, not pixels: a 1 x 1 pixel image at ratio 2 is half a point wide, which
// floors to 0 and counts as empty. A null image does too.
bool isEmptyImage(const QImage &image)
{
    const QSizeF points = image.deviceIndependentSize();
    return std::floor(points.width()) * std::floor(points.height()) <= 0;
}

// Runs the two passes of a separable filter iteration times over a copy of
// the image; the two pixel buffers are made once and swapped between passes.
template <typename Filter>
QImage separableBlur(const QImage &image, qint32 iteration, Filter filter)
{
    QImage first = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage second(first.size(), first.format());
    second.setDevicePixelRatio(first.devicePixelRatio());
    for (qint32 n = 0; n < iteration; ++n) {
        filter(Pass{first.constBits(), second.bits(), first.width(), first.height(), first.bytesPerLine(), true});
        // The column pass writes back into first, so the result is there after each full round.
        // The non-const bits() detaches first if it still shares its pixels with the caller's
        // image, which therefore stays unchanged. With no iterations the converted copy is
        // returned unblurred.
        filter(Pass{second.constBits(), first.bits(), first.width(), first.height(), first.bytesPerLine(), false});
    }
    return first;
}

} // namespace

// ---------------------------------------------------------------------------
// The spinner
// ---------------------------------------------------------------------------

ZVGrayCoverView::SpinnerView::SpinnerView(QWidget *parent) : QWidget(parent)
{
    // Lets the mouse through to the cover, whose handlers then swallow it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVGrayCoverView::SpinnerView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ZVGrayCoverView::SpinnerView::setAngle(double angle)
{
    m_angle = angle;
    update();
}

void ZVGrayCoverView::SpinnerView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The image keeps its own size (it is not scaled), centred.
    const QSizeF size = m_image.deviceIndependentSize();
    const QRectF target(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
    // Moves the origin to the centre, turns, and moves it back; without both shifts the picture
    // would swing around the top left corner.
    painter.translate(bounds.center());
    painter.rotate(m_angle);
    painter.translate(-bounds.center());
    painter.drawImage(target, m_image);
}

// ---------------------------------------------------------------------------
// The cover
// ---------------------------------------------------------------------------

ZVGrayCoverView::ZVGrayCoverView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grayView"));
    // Mouse moves arrive without a pressed button too, so they are swallowed as well.
    setMouseTracking(true);

    m_loadingView = new SpinnerView(this);
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    m_loadingView->setImage(NSImageFinderImage::imageNamed(QStringLiteral("loading")));
    m_loadingView->hide();

    m_titleField = new QLabel(this);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    // Markup in the localised text is shown as written, not interpreted.
    m_titleField->setTextFormat(Qt::PlainText);
    m_titleField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleField->setFont(NSFontTypography::zorviaLoadingFont());
    QPalette palette = m_titleField->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDControlTextColor());
    m_titleField->setPalette(palette);
    m_titleField->setText(platform::L(QStringLiteral("LoadingPleaseWait")));
    m_titleField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleField->hide();
    // Comes after the font and text are set, because the title's width is measured from them.
    placeSubviews();
}

ZVGrayCoverView::~ZVGrayCoverView()
{
    // Dropped first, so the animation never reaches a half-destroyed view.
    delete m_rotateAnimation.data();
}

QRectF ZVGrayCoverView::spinnerRectForBounds(const QRectF &bounds)
{
    // For bounds of 400 x 300 this gives x = 200 - 26 = 174 and y = 150 + 26 = 176, so the
    // spinner's lower edge is 26 above the middle.
    return QRectF(bounds.x() + bounds.width() / 2 - SpinnerSide / 2.0,
                  bounds.y() + bounds.height() / 2 + SpinnerSide / 2.0, SpinnerSide, SpinnerSide);
}

QRectF ZVGrayCoverView::titleRectForBoundsTitleWidth(const QRectF &bounds, qreal titleWidth)
{
    const QRectF spinner = spinnerRectForBounds(bounds);
    // The title is 30 high and starts 50 below the spinner's lower edge, which leaves a gap of 20.
    // With the spinner at y = 176 it spans 126 to 156.
    return QRectF(bounds.x() + bounds.width() / 2 - titleWidth / 2, spinner.y() - 50, titleWidth, 30);
}

void ZVGrayCoverView::placeSubviews()
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const qreal height = bounds.height();
    if (m_loadingView)
        m_loadingView->setGeometry(platform::Geometry::flipped(spinnerRectForBounds(bounds), height).toRect());
    if (m_titleField) {
        // The extra 20 leaves room around the measured text. A text or font changed through
        // titleField() gets its new width only at the next resize.
        const qreal titleWidth = QFontMetricsF(m_titleField->font()).horizontalAdvance(m_titleField->text()) + 20;
        m_titleField->setGeometry(
            platform::Geometry::flipped(titleRectForBoundsTitleWidth(bounds, titleWidth), height).toRect());
    }
}

void ZVGrayCoverView::startLoading()
{
    // The spin is cumulative: each quarter turn goes on from where the last
    // one ended, endlessly. A second start replaces the first.
    delete m_rotateAnimation.data();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(90.0);
    animation->setDuration(QuarterTurnMilliseconds);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](const QVariant &value) {
        if (m_loadingView)
            m_loadingView->setAngle(std::fmod(value.toDouble() + 90.0 * animation->currentLoop(), 360.0));
    });
    m_rotateAnimation = animation;
    animation->start();
    m_loadingView->show();
    m_titleField->show();
}

void ZVGrayCoverView::stopLoading()
{
    // Deleting clears the guarded pointer, so isLoading() turns false and a second stop deletes
    // null, which does nothing.
    delete m_rotateAnimation.data();
    m_loadingView->hide();
    m_titleField->hide();
}

bool ZVGrayCoverView::isLoading() const
{
    // A paused animation counts as not loading, although it still exists.
    return m_rotateAnimation && m_rotateAnimation->state() == QAbstractAnimation::Running;
}

void ZVGrayCoverView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 1));
}

void ZVGrayCoverView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSubviews();
    // What is laid on the cover (the error panel) covers it whole and
    // follows its size.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are stretched, and only here: a view added later keeps its own
        // geometry until the next resize.
        if (child != m_loadingView && child != m_titleField)
            child->setGeometry(rect());
    }
}

// The mouse stops here: accepted and not passed on to the views beneath.
void ZVGrayCoverView::mousePressEvent(QMouseEvent *event)
{
    // The base handler is left out on purpose in these overrides, since QWidget's would ignore the
    // event and Qt would then offer it to the parent.
    event->accept();
}

void ZVGrayCoverView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVGrayCoverView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVGrayCoverView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVGrayCoverView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

QImage ZVGrayCoverView::prepareUnderlyingSnapshot()
{
    QWidget *superview = parentWidget();
    const bool wasVisible = isVisible();
    // Hidden during the grab, or the picture would show the white cover itself. The visibility is
    // read beforehand and restored on both ways out.
    hide();
    if (!superview || superview->size().isEmpty()) {
        setVisible(wasVisible);
        return {};
    }
    const QPixmap picture = superview->grab(superview->rect());
    setVisible(wasVisible);
    if (picture.isNull())
        return {};
    const qreal ratio = picture.devicePixelRatio();
    // Sized in device pixels: a 300 x 200 cover at ratio 2 needs 600 x 400. With the ratio set on
    // the image, the painter below still works in points.
    QImage image(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The part of the superview the cover hides lands at the image's origin.
    painter.drawPixmap(QPointF(-x(), -y()), picture);
    // Ended before the return, so that no painter is still active on the image handed out.
    painter.end();
    return image;
}

int ZVGrayCoverView::boxKernelSideForRadius(double radius)
{
    // The fraction is cut off before the parity check: 40 gives 41, 41.9 gives 41, and 0.5 gives
    // 1.
    const int side = int(radius);
    return side % 2 == 0 ? side + 1 : side;
}

QImage ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(const QImage &image, double radius, qint32 iteration,
                                                                  const std::optional<QColor> &tintColor)
{
    if (isEmptyImage(image))
        return image;
    // A negative radius can give a negative side; the lower bound of 1 turns that into a box that
    // copies each pixel.
    const int k = std::max(1, boxKernelSideForRadius(radius));
    QImage result = separableBlur(image, iteration, [k](const Pass &pass) { boxPass(pass, k); });
    if (tintColor && tintColor->alphaF() > 0) {
        QColor tint = *tintColor;
        // The tint's own alpha only decides whether it is applied; the strength is fixed here.
        // Full red adds about 64 to the red channel, so 100 becomes about 164, and sums stop at
        // 255.
        tint.setAlphaF(0.25);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), tint);
    }
    return result;
}

QImage ZVGrayCoverView::blurimage1WithRadiusWithIterationTintColor(const QImage &image, double radius, qint32 iteration,
                                                                   const std::optional<QColor> &tintColor)
{
    Q_UNUSED(tintColor);
    if (isEmptyImage(image))
        return image;
    const double sigma = gaussianInputRadiusForRadius(radius);
    // Returns before the weights are computed, as a sigma of 0 would divide by zero there.
    if (sigma <= 0 || iteration <= 0)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The curve is cut at three standard deviations, where little weight remains. A radius of 30
    // gives sigma 5, r = 15 and 31 weights.
    const int r = int(std::ceil(3 * sigma));
    std::vector<double> weights(size_t(2 * r + 1));
    double total = 0;
    for (int j = -r; j <= r; ++j)
        total += weights[size_t(j + r)] = std::exp(-(j * j) / (2 * sigma * sigma));
    // Scales the weights to a sum of 1, making up for the cut-off tails, so an evenly coloured
    // area keeps its colour.
    for (double &w : weights)
        w /= total;
    return separableBlur(image, iteration, [&weights](const Pass &pass) { kernelPass(pass, weights); });
}
