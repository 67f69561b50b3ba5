/*
 * Draws a row of segments and lets one be selected by a click or by holding a drag over it.
 * Segment widths come from the content, and rectForSegment turns them into the rectangles that
 * painting, clicks and drags all share. A click selects when press and release fall on the same
 * segment; a drag selects when its delay runs out. Both set the selection first and then send the
 * action, so the receiver reads the new segment and tag.
 */
#include "Views/Buttons/ZVSegButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Categories/ZVAttributedString.h"
#include "UsageStatistics/ZVUsageEventSink.h"
#include "Views/ZVViewDrawing.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <cmath>

using NSColorVTExtension::colorWithHex;
using namespace ZVViewDrawing;

namespace {

// Rectangles contain the points of their left and bottom edges but not those
// of their right and top edges, so a point on a separator belongs to no segment.
bool containsPoint(const QRectF &rect, const QPointF &point)
{
    // With x 1 and width 40, a point at 1 is inside and one at 41 is not.
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

} // namespace

ZVSegButton::ZVSegButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    awakeFromNib();
}

ZVSegButton::~ZVSegButton() = default;

void ZVSegButton::awakeFromNib()
{
    // -1 stands for no segment here, as it does for the selection and the last drag target.
    m_mouseDownOnSegment = -1;
    m_cornerRadius = 4.6;
    setTrackingMode(0);
}

void ZVSegButton::setSegmentCount(int count)
{
    m_segments.resize(size_t(std::max(count, 0)));
    // A selection beyond the new end is dropped rather than moved to another segment. Tags and
    // selected images are keyed by index in their own maps and stay there, so they apply again if
    // the count grows back.
    if (m_selectedSegment >= count)
        m_selectedSegment = -1;
    update();
}

void ZVSegButton::setLabelForSegment(const QString &label, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].label = label;
    update();
}

QString ZVSegButton::labelForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].label : QString();
}

void ZVSegButton::setImageForSegment(const QImage &image, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].image = image;
    update();
}

QImage ZVSegButton::imageForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].image : QImage();
}

void ZVSegButton::setImageScalingForSegment(int scaling, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].imageScaling = scaling;
}

void ZVSegButton::setSelectedSegment(int segment)
{
    // An index out of range clears the selection. No action is sent from here; the mouse release
    // and the drop timer do that themselves, so selecting from code stays silent.
    m_selectedSegment = segment >= 0 && segment < segmentCount() ? segment : -1;
    update();
}

void ZVSegButton::setLabelForSegmentWithTag(const QString &label, int segment, qint64 tag)
{
    setLabelForSegment(label, segment);
    if (!m_tagDict)
        m_tagDict = std::make_unique<QMap<int, qint64>>();
    // The tag is stored even for an index out of range, where the label is ignored. Setting it
    // again replaces the old one.
    m_tagDict->insert(segment, tag);
}

qint64 ZVSegButton::selectedTag() const
{
    // 0 is the answer for no selection and for a segment without a tag, so a real tag of 0 can't
    // be told apart from these.
    if (!m_tagDict || m_selectedSegment < 0)
        return 0;
    return m_tagDict->value(m_selectedSegment, 0);
}

void ZVSegButton::setSelectedImageForSegment(const QImage &image, int segment)
{
    if (!m_selectedImages)
        m_selectedImages = std::make_unique<QMap<int, QImage>>();
    // No repaint is requested, so the image appears at the next one. It is used only for a segment
    // that also has a plain image, and the plain image still sets the width.
    m_selectedImages->insert(segment, image);
}

// The width is discarded, because segmentWidth derives it from the content.
void ZVSegButton::setWidthForSegment(qreal, int) {}

void ZVSegButton::sendAction()
{
    // The target is called before the listeners of the signal.
    m_targetAction.sendFrom(this);
    Q_EMIT actionSent();
}

QSizeF ZVSegButton::sizeForLabel(const QString &label) const
{
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    const ZVAttributedString text(label, {{NSFontAttributeName, NSFontTypography::zorviaButtonFont()},
                                          {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
    const QSizeF size = attributedSize(text);
    // Rounding the width up keeps segment widths whole, so separators fall on whole coordinates
    // and sizeToFit loses nothing when it truncates.
    return {std::ceil(size.width()), size.height()};
}

qreal ZVSegButton::segmentWidth(int segment) const
{
    qreal width = 0;
    // The index must be valid. An image takes precedence over the label: 16 wide gives 34, a label
    // measuring 31.2 gives 32 + 26 = 58, and a segment with neither gets 10.
    const Segment &s = m_segments[size_t(segment)];
    if (!s.image.isNull())
        width = s.image.width() + 9 + 9;
    else if (!s.label.isEmpty())
        width = sizeForLabel(s.label).width() + 13 + 13;
    return std::max<qreal>(width, 10);
}

QRectF ZVSegButton::rectForSegment(int segment) const
{
    // One point is left for the border and one for each separator. Widths of 40, 60 and 50 put the
    // segments at x 1, 42 and 103, with separators at 41 and 102. An index past the end gives a
    // place after the last segment, and with no segments the result is the whole inside of the
    // border.
    qreal x = 1;
    const qreal y = 1;
    const qreal height = this->height() - 2;
    qreal width = this->width() - 2;
    for (int i = 0; i < segmentCount(); ++i) {
        width = segmentWidth(i);
        if (i == segment)
            break;
        x += width + 1;
    }
    return QRectF(x, y, width, height);
}

int ZVSegButton::segmentForPoint(const QPointF &point) const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (containsPoint(rectForSegment(i), point))
            return i;
    // A point on a separator, on the border or outside also gives 0, so the answer doesn't prove a
    // hit. Press and release search for themselves and get -1 there.
    return 0;
}

void ZVSegButton::sizeToFit()
{
    // The count plus one covers the separators and both side borders: widths of 40, 60 and 50 give
    // 4 + 150 = 154, which leaves one point after the last segment.
    qreal width = segmentCount() + 1;
    for (int i = 0; i < segmentCount(); ++i)
        width = std::trunc(width + segmentWidth(i));
    resize(int(width), height());
}

qint64 ZVSegButton::labelsWidthEstimate() const
{
    qreal total = 0;
    const QFont font = NSFontTypography::zorviaControlFont();
    // This measures labels in the control font, adds 10 for each segment and ignores images, so it
    // can differ from the width sizeToFit sets. Labels of 30.5 and 20.2 give 70.7, returned as 70.
    for (const Segment &s : m_segments)
        total += 10 + attributedSize(ZVAttributedString(s.label, {{NSFontAttributeName, font}})).width();
    return qint64(total);
}

QColor ZVSegButton::borderColor() const
{
    return colorWithHex(isEnabled() ? QStringLiteral("d6d6d6") : QStringLiteral("e0e0e0"));
}

QLinearGradient ZVSegButton::backgroundGradient() const
{
    return isEnabled()
               ? twoColorGradient(colorWithHex(QStringLiteral("f4f4f4")), colorWithHex(QStringLiteral("ececec")))
               : twoColorGradient(colorWithHex(QStringLiteral("fafafa")), colorWithHex(QStringLiteral("f2f2f2")));
}

QColor ZVSegButton::textColor() const
{
    return NSColorTandemoTheme::TDControlTextColor();
}

float ZVSegButton::imageFractionForSegment(int segment) const
{
    const bool selected = isSelectedForSegment(segment);
    if (isActiveWindow())
        return selected ? 1.0f : 0.5f;
    return selected ? 0.6f : 0.2f;
}

QPainterPath ZVSegButton::highlightPathForSegment(int segment) const
{
    // Growing by one point on each side covers the border and the neighbouring separators: a
    // segment from 42 to 102 is highlighted from 41 to 103. Only corners at the ends of the
    // control are rounded, to match the frame.
    const QRectF h = rectForSegment(segment).adjusted(-1, -1, 1, 1);
    const float radius = float(m_cornerRadius);
    if (segment == 0)
        return segmentCount() == 1 ? roundedRectPath(h, radius) : leftRoundedRectPath(h, radius);
    if (segment == segmentCount() - 1)
        return rightRoundedRectPath(h, radius);
    QPainterPath plain;
    plain.addRect(h);
    return plain;
}

void ZVSegButton::drawRect(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    drawFrame(painter, QRectF(rect()));
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF r = rectForSegment(i);
        if (i != segmentCount() - 1) {
            painter.save();
            painter.fillRect(QRectF(r.x() + r.width(), r.y(), 1, r.height()), borderColor());
            painter.restore();
        }
        drawSegmentInFrameWithView(painter, i, r);
    }
    // Highlights need a second pass, because a separator drawn later would cut into them. While
    // another segment is being pressed, both it and the selected one are highlighted.
    for (int i = 0; i < segmentCount(); ++i) {
        if (i != m_mouseDownOnSegment && i != m_selectedSegment)
            continue;
        const QRectF r = rectForSegment(i);
        painter.save();
        const QPainterPath path = highlightPathForSegment(i);
        // Flipped view: 90° runs from the top edge down on screen.
        fillPathWithGradient(
            painter, path,
            twoColorGradient(colorWithHex(QStringLiteral("b8b8b8")), colorWithHex(QStringLiteral("b4b4b4"))), -90);
        ZVShadow inner;
        inner.shadowColor = NSColorVTExtension::colorWithWhiteAlpha(0, 0.15);
        inner.shadowOffset = QSizeF(0, -2);
        inner.shadowBlurRadius = 4;
        fillWithInnerShadow(painter, path, inner);
        strokeInside(painter, path, colorWithHex(QStringLiteral("9b9b9b")));
        painter.restore();
        // The fill has covered the content drawn in the first pass, so it is drawn again on top.
        drawSegmentInFrameWithView(painter, i, r);
    }
}

void ZVSegButton::drawFrame(QPainter &painter, const QRectF &frame)
{
    painter.save();
    strokeInside(painter, roundedRectPath(frame, float(m_cornerRadius)), borderColor());
    // This light outline is one point lower and two points wider on each side than the frame. When
    // the frame is the whole widget, its side and bottom edges lie past the widget and are
    // clipped, which leaves a line below the top border.
    strokeInside(
        painter,
        roundedRectPath(QRectF(frame.x() - 2, frame.y() + 1, frame.width() + 4, frame.height()), float(m_cornerRadius)),
        NSColorVTExtension::colorWithWhiteAlpha(1.0, 0.54));
    painter.restore();
}

void ZVSegButton::drawSegmentInFrameWithView(QPainter &painter, int segment, const QRectF &frame)
{
    painter.save();
    const Segment &s = m_segments[size_t(segment)];
    const bool selected = isSelectedForSegment(segment);
    if (!s.image.isNull()) {
        QImage image = s.image;
        if (selected && m_selectedImages && m_selectedImages->contains(segment))
            image = m_selectedImages->value(segment);
        drawCenteredImageInFrameImageFraction(painter, image, frame, imageFractionForSegment(segment));
    } else {
        // A pressed segment gets white text at once, before it is selected, to stand out on the
        // dark highlight.
        const QColor color = selected || segment == m_mouseDownOnSegment ? QColor(Qt::white) : textColor();
        ZVParagraphStyle style;
        style.alignment = Qt::AlignHCenter;
        const ZVAttributedString text(
            s.label, {{NSForegroundColorAttributeName, color},
                      {NSShadowAttributeName, QVariant::fromValue(NSShadowVTExtension::controlTextShadow())},
                      {NSFontAttributeName, NSFontTypography::zorviaButtonFont()},
                      {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
        const QSizeF size = attributedSize(text);
        // The text sits one point above the centre: 32 by 16 in a frame of 58 by 22 starts 13 from
        // the left and 3 - 1 = 2 from the top.
        const QRectF textRect(frame.x() + wholeRound((frame.width() - size.width()) / 2),
                              frame.y() + wholeRound((frame.height() - size.height()) / 2) - 1, size.width(),
                              size.height());
        drawAttributedString(painter, text, textRect);
    }
    painter.restore();
}

void ZVSegButton::drawCenteredImageInFrameImageFraction(QPainter &painter, const QImage &image, const QRectF &frame,
                                                        float fraction)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The fraction multiplies the opacity already set, so an outer fade is kept.
    painter.setOpacity(painter.opacity() * fraction);
    // Rounding up keeps the image on whole coordinates; a spare height of 7 puts it 4 down.
    const QPointF origin(frame.x() + std::ceil((frame.width() - image.width()) / 2),
                         frame.y() + std::ceil((frame.height() - image.height()) / 2));
    painter.drawImage(origin, image);
    painter.restore();
}

void ZVSegButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVSegButton::pressAt(const QPointF &point, int clickCount)
{
    m_mouseDown = true;
    m_clickCount = clickCount;
    // It stays -1 for a press on a separator or the border, and the release then selects nothing.
    m_mouseDownOnSegment = -1;
    if (containsPoint(QRectF(rect()), point)) {
        for (int i = 0; i < segmentCount(); ++i) {
            if (containsPoint(rectForSegment(i), point)) {
                m_mouseDownOnSegment = i;
                break;
            }
        }
        update();
    }
}

void ZVSegButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    pressAt(event->position(), 1);
}

void ZVSegButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // The second press of a double click arrives here instead of as a plain press. Its count of 2
    // makes the following release do nothing, so a double click sends one action.
    pressAt(event->position(), 2);
}

void ZVSegButton::mouseMoveEvent(QMouseEvent *event)
{
    // The press isn't tracked: the highlight stays on the first segment while the mouse moves
    // away, and accepting the event keeps it from the parent.
    event->accept();
}

void ZVSegButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release without a press begun here is ignored.
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    const QPointF point = event->position();
    int released = -1;
    if (containsPoint(QRectF(rect()), point)) {
        for (int i = 0; i < segmentCount(); ++i) {
            if (containsPoint(rectForSegment(i), point)) {
                released = i;
                break;
            }
        }
    }
    // A disabled control shows the press but neither selects nor acts.
    if (released >= 0 && released == m_mouseDownOnSegment && m_clickCount <= 1 && isEnabled()) {
        // The selection must change before the event is logged and the action is sent, so that the
        // receiver finds the new state. A click on the segment already selected goes the same way
        // and sends the action again.
        setSelectedSegment(released);
        const QString targetClass =
            target() ? QString::fromLatin1(target()->metaObject()->className()) : QStringLiteral("(null)");
        ZVUsageEventSink::current().logTagSubTagDataActionNumberType(
            QStringLiteral("BUTTON_EVENT"),
            QStringLiteral("%1 Click Seg %2").arg(targetClass, labelForSegment(released)), QVariant(),
            QString::fromLatin1(action()), 1, 1);
        sendAction();
    }
    // The press ends here in each case, including a release elsewhere, which removes the highlight
    // without selecting.
    m_mouseDownOnSegment = -1;
    update();
}

void ZVSegButton::cancelDropTimer()
{
    if (m_dropDelayTimer) {
        m_dropDelayTimer->stop();
        m_dropDelayTimer.reset();
    }
}

void ZVSegButton::dropTimerFired()
{
    if (isEnabled()) {
        // The selection comes before the action, as with a click, and a disabled control does
        // neither.
        setSelectedSegment(int(m_lastDropOnSegment));
        sendAction();
    }
    // Forgetting the segment lets the next move over it start a new delay.
    m_lastDropOnSegment = -1;
    // The timer is running its own signal; let it go once the signal returns.
    if (m_dropDelayTimer)
        m_dropDelayTimer.release()->deleteLater();
}

void ZVSegButton::dragEnterEvent(QDragEnterEvent *event)
{
    m_lastDropOnSegment = -1;
    // Accepted only to keep receiving move events; no drop is ever taken.
    event->accept();
}

void ZVSegButton::dragMoveEvent(QDragMoveEvent *event)
{
    const int segment = segmentForPoint(event->position());
    // Moves within one segment let the delay run on; reaching another one cancels it and starts
    // again, so just passing over a segment doesn't select it.
    if (segment != m_lastDropOnSegment) {
        m_lastDropOnSegment = segment;
        cancelDropTimer();
        m_dropDelayTimer = std::make_unique<QTimer>();
        m_dropDelayTimer->setSingleShot(true);
        connect(m_dropDelayTimer.get(), &QTimer::timeout, this, &ZVSegButton::dropTimerFired);
        m_dropDelayTimer->start(kDropDelayMs);
    }
    // Each move is refused, so the drag shows no possible drop while the delay goes on.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void ZVSegButton::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Without this the timer would still select a segment after the drag has gone.
    cancelDropTimer();
    event->accept();
}

void ZVSegButton::dropEvent(QDropEvent *event)
{
    // Letting go before the delay ends selects nothing.
    cancelDropTimer();
    event->ignore();
}

void ZVSegButton::changeEvent(QEvent *event)
{
    // Image opacity depends on the window being active and the border colour on the control being
    // enabled, so either change needs a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
