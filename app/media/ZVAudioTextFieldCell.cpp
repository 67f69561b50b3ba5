/*
 * Lays out and paints a table cell made of an optional icon, a text and an optional speaker image
 * behind the text. The drawing places text and speaker with the same rectangle methods that
 * callers can use. These build on textRectForFrame(), so measured and painted positions agree.
 */
#include "media/ZVAudioTextFieldCell.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSImage+Drawing.h"

#include <QPainter>
#include <algorithm>

ZVAudioTextFieldCell::ZVAudioTextFieldCell(QObject *parent) : ZVCenterIconTextFieldCell(parent) {}

QRectF ZVAudioTextFieldCell::textRectForFrame(const QRectF &frame) const
{
    const bool withIcon = !icon().isNull();
    // A 200 x 30 frame at the origin gives a text area at (15, 10) of 170 x 16; with an icon it
    // starts at 42 and is 151 wide.
    return QRectF(frame.x() + (withIcon ? 42 : 15), frame.y() + 10, frame.width() - (withIcon ? 19 + 30 : 30),
                  frame.height() - 14);
}

double ZVAudioTextFieldCell::textWidthForFrame(const QRectF &frame, double naturalWidth) const
{
    // In that frame without an icon 147 remain: a natural width of 300 is cut to 147, one of 80
    // stays. A very narrow frame gives 0, never a negative width.
    return std::max(0.0, std::min(naturalWidth, textRectForFrame(frame).width() - SpeakerRoom));
}

QRectF ZVAudioTextFieldCell::speakerRectForFrame(const QRectF &frame, double naturalWidth) const
{
    const QRectF text = textRectForFrame(frame);
    return QRectF(text.x() + textWidthForFrame(frame, naturalWidth) + SpeakerGap,
                  frame.y() + (frame.height() - SpeakerSide) * 0.5, SpeakerSide, SpeakerSide);
}

void ZVAudioTextFieldCell::drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView)
{
    (void)controlView;
    ZVCellText text = attributedStringValue();
    text.truncatesTail = true;
    text.alignment = alignment();
    text.font = font();
    text.foreground = isHighlighted() ? QColor(Qt::white) : textColor();
    QRectF textRect = textRectForFrame(cellFrame);
    painter->save();
    painter->setOpacity(alphaValue());
    if (!m_speakerIcon.isNull()) {
        // Measured only after the font is set, since the natural width depends on it.
        const double natural = text.size().width();
        textRect.setWidth(textWidthForFrame(cellFrame, natural));
        text.drawInRect(painter, textRect);
        const QColor tint = isHighlighted() ? QColor(Qt::white) : NSColorTandemoTheme::TDAlbumSpeakerNormalColor();
        const QImage tinted =
            NSImageDrawing::tintedImageWithColorWithSize(m_speakerIcon, tint, QSizeF(SpeakerSide, SpeakerSide));
        painter->drawImage(speakerRectForFrame(cellFrame, natural), tinted);
    } else {
        text.drawInRect(painter, textRect);
    }
    if (!icon().isNull()) {
        const QSizeF size = iconSize();
        const double x = cellFrame.x() + (size.width() > 16 ? 18 : 19);
        painter->drawPixmap(QRectF(QPointF(x, cellFrame.y() + (cellFrame.height() - 16) * 0.5), size), icon(),
                            QRectF(icon().rect()));
    }
    painter->restore();
}

ZVTextFieldCell *ZVAudioTextFieldCell::copy() const
{
    // The copy has no parent, so whoever asks for it has to own it.
    auto *cell = new ZVAudioTextFieldCell;
    copySettingsTo(cell);
    cell->setIcon(icon());
    cell->setAlphaValue(alphaValue());
    cell->m_speakerIcon = m_speakerIcon;
    return cell;
}
