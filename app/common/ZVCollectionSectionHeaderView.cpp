/*
 * Paints a section's title strip in layers: the translucent band, then the title, then the
 * divider. The title's attributes feed both its measuring in titleRect and its drawing in
 * paintEvent, so the two agree on the size. Setters only store values, and everything is worked
 * out afresh at the next paint except the default attributes, which are kept once made.
 */
#include "common/ZVCollectionSectionHeaderView.h"

#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Categories/ZVAttributedString.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

ZVCollectionSectionHeaderView::ZVCollectionSectionHeaderView(QWidget *parent) : IBCollectionSectionHeaderView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The band is not fully opaque, so Qt must still prepare what lies beneath it before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QVariantMap ZVCollectionSectionHeaderView::titleAttribute() const
{
    // Tests whether attributes were ever set, not whether they hold anything: an empty map that
    // was set still wins over the default.
    if (m_titleAttribute)
        return *m_titleAttribute;
    if (!m_defaultTitleAttribute) {
        ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
        style.alignment = Qt::AlignLeft;
        style.lineBreakMode = ZVParagraphStyle::ByTruncatingMiddle;
        QColor grey;
        grey.setRgbF(0.316f, 0.316f, 0.316f, 1.0f);
        m_defaultTitleAttribute = QVariantMap{
            {NSParagraphStyleAttributeName, QVariant::fromValue(style)},
            {NSFontAttributeName, NSFontTypography::zorviaSmallBoldDataFont()},
            {NSForegroundColorAttributeName, grey},
        };
    }
    return *m_defaultTitleAttribute;
}

QRectF ZVCollectionSectionHeaderView::titleRect() const
{
    const ZVAttributedString title(m_sectionTitle, titleAttribute());
    const QSizeF size = ZVViewDrawing::attributedSize(title);
    // In a strip 200 wide, a title 60 wide starts at 22 on the left, at 200 - 60 - 22 = 118 on the
    // right and at 70 when centred. A title wider than the strip gets a negative start when
    // centred.
    const qreal width = this->width();
    qreal x = kTitleInset;
    if (m_alignment == Right)
        x = width - size.width() - kTitleInset;
    else if (m_alignment == Centered)
        x = (width - size.width()) / 2;
    // Placed with the origin at the bottom left, as the strip is laid out.
    const qreal y = std::ceil((height() - size.height()) / 2);
    // For a height of 30 and a title 13 high, 8.5 rounds up to 9 from the bottom, so the flipped
    // top is 30 - 9 - 13 = 8.
    return platform::Geometry::flipped(QRectF(QPointF(x, y), size), height());
}

void ZVCollectionSectionHeaderView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QColor band(Qt::white);
    band.setAlphaF(0.97f);
    // Fills just the part being repainted, while the title and divider are placed by the whole
    // widget's size and clipped by the painter.
    painter.fillRect(event->rect(), band);
    if (!m_sectionTitle.isEmpty())
        ZVViewDrawing::drawAttributedString(painter, ZVAttributedString(m_sectionTitle, titleAttribute()), titleRect());
    if (!m_bottomDivideHidden)
        painter.fillRect(platform::Geometry::flipped(QRectF(0, 0, width(), 1), height()),
                         NSColorVTExtension::colorWithHex(QStringLiteral("ebebeb")));
}
