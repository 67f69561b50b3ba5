/*
 * Draws an album's icon and name from rectangles worked out from the cell's current size, so a
 * resize needs no stored layout. setTitle keeps the full name, and the cut is made anew at each
 * paint.
 */
#include "photos/browser/ZVPhotoMoveToAlbumsTableViewCell.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"

#include <QFontMetricsF>
#include <QPainter>

ZVPhotoMoveToAlbumsTableViewCell::ZVPhotoMoveToAlbumsTableViewCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVPhotoMoveToAlbumsTableViewCell::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QRectF ZVPhotoMoveToAlbumsTableViewCell::iconRect() const
{
    // In a 28-point cell the icon sits at y (28 - 18) / 2 = 5 and ends at x 27.
    return QRectF(10, (height() - 18) / 2.0, 17, 18);
}

QRectF ZVPhotoMoveToAlbumsTableViewCell::titleRect() const
{
    const qreal titleHeight = QFontMetricsF(NSFontTypography::zorviaNormalPlusFont()).height();
    // The title starts 10 points after the icon, at 37, and ends 10 before the right edge: 155
    // points in a 202-point cell.
    return QRectF(37, (height() - titleHeight) / 2, width() - 47, titleHeight);
}

QString ZVPhotoMoveToAlbumsTableViewCell::displayedTitle() const
{
    return QFontMetricsF(NSFontTypography::zorviaNormalPlusFont())
        .elidedText(m_title, Qt::ElideRight, titleRect().width());
}

void ZVPhotoMoveToAlbumsTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage icon = NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_照片_移动照片弹窗_相册icon_"));
    // A missing image leaves its space empty, and the title stays where it is.
    if (!icon.isNull())
        painter.drawImage(iconRect(), icon);
    painter.setFont(NSFontTypography::zorviaNormalPlusFont());
    painter.setPen(NSColorTandemoTheme::TDPhotoPopoverTextColor());
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedTitle());
}
