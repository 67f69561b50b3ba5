/*
 * Draws one song row by hand in paintEvent from values set beforehand. Of the setters defined
 * here, setAudioViewModel alone asks for a repaint; after the others the caller has to call
 * update(). The name is measured when it is set, and paintEvent uses that size to place both the
 * name and the speaker, so setSongName and paintEvent must use the same font.
 */
#include "media/ZVAudioAlbumDetailItemView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "platform/Geometry.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

ZVAudioAlbumDetailItemView::ZVAudioAlbumDetailItemView(QWidget *parent) : IBCollectionItemView(parent)
{
    resize(395, RowHeight);
}

void ZVAudioAlbumDetailItemView::setAudioViewModel(const ZVAudioViewModelPtr &song)
{
    // A null song gives an empty name and the text for a length of 0.
    setSongName(song ? song->title() : QString());
    m_songDuration = NSStringFormat::formatAudioDuration(song ? song->duration() : 0);
    update();
}

void ZVAudioAlbumDetailItemView::setSongName(const QString &name)
{
    // A fresh QSizeF counts as empty, so the first call measures even an empty name and gets its
    // height. An empty name has width 0 and is therefore measured again on each call.
    if (name == m_songName && !m_songNameSize.isEmpty())
        return;
    m_songName = name;
    const QFontMetricsF metrics(NSFontTypography::zorviaDataFont());
    m_songNameSize = QSizeF(metrics.horizontalAdvance(name), metrics.height());
}

void ZVAudioAlbumDetailItemView::setIconImageNamed(const QString &name)
{
    m_iconName = name;
    m_iconImage = name.isEmpty() ? QImage() : NSImageFinderImage::imageNamed(name);
}

ZVAudioAlbumDetailItemView::Corners ZVAudioAlbumDetailItemView::roundedCorners() const
{
    return Corners{m_topRounded, m_topRounded, m_bottomRounded, m_bottomRounded};
}

void ZVAudioAlbumDetailItemView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double w = width();
    const double h = height();
    const auto flip = [h](const QRectF &r) { return platform::Geometry::flipped(r, h); };
    if (selected()) {
        const Corners corners = roundedCorners();
        const double r = 4;
        // As a QRectF, a row of 395 by 40 has its right and bottom edges at 395 and 40; QRect
        // would answer one less.
        const QRectF b(rect());
        QPainterPath path;
        // Walks clockwise from the top left. A rounded corner stops its edge 4 points short and
        // bends round the corner point; a square one runs right into it, so highlights above and
        // below each other join without a notch.
        path.moveTo(b.left() + (corners.topLeft ? r : 0), b.top());
        path.lineTo(b.right() - (corners.topRight ? r : 0), b.top());
        if (corners.topRight)
            path.quadTo(b.topRight(), QPointF(b.right(), b.top() + r));
        path.lineTo(b.right(), b.bottom() - (corners.bottomRight ? r : 0));
        if (corners.bottomRight)
            path.quadTo(b.bottomRight(), QPointF(b.right() - r, b.bottom()));
        path.lineTo(b.left() + (corners.bottomLeft ? r : 0), b.bottom());
        if (corners.bottomLeft)
            path.quadTo(b.bottomLeft(), QPointF(b.left(), b.bottom() - r));
        path.lineTo(b.left(), b.top() + (corners.topLeft ? r : 0));
        if (corners.topLeft)
            path.quadTo(b.topLeft(), QPointF(b.left() + r, b.top()));
        path.closeSubpath();
        const bool key = window() && window()->isActiveWindow();
        painter.fillPath(path, key ? NSColorTandemoTheme::TDHighlightBlueBgColor()
                                   : NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor());
    }
    // The name makes room for the speaker behind it.
    double nameWidth = std::min(m_songNameSize.width(), w - 120);
    // With w = 395 the limit is 275. A name of 260 plus 22 for the speaker makes 282, so it is cut
    // to 395 - 142 = 253; a name of 250 needs 272 and stays whole.
    if (!m_iconImage.isNull() && nameWidth + 22 > w - 120)
        nameWidth = w - 142;
    // In a row narrower than 120 the width above is negative, so it is held at 2 or more.
    nameWidth = std::max(2.0, nameWidth);
    const QFont font = NSFontTypography::zorviaDataFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(selected() ? NSColorTandemoTheme::TDAlbumSongHighlightColor()
                              : NSColorTandemoTheme::TDCellTextColor());
    const QRectF nameRect = flip(QRectF(41, 11, nameWidth, std::max(m_songNameSize.height(), 1.0)));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_songName, Qt::ElideRight, nameWidth));
    painter.setPen(selected() ? NSColorTandemoTheme::TDAlbumNumHighlightColor()
                              : NSColorTandemoTheme::TDAlbumNumNormalColor());
    painter.drawText(flip(QRectF(3, 11, 23, 20)), Qt::AlignRight | Qt::AlignVCenter, m_songNum);
    painter.drawText(flip(QRectF(std::trunc(w - 80 - 25), 11, 80, 20)), Qt::AlignRight | Qt::AlignVCenter,
                     m_songDuration);
    if (!m_iconImage.isNull()) {
        const QImage tinted = NSImageDrawing::tintedImageWithColorWithSize(
            m_iconImage, selected() ? QColor(Qt::white) : NSColorTandemoTheme::TDAlbumSpeakerNormalColor(),
            QSizeF(16, 16));
        // The name begins at 41 and the speaker 22 points after its end, hence nameWidth + 63.
        painter.drawImage(flip(QRectF(std::trunc(nameWidth + 63), 12, 16, 16)), tinted);
    }
}
