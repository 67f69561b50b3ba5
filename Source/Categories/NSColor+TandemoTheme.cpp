/*
 * Supplies the application's named colours and puts the row colours and font substitutions in
 * force at startup. The colour functions hold no state here: they build their results from RGB or
 * grey fractions, hue values or hex texts, through the small helpers, colorString or
 * NSColorVTExtension, whose cache serves only the colorWithHex variants. Startup takes two steps:
 * a hook run during construction of the application object queues a call, and event processing
 * later runs it and changes the application palette. Colours with an alpha below 1 blend with
 * whatever is painted beneath them.
 */
#include "Categories/NSColor+TandemoTheme.h"

#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"

#include <QApplication>
#include <QPalette>

namespace NSColorTandemoTheme {

namespace {

// Components are fractions from 0 to 1, which is why callers divide 8-bit values by 255.0. An
// integer 255 would make 228 / 255 come out as 0.
QColor deviceRGB(qreal r, qreal g, qreal b, qreal a)
{
    return NSColorVTExtension::colorWithRedGreenBlueAlpha(r, g, b, a);
}

// Repeats one value in all three channels, so 247 / 255.0 gives (247, 247, 247) as an ordinary RGB
// colour.
QColor deviceGrey(qreal white, qreal alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// Takes the hue in degrees because QColor wants a fraction of the circle: 221 becomes 221 / 360,
// about 0.614. The result keeps the HSV spec, and QColor's equality also compares specs, so it
// does not equal an RGB colour that looks the same.
QColor hsb(qreal hueDegrees, qreal saturation, qreal brightness, qreal alpha)
{
    return QColor::fromHsvF(float(hueDegrees / 360.0), float(saturation), float(brightness), float(alpha));
}

// The theme's row colours and font families are in force for the whole
// process once the application object runs its first events, before any
// window shows, without each program having to ask for them.
void installThemeAtStartup()
{
    // The startup hook runs while the application object is still being constructed. Queuing
    // postpones the lambda until events are processed, when construction is complete and the
    // palette can be read and replaced.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // In a program with a plain QCoreApplication this call returns without effect, while
            // the font substitutions below are still requested.
            installAlternatingRowColors();
            NSFontTypography::installFontSubstitutions();
        },
        Qt::QueuedConnection);
}

} // namespace

// Registers the hook during static initialisation of this file; Qt then calls it whenever a
// QCoreApplication or a subclass is created.
Q_COREAPP_STARTUP_FUNCTION(installThemeAtStartup)

QColor colorString(const QString &text)
{
    // Failure gives an invalid QColor, unlike colorWithHex, which throws. The text is parsed on
    // each call and never enters the hex cache.
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // The length decides between the two layouts, so it is checked as well as the number: "fff"
    // parses as hexadecimal but is rejected for having three digits.
    if (!ok || (text.size() != 6 && text.size() != 8))
        return QColor();
    // Six digits leave the top byte zero, which would mean fully transparent, so alpha is set to
    // 255 for them. With "66000000" the top byte is 0x66 = 102, giving black at alpha 102 / 255 =
    // 0.4.
    const int alpha = text.size() == 8 ? int((value >> 24) & 0xff) : 255;
    return deviceRGB(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0,
                     alpha / 255.0);
}

// The order matters: installAlternatingRowColors reads index 0 as Base and index 1 as
// AlternateBase.
QList<QColor> controlAlternatingRowBackgroundColors()
{
    return {QColor(Qt::white), deviceGrey(247 / 255.0, 1)};
}

void installAlternatingRowColors()
{
    // Palettes belong to QApplication, so a console or non-widget application is left alone.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QList<QColor> rows = controlAlternatingRowBackgroundColors();
    // Starting from a copy of the current palette keeps the other roles as they are. Setting a
    // role without a group covers the active, inactive and disabled states alike. Base is also the
    // usual background of text entry widgets, so they are affected too.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, rows.at(0));
    palette.setColor(QPalette::AlternateBase, rows.at(1));
    QApplication::setPalette(palette);
}

// Black at 5 percent; over white this shows as a grey of about 242.
QColor TDLeftSideLineColor()
{
    return NSColorVTExtension::colorWithWhiteAlpha(0, 0.05);
}

QColor TDLineColor()
{
    return deviceRGB(228 / 255.0, 228 / 255.0, 228 / 255.0, 1);
}

QColor TDBackgroundLightGrayColor()
{
    return deviceRGB(250 / 255.0, 250 / 255.0, 250 / 255.0, 1);
}

QColor TDRedLineColor()
{
    return deviceRGB(232 / 255.0, 92 / 255.0, 87 / 255.0, 1);
}

// These fractions are not 255ths; they come to roughly (187, 187, 190).
QColor TDLeftSideBatteryColor()
{
    return deviceRGB(0.732, 0.735, 0.745, 1);
}

// The leading "cc" is alpha, 204 / 255 = 0.8, over black.
QColor TDMobileDiskInfoTitleColor()
{
    return colorString(QStringLiteral("cc000000"));
}

QColor TDMobileDiskInfoColor()
{
    return colorString(QStringLiteral("66000000"));
}

QColor TDIntroTextGrayColor()
{
    return deviceRGB(128 / 255.0, 128 / 255.0, 128 / 255.0, 1);
}

QColor TDIntroTextLightGrayColor()
{
    return deviceRGB(148 / 255.0, 148 / 255.0, 148 / 255.0, 1);
}

// Unlike the two opaque intro greys above, this is black at alpha 0.22, about grey 199 on white
// and darker on a darker ground.
QColor TDIntroTextLighterGrayColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.22);
}

QColor TDLightestGrayTextColor()
{
    return deviceRGB(230 / 255.0, 230 / 255.0, 230 / 255.0, 1);
}

QColor TDControlTextColor()
{
    return deviceRGB(91 / 255.0, 92 / 255.0, 98 / 255.0, 1);
}

QColor TDCellTextColor()
{
    return deviceRGB(49 / 255.0, 50 / 255.0, 55 / 255.0, 1);
}

QColor TDCellTextLightColor()
{
    return deviceRGB(143 / 255.0, 146 / 255.0, 151 / 255.0, 1);
}

QColor TDLinkTextColor()
{
    return deviceRGB(64 / 255.0, 108 / 255.0, 211 / 255.0, 1);
}

QColor TDBlueButtonTopColor()
{
    return deviceRGB(111 / 255.0, 151 / 255.0, 231 / 255.0, 1);
}

QColor TDBlueButtonBottomColor()
{
    return deviceRGB(92 / 255.0, 129 / 255.0, 227 / 255.0, 1);
}

// Comes to about RGB (66, 113, 214), darker than both the top and bottom colours of the blue
// button.
QColor TDBlueButtonBorderColor()
{
    return hsb(221, 0.69, 0.84, 1);
}

QColor TDRedButtonTopColor()
{
    return deviceRGB(235 / 255.0, 106 / 255.0, 99 / 255.0, 1);
}

QColor TDRedButtonBottomColor()
{
    return deviceRGB(227 / 255.0, 76 / 255.0, 70 / 255.0, 1);
}

QColor TDRedButtonBorderColor()
{
    return deviceRGB(197 / 255.0, 46 / 255.0, 40 / 255.0, 1);
}

QColor TDRightTopNavBgColor()
{
    return deviceGrey(245 / 255.0, 1);
}

QColor TDTableGridColor()
{
    return deviceGrey(239 / 255.0, 1);
}

QColor TDTableHeaderBgColor()
{
    return deviceGrey(252 / 255.0, 1);
}

QColor TDTableHeaderBorderColor()
{
    return deviceGrey(221 / 255.0, 1);
}

// Forwards to the item view colour, so changing that one changes this highlight as well; the
// non-key variant below does the same with the grey.
QColor TDHighlightBlueBgColor()
{
    return TDItemViewSelectionBlueColor();
}

QColor TDNonKeyHighlightBlueBgColor()
{
    return TDItemViewSelectionGrayColor();
}

QColor TDItemViewSelectionBlueColor()
{
    return deviceRGB(84 / 255.0, 133 / 255.0, 244 / 255.0, 1);
}

QColor TDItemViewSelectionGrayColor()
{
    return deviceGrey(146 / 255.0, 1);
}

QColor TDVKIntroTitleDarkGrayColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.7);
}

QColor TDVKIntroSubTitleGrayColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.4);
}

QColor TDVKFieldInputDarkColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.8);
}

// Same RGB as TDItemViewSelectionBlueColor at half alpha. The numbers are repeated rather than
// shared, so a change there does not reach this function; the grey variant below is in the same
// position.
QColor TDVKItemViewSelectionBlueColor()
{
    return deviceRGB(84 / 255.0, 133 / 255.0, 244 / 255.0, 0.5);
}

QColor TDVKItemViewSelectionGrayColor()
{
    return deviceGrey(146 / 255.0, 0.5);
}

QColor TDAlbumSongNormalColor()
{
    return deviceRGB(49 / 255.0, 50 / 255.0, 51 / 255.0, 1);
}

QColor TDAlbumSongHighlightColor()
{
    return QColor(Qt::white);
}

QColor TDAlbumNumNormalColor()
{
    return deviceRGB(11 / 255.0, 11 / 255.0, 13 / 255.0, 0.45);
}

QColor TDAlbumNumHighlightColor()
{
    return QColor(Qt::white);
}

QColor TDAlbumSpeakerNormalColor()
{
    return deviceRGB(131 / 255.0, 132 / 255.0, 135 / 255.0, 1);
}

QColor TDAlbumArtworkBorderColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.12);
}

QColor TDAudioPlayerPlayedBarBorderColor()
{
    return deviceRGB(94 / 255.0, 125 / 255.0, 196 / 255.0, 1);
}

// Alpha 0x9a is 154 / 255, about 0.604, one 8-bit step above the 0.6 used by
// TDPreferenceSubTitleColor.
QColor TDMasterWindowTitleTextColor()
{
    return colorString(QStringLiteral("9a000000"));
}

QColor TDMasterSplitViewLineColor()
{
    return colorString(QStringLiteral("e1e1d1"));
}

QColor TDMasterSidebarMainBgColor()
{
    return colorString(QStringLiteral("ffffff"));
}

QColor TDMasterSidebarBgColor()
{
    return colorString(QStringLiteral("fafafa"));
}

QColor TDMasterBottombarLineColor()
{
    return colorString(QStringLiteral("e0e0e0"));
}

QColor TDMasterSidebarHighlightBgColor()
{
    return colorString(QStringLiteral("ededed"));
}

QColor TDMasterSidebarLineColor()
{
    return colorString(QStringLiteral("ebebeb"));
}

QColor TDMasterSidebarHighlightLineColor()
{
    return colorString(QStringLiteral("e0e0e0"));
}

QColor TDMasterSidebarTitleTextColor()
{
    return colorString(QStringLiteral("9a000000"));
}

QColor TDMasterSidebarTitleSelectedTextColor()
{
    return colorString(QStringLiteral("cc000000"));
}

QColor TDMasterSidebarBadgeTextColor()
{
    return colorString(QStringLiteral("4c000000"));
}

QColor TDMasterSidebarBadgeSelectedTextColor()
{
    return colorString(QStringLiteral("cc000000"));
}

QColor TDPreferenceTitleDarkColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.9);
}

QColor TDPreferenceSubTitleColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.6);
}

QColor TDEntranceBottomTextColor()
{
    return deviceRGB(0 / 255.0, 0 / 255.0, 0 / 255.0, 0.6);
}

QColor TDPhotoEmptyTitleColor()
{
    return colorString(QStringLiteral("4c000000"));
}

QColor TDPhotoSyncConfigContentColor()
{
    return colorString(QStringLiteral("9a000000"));
}

// Alpha 0x80 is 128 / 255, about 0.502, so slightly more than half.
QColor TDPhotoZoomTitleColor()
{
    return colorString(QStringLiteral("80000000"));
}

QColor TDPhotoGarbageNoticeColor()
{
    return colorString(QStringLiteral("66000000"));
}

QColor TDPhotoDstAlbumTitleColor()
{
    return colorString(QStringLiteral("66000000"));
}

QColor TDPhotoPopoverBgColor()
{
    return colorString(QStringLiteral("ffffff"));
}

QColor TDPhotoPopoverHoverBgColor()
{
    return colorString(QStringLiteral("f2f2f2"));
}

QColor TDPhotoPopoverLineColor()
{
    return colorString(QStringLiteral("ebebeb"));
}

QColor TDPhotoPopoverTextColor()
{
    return colorString(QStringLiteral("9a000000"));
}

// Hex 31, 32, 37 is (49, 50, 55), the same opaque colour as TDCellTextColor.
QColor TDPhotoInfoPopoverTitleColor()
{
    return colorString(QStringLiteral("313237"));
}

QColor TDPhotoAlbumsPopoverSelectionBgColor()
{
    return colorString(QStringLiteral("f2f2f2"));
}

QColor TDPhotoAlbumsPopoverTitleColor()
{
    return colorString(QStringLiteral("66000000"));
}

// The cache keeps one opaque entry for "000000"; the alpha is set on the caller's copy. The
// functions using this text with alphas 0.12, 0.25, 0.08 and 0.1 therefore share the entry without
// affecting one another.
QColor TDPhotoPreviewImageBorderColor()
{
    return NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("000000"), 0.12);
}

QColor TDPhotoPreviewImageShadowColor()
{
    return NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("000000"), 0.25);
}

QColor TDPhotoSyncCoverTextColor()
{
    return QColor(Qt::white);
}

// The five base colours are given as hue, saturation and brightness; this one is about RGB (74,
// 128, 255).
QColor TDBaseBlueColor()
{
    return hsb(222, 0.71, 1, 1);
}

QColor TDBaseRedColor()
{
    return hsb(4, 0.72, 0.93, 1);
}

QColor TDBasePurpleColor()
{
    return hsb(272, 0.53, 0.86, 1);
}

QColor TDBaseGreenColor()
{
    return hsb(109, 0.69, 0.77, 1);
}

QColor TDBaseYellowColor()
{
    return hsb(34, 0.74, 1, 1);
}

QColor QNSidebarSectionTextColor()
{
    return colorString(QStringLiteral("4c000000"));
}

QColor QNSidebarTextColor()
{
    return colorString(QStringLiteral("cc000000"));
}

QColor QNMainSplitViewLineColor()
{
    return colorString(QStringLiteral("e5e5e5"));
}

QColor QNEmptyViewTitleColor()
{
    return colorString(QStringLiteral("4c000000"));
}

// Alpha 0x33 is 51 / 255, exactly 0.2, weaker than the title's 0x4c, about 0.3.
QColor QNEmptyViewSubTitleColor()
{
    return colorString(QStringLiteral("33000000"));
}

QColor TDQNExpandTextColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("ffffff"));
}

QColor TDQNExpandTextShadowColor()
{
    return NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("000000"), 0.08);
}

// Translucent white, so it only shows against a darker background; the strike-through colour below
// is fainter still at 0.3.
QColor TDQNExpandFinishedTextColor()
{
    return NSColorVTExtension::colorWithWhiteAlpha(1, 0.4);
}

QColor TDQNExpandTextStrikeThoughColor()
{
    return NSColorVTExtension::colorWithWhiteAlpha(1, 0.3);
}

QColor QNSelectedBorderBackgrouldColor()
{
    return QColor(Qt::white);
}

QColor QNSelectedBorderColor()
{
    return NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("000000"), 0.1);
}

QColor QNTimeReminderTextColor()
{
    return NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("ffffff"), 0.8);
}

// Parsed on first use and then served from the hex cache. colorWithHex throws unless three or six
// characters remain after stripping the prefix and hashes, so keep that length when editing these
// texts.
QColor ZVVerticalScrollerFillColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("bdbdbd"));
}

QColor HUDTextColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("986b41"));
}

QColor HUDBgColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("fff7df"));
}

QColor HUDBorderColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("c8a284"));
}

} // namespace NSColorTandemoTheme
