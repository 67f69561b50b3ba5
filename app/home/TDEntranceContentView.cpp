#include "home/TDEntranceContentView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "platform/Geometry.h"

#include <QFontMetricsF>

TDEntranceContentView::TDEntranceContentView(const QString &title, const QImage &image, QWidget *parent)
    : ZVCustomDrawBGView(parent), m_title(title), m_image(image)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont TDEntranceContentView::titleFont()
{
    return NSFontTypography::zorviaHomeIconTitleFont();
}

QColor TDEntranceContentView::titleColor()
{
    return NSColorTandemoTheme::TDVKFieldInputDarkColor();
}

void TDEntranceContentView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVCustomDrawBGView::drawRect(painter, dirtyRect);
    const qreal w = width();
    const qreal h = height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Bottom-left geometry: the icon square at the top, the title on the bottom edge.
    if (!m_image.isNull())
        painter.drawImage(platform::Geometry::flipped(QRectF(0, h - w, w, w), h), m_image);
    // A title wider than the tile would be cut at both ends by the tile's
    // edges: shrink its font until it fits rather than losing letters.
    QFont font = titleFont();
    qreal titleWidth = QFontMetricsF(font).horizontalAdvance(m_title);
    while (titleWidth > w && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        titleWidth = QFontMetricsF(font).horizontalAdvance(m_title);
    }
    const QRectF titleRect = platform::Geometry::flipped(QRectF((w - titleWidth) / 2, 0, titleWidth, 20), h);
    painter.setFont(font);
    painter.setPen(titleColor());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}
