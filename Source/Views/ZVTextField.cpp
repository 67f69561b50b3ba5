/*
 * Builds an attributed string from the plain text and its settings when it is first needed, caches
 * it, and draws it centred vertically with an optional icon over it. A second cached copy holds
 * the white text of the highlighted state. Setters that affect the text drop the cached string,
 * and attributedStringValue rebuilds it on the next draw or measurement. Layout is computed from
 * the bottom left and flipped to widget coordinates at the end.
 */
#include "Views/ZVTextField.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Categories/ZVShadow.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QResizeEvent>
#include <cmath>

ZVTextField::ZVTextField(QWidget *parent) : ZVBaseView(parent)
{
    m_backgroundStyle = 0;
    // The call is qualified because virtual dispatch does not reach a subclass during
    // construction; a subclass's own setupCell is not run from here.
    ZVTextField::setupCell();
}

void ZVTextField::setupCell()
{
    m_drawsBackground = false;
    m_backgroundColor = Qt::white;
    m_alignment = Qt::AlignLeft;
    m_font = NSFontTypography::zorviaDataFont();
    m_textColor = Qt::black;
    m_lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    m_lineHeight = 0;
}

void ZVTextField::setStringValue(const QString &value)
{
    m_stringValue = value;
    m_attrTitle.reset();
    m_attrTitleHighlight.reset();
    update();
}

void ZVTextField::setTextColor(const QColor &color)
{
    // Setting the same colour again returns early and so keeps the cached strings.
    if (color == m_textColor)
        return;
    m_textColor = color;
    m_attrTitle.reset();
    m_attrTitleHighlight.reset();
    update();
}

void ZVTextField::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void ZVTextField::setIsHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // Leaving the highlighted state drops the white copy, so the next highlight is made from the
    // text as it is then.
    if (!highlighted)
        m_attrTitleHighlight.reset();
    update();
}

void ZVTextField::setUnderlingStyle(qint64 style)
{
    m_underlingStyle = style;
    m_attrTitle.reset();
    update();
}

void ZVTextField::setLineBreakMode(ZVParagraphStyle::LineBreakMode mode)
{
    m_lineBreakMode = mode;
    m_attrTitle.reset();
    update();
}

void ZVTextField::setLineHeight(qreal height)
{
    m_lineHeight = height;
    m_attrTitle.reset();
    update();
}

std::optional<ZVAttributedString> ZVTextField::attributedStringValue()
{
    // A null string yields no text at all, whereas an empty but non-null one still yields an
    // attributed string. A title already set through setAttrTitle is used as it is.
    if (!m_attrTitle && !m_stringValue.isNull()) {
        ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
        style.lineBreakMode = m_lineBreakMode;
        style.alignment = m_alignment;
        // 0 leaves the line height to the paragraph style; any other value is set as both minimum
        // and maximum, which fixes it.
        if (m_lineHeight != 0) {
            style.minimumLineHeight = m_lineHeight;
            style.maximumLineHeight = m_lineHeight;
        }
        QFont font = m_font;
        // Despite the member's name, a nonzero style strikes the text through; it is set on the
        // font as well as in the attributes.
        font.setStrikeOut(m_underlingStyle != 0);
        QVariantMap attributes;
        attributes.insert(NSParagraphStyleAttributeName, QVariant::fromValue(style));
        attributes.insert(NSFontAttributeName, font);
        attributes.insert(NSForegroundColorAttributeName, m_textColor);
        attributes.insert(NSStrikethroughStyleAttributeName, m_underlingStyle);
        m_attrTitle = ZVAttributedString(m_stringValue, attributes);
    }
    if (!m_attrTitle)
        return std::nullopt;
    if (m_highlighted) {
        if (!m_attrTitleHighlight) {
            // White is laid over a copy, so the plain string keeps its own colours for when the
            // highlight ends.
            ZVAttributedString highlighted = *m_attrTitle;
            highlighted.addAttributeValueRange(NSForegroundColorAttributeName, QColor(Qt::white), 0,
                                               highlighted.length());
            m_attrTitleHighlight = highlighted;
        }
        return m_attrTitleHighlight;
    }
    if (m_backgroundStyle == BackgroundStyleRaised) {
        ZVShadow shadow;
        shadow.shadowColor = Qt::white;
        shadow.shadowOffset = QSizeF(0, -1);
        shadow.shadowBlurRadius = 0.5;
        ZVAttributedString raised = *m_attrTitle;
        raised.addAttributeValueRange(NSShadowAttributeName, QVariant::fromValue(shadow), 0, raised.length());
        m_attrTitle = raised;
    }
    return m_attrTitle;
}

QSizeF ZVTextField::sizeForAttributeString(const std::optional<ZVAttributedString> &text) const
{
    if (!text)
        return QSizeF(0, 0);
    return ZVViewDrawing::attributedSize(*text);
}

QRectF ZVTextField::frameInSuperview() const
{
    const qreal containerHeight = parentWidget() ? parentWidget()->height() : 0;
    // In a parent 100 high, a label at y 10 with height 20 gets a frame y of 70, the distance
    // between the two bottom edges.
    return platform::Geometry::flipped(QRectF(geometry()), containerHeight);
}

void ZVTextField::setSizeKeepingOrigin(const QSizeF &size)
{
    // The bottom-left origin stays: in widget space the bottom edge stays put.
    const QRectF frame = frameInSuperview();
    // In this space topLeft is the lower left corner. With that frame y of 70, growing from height
    // 20 to 30 gives a widget y of 100 - 70 - 30 = 0, and the bottom edge stays at 30. Without a
    // parent the widget's own x and y are kept instead.
    const QRectF next(frame.topLeft(), size);
    const qreal containerHeight = parentWidget() ? parentWidget()->height() : 0;
    const QRectF widgetRect =
        parentWidget() ? platform::Geometry::flipped(next, containerHeight) : QRectF(QPointF(x(), y()), size);
    setGeometry(widgetRect.toRect());
}

void ZVTextField::sizeToFit()
{
    const QSizeF size = sizeForAttributeString(attributedStringValue());
    // Rounding up keeps a fractional width from cutting the text, and 30 is the least width: 41.3
    // becomes 42, 12.2 becomes 30.
    const qreal width = std::max<qreal>(std::ceil(float(size.width())), 30);
    setSizeKeepingOrigin(QSizeF(width, size.height()));
}

void ZVTextField::drawIcon(QPainter &painter)
{
    if (m_icon.isNull())
        return;
    const qreal h = height();
    // The icon is centred on whole points: a height of 27 gives trunc(5.5) = 5. The tinted image
    // is 32 pixels wide for a 16-point square, which keeps it sharp on dense screens.
    const QRectF iconRect(4, std::trunc((h - 16) / 2), 16, 16);
    const QColor tint = m_highlighted ? QColor(Qt::white) : NSColorTandemoTheme::TDAlbumSpeakerNormalColor();
    const QImage tinted = ZVViewDrawing::tintedImage(m_icon, tint, QSize(32, 32));
    painter.drawImage(platform::Geometry::flipped(iconRect, h), tinted);
}

void ZVTextField::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVBaseView::drawRect(painter, dirtyRect);
    if (m_drawsBackground && m_backgroundColor.isValid())
        painter.fillRect(dirtyRect, m_backgroundColor);
    if (!rect().isEmpty() && !m_stringValue.isNull()) {
        const std::optional<ZVAttributedString> text = attributedStringValue();
        const QSizeF size = sizeForAttributeString(text);
        const qreal h = height();
        // Text 17 high in a label 40 high starts at trunc(11.5) = 11 from the bottom. Text taller
        // than the label is held at 0, so its lower edge stays in view and the excess runs over
        // the top.
        const qreal y = std::max<qreal>(0, std::trunc((h - size.height()) / 2));
        const QRectF textRect(0, y, width(), size.height());
        if (text)
            ZVViewDrawing::drawAttributedString(painter, *text, platform::Geometry::flipped(textRect, h));
    }
    // The icon comes last, above the text, and is drawn even when there is no string.
    drawIcon(painter);
}

void ZVTextField::resizeEvent(QResizeEvent *event)
{
    ZVBaseView::resizeEvent(event);
    // The positions of text and icon depend on the height, so a resize repaints everything.
    update();
}
