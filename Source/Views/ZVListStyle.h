#pragma once
// The colours, fonts and images the list views, the path bar and the calendar
// draw with, gathered in one place so that every drawing routine names its
// colour by its theme name. The values are those of the application theme;
// images are looked up by name in the resources folder and the caller draws a
// plain shape when one is missing.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

namespace ZVListStyle {

QColor TDControlTextColor();
QColor TDAlbumSpeakerNormalColor();
QColor TDBackgroundLightGrayColor();
QColor TDIntroTextLighterGrayColor();
QColor TDMasterSidebarBgColor();
QColor TDMasterBottombarLineColor();
QColor TDTableGridColor();
QColor TDTableHeaderBgColor();
QColor TDTableHeaderBorderColor();
QColor TDHighlightBlueBgColor();
QColor TDNonKeyHighlightBlueBgColor();
QColor TDBlueButtonBorderColor();
// The two colours of alternating table rows.
QColor alternatingRowColor(int row);

// The colour of a hex text of three or six digits, "#" or "0x" allowed.
QColor colorWithHex(const QString &hex);
// Same hue, saturation and alpha, brightness lowered by the amount (kept within 0..1).
QColor darkenBy(const QColor &color, double amount);

QFont zorviaControlFont();      // system 13
QFont zorviaHeaderCellFont();   // system 13
QFont zorviaSmallControlFont(); // system 11
QFont zorviaNormalFont();       // Helvetica 13
QFont zorviaNormalMinusFont();  // Helvetica 12
QFont zorviaSmallDataFont();    // Helvetica 11

// An image of the resources folder ("images/<name>.png" or ".svg"); null when absent.
QPixmap namedImage(const QString &name);

} // namespace ZVListStyle

namespace ZVListStyle {
// A new image of the size, in the flat colour where the source is opaque and clear elsewhere.
QPixmap tintedImage(const QPixmap &source, const QColor &color, const QSizeF &size);
} // namespace ZVListStyle
