/*
 * Supplies the look of the login inputs: border pictures, inner field style, left icon area and
 * error badge. Rectangles are computed with a bottom-left origin and flipped by toWidget only when
 * they are drawn, so one that has been flipped must not be passed to the draw functions. The
 * borders loaded into the input are the ones drawState later picks from by visual state.
 */
#include "Views/ZVLoginInputSupport.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ZVLoginInputSupport {

void loadBorders(ZVOneLineInputField &input)
{
    // drawState reads these three borders back from the input, so they have to be loaded before
    // the first paint.
    input.setBorderNormal(
        ZVOneLineInputField::threePartsImageWithCapWidth(QStringLiteral("VK_Login_Input_Border_normal"), 6));
    input.setBorderFocus(
        ZVOneLineInputField::threePartsImageWithCapWidth(QStringLiteral("VK_Login_Input_Border_focus"), 6));
    input.setBorderError(
        ZVOneLineInputField::threePartsImageWithCapWidth(QStringLiteral("VK_Login_Input_Border_error"), 6));
}

void styleInnerField(QLineEdit &field)
{
    field.setFont(NSFontTypography::zorviaLargePlusFont());
    field.setFrame(false);
    QPalette palette = field.palette();
    // With a clear base and no frame, what the parent input paints stays visible behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, NSColorTandemoTheme::TDVKFieldInputDarkColor());
    field.setPalette(palette);
    // Has an effect on macOS only, where it turns off the system's focus ring; the focus border
    // shows the state instead.
    field.setAttribute(Qt::WA_MacShowFocusRect, false);
    field.setGeometry(0, 0, 100, 30);
}

QSizeF leftBackgroundSize()
{
    const QImage bg = NSImageFinderImage::imageNamed(QStringLiteral("VK_Login_Input_LeftBg"));
    return bg.isNull() ? QSizeF(44, 34) : QSizeF(bg.size());
}

QRectF leftButtonRect(const QImage &leftIcon, const QRectF &bounds)
{
    if (leftIcon.isNull())
        return {};
    const QSizeF l = leftBackgroundSize();
    // Slightly smaller than the background picture: the fallback size of 44 x 34 gives a button of
    // 37 x 30.
    return QRectF(bounds.x(), bounds.y(), l.width() - 7, l.height() - 4);
}

QRectF leftButtonIconRect(const QImage &leftIcon, const QRectF &bounds)
{
    if (leftIcon.isNull())
        return {};
    const QRectF lb = leftButtonRect(leftIcon, bounds);
    const qreal w = leftIcon.width() - 5, h = leftIcon.height() - 5;
    // The icon is drawn 5 points smaller each way, centred across the button but vertically in the
    // full bounds, and cut to whole points. An icon 21 wide becomes 16, and in a button 37 wide
    // its offset is 10.5, cut to 10.
    return QRectF(std::trunc(lb.x() + (lb.width() - w) / 2), std::trunc(bounds.y() + (bounds.height() - h) / 2), w, h);
}

QRectF baseErrorRect(const ZVOneLineInputField &input)
{
    const QSizeF e = input.attrError() ? ZVViewDrawing::attributedSize(*input.attrError()) : QSizeF();
    // The badge grows leftwards with its message while its right edge stays 10 points inside the
    // input: for an input 300 wide and a message of 60, x is 212 and the width 78, ending at 290.
    return QRectF(input.width() - e.width() - 28, 7, e.width() + 18, 26);
}

qreal opacityFor(const QLineEdit &field, bool hovered)
{
    // Text or focus outranks hovering, so a filled field never fades when the mouse leaves it.
    if (!field.text().isEmpty() || field.hasFocus())
        return 1.0;
    return hovered ? 1.0 : 0.6;
}

QRectF toWidget(const QRectF &rect, qreal height)
{
    return platform::Geometry::flipped(rect, height);
}

void drawLeftArea(QPainter &painter, const QImage &leftIcon, const QRectF &leftRect, const QRectF &iconRect,
                  qreal height)
{
    if (leftIcon.isNull())
        return;
    // The order is the stacking order: background, then the second picture over it, then the icon
    // on top. A missing picture is skipped.
    for (const char *name : {"VK_Login_Input_LeftBg", "VK_Login_Input_Left"}) {
        const QImage image = NSImageFinderImage::imageNamed(QString::fromLatin1(name));
        if (!image.isNull())
            painter.drawImage(toWidget(leftRect, height), image);
    }
    painter.drawImage(toWidget(iconRect, height), leftIcon);
}

void drawState(QPainter &painter, const ZVOneLineInputField &input, ZVOneLineInputField::VisualState state,
               const QRectF &errorRect)
{
    switch (state) {
    case ZVOneLineInputField::VisualState::Error: {
        input.drawThreePartBorder(painter, input.borderError());
        // The caller passes the rectangle in, so an input can adjust the result of baseErrorRect
        // first.
        const QRectF badge = toWidget(errorRect, input.height());
        // Limits antialiasing to the badge; the caller's painter gets its settings back.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ZVViewDrawing::roundedRectPath(badge, 4), NSColorTandemoTheme::TDRedLineColor());
        // The inset of 5 above and below leaves 16 points for the text in a badge 26 high. Without
        // a message the badge is still filled.
        if (input.attrError())
            ZVViewDrawing::drawAttributedString(painter, *input.attrError(), badge.adjusted(0, 5, 0, -5));
        painter.restore();
        break;
    }
    case ZVOneLineInputField::VisualState::Focus:
        input.drawThreePartBorder(painter, input.borderFocus());
        break;
    case ZVOneLineInputField::VisualState::Normal:
        input.drawThreePartBorder(painter, input.borderNormal());
        break;
    }
}

} // namespace ZVLoginInputSupport
