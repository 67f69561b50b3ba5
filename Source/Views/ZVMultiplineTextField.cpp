/*
 * Measures, sizes and paints a label that wraps at a maximum width and can be capped to a number
 * of lines. One measuring method serves both sizing to fit and drawing, so the frame and the
 * painted block start from the same size. A limit of 0 means no limit, and changing either limit
 * drops the plain text before asking for a repaint.
 */
#include "Views/ZVMultiplineTextField.h"

#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <cmath>

ZVMultiplineTextField::ZVMultiplineTextField(QWidget *parent) : ZVTextField(parent)
{
    // While the base constructor runs, a virtual call cannot reach this override, so the class
    // runs its own setup here.
    ZVMultiplineTextField::setupCell();
}

void ZVMultiplineTextField::setupCell()
{
    // The base setup goes first so that it cannot overwrite the wrapping mode set next. Calling
    // this method again also resets both limits.
    ZVTextField::setupCell();
    setLineBreakMode(ZVParagraphStyle::ByCharWrapping);
    m_maximumWidth = 0;
    m_maximumNumberOfLines = 0;
}

void ZVMultiplineTextField::setMaximumNumberOfLines(quint64 lines)
{
    m_maximumNumberOfLines = lines;
    dropPlainText();
    update();
}

void ZVMultiplineTextField::setMaximumWidth(qreal width)
{
    m_maximumWidth = width;
    dropPlainText();
    update();
}

QSizeF ZVMultiplineTextField::sizeForAttributeString(const std::optional<ZVAttributedString> &text) const
{
    if (!text)
        return QSizeF(0, 0);
    if (m_maximumWidth > 0)
        return ZVViewDrawing::attributedBoundingSize(*text, m_maximumWidth);
    return ZVViewDrawing::attributedSize(*text);
}

void ZVMultiplineTextField::sizeToFit()
{
    const std::optional<ZVAttributedString> text = attributedStringValue();
    const QSizeF size = sizeForAttributeString(text);
    // A wrapped width is rounded up but held to the maximum: 120.3 with a maximum of 200 gives
    // 121.
    qreal width = m_maximumWidth > 0 ? std::min<qreal>(std::ceil(size.width()), m_maximumWidth) : size.width();
    // The floor of 30 comes last, so it wins over a smaller maximum width.
    width = std::max<qreal>(width, 30);
    qreal height = size.height();
    if (m_maximumNumberOfLines > 0 && text) {
        // The height measured without a width limit counts as one line. With 3 lines of 17 and a
        // wrapped height of 80, the result is 51.
        const qreal lineHeight = ZVViewDrawing::attributedSize(*text).height();
        height = std::min<qreal>(std::ceil(size.height()), qreal(m_maximumNumberOfLines) * lineHeight);
    }
    setSizeKeepingOrigin(QSizeF(width, height));
}

void ZVMultiplineTextField::drawRect(QPainter &painter, const QRectF &)
{
    if (!rect().isEmpty() && !stringValue().isNull()) {
        const std::optional<ZVAttributedString> text = attributedStringValue();
        if (text) {
            const QSizeF size = sizeForAttributeString(text);
            const qreal h = height();
            // The text is centred, and the offset is cut to a whole number: height 40 and text 17
            // give 11. Text taller than the field starts at 0.
            const qreal y = std::max<qreal>(0, std::trunc((h - size.height()) / 2));
            qreal drawnHeight = size.height();
            if (m_maximumNumberOfLines > 0)
                drawnHeight = std::min(drawnHeight,
                                       qreal(m_maximumNumberOfLines) * ZVViewDrawing::attributedSize(*text).height());
            ZVViewDrawing::drawAttributedString(painter, *text,
                                                platform::Geometry::flipped(QRectF(0, y, width(), drawnHeight), h));
        }
    }
    drawIcon(painter);
}
