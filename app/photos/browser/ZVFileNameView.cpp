#include "photos/browser/ZVFileNameView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVViewDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal kIconSide = 16;
constexpr qreal kIconGap = 3;

QColor countColor()
{
    return QColor(0x99, 0x99, 0x99);
}

QString countText(quint64 number)
{
    return QStringLiteral(" (%1)").arg(number);
}

} // namespace

ZVFileNameView::ZVFileNameView(QWidget *parent) : QWidget(parent)
{
    // Clicks belong to the tile below, which the grid asks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVFileNameView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

ZVAttributedString ZVFileNameView::attributedTitle() const
{
    const QColor titleColor = m_selected ? QColor(Qt::white) : QColor(Qt::black);
    QVariantMap attributes;
    attributes.insert(NSFontAttributeName, NSFontTypography::zorviaNormalFont());
    attributes.insert(NSForegroundColorAttributeName, titleColor);
    const QString count = m_showNumber ? countText(m_number) : QString();
    ZVAttributedString text(m_title + count, attributes);
    if (!count.isEmpty() && !m_selected)
        text.addAttributeValueRange(NSForegroundColorAttributeName, countColor(), m_title.size(), count.size());
    return text;
}

QSizeF ZVFileNameView::attributedTitleSize() const
{
    QSizeF size = ZVViewDrawing::attributedSize(attributedTitle());
    if (!m_icon.isNull())
        size.setWidth(size.width() + kIconSide + kIconGap);
    return size;
}

void ZVFileNameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (m_selected) {
        const bool key = window() && window()->isActiveWindow();
        QPainterPath path;
        path.addRoundedRect(bounds.adjusted(0, 1, 0, -1), 4, 4);
        painter.fillPath(path, key ? NSColorTandemoTheme::TDItemViewSelectionBlueColor()
                                   : NSColorTandemoTheme::TDItemViewSelectionGrayColor());
    }
    const QFont font = NSFontTypography::zorviaNormalFont();
    const QFontMetricsF metrics(font);
    const QString count = m_showNumber ? countText(m_number) : QString();
    const qreal iconWidth = m_icon.isNull() ? 0 : kIconSide + kIconGap;
    const qreal room = std::max<qreal>(0, bounds.width() - m_paddingX - iconWidth - metrics.horizontalAdvance(count));
    // The name gives way first, so the count always shows.
    const QString title = metrics.elidedText(m_title, Qt::ElideMiddle, room);
    const qreal textWidth = metrics.horizontalAdvance(title) + metrics.horizontalAdvance(count);
    qreal x = std::round((bounds.width() - iconWidth - textWidth) / 2);
    const qreal lineHeight = metrics.height();
    const qreal y = std::round((bounds.height() - lineHeight) / 2);
    if (!m_icon.isNull()) {
        painter.drawImage(QRectF(x, std::round((bounds.height() - kIconSide) / 2), kIconSide, kIconSide), m_icon);
        x += iconWidth;
    }
    painter.setFont(font);
    painter.setPen(m_selected ? QColor(Qt::white) : QColor(Qt::black));
    painter.drawText(QPointF(x, y + metrics.ascent()), title);
    if (!count.isEmpty()) {
        painter.setPen(m_selected ? QColor(Qt::white) : countColor());
        painter.drawText(QPointF(x + metrics.horizontalAdvance(title), y + metrics.ascent()), count);
    }
}
