// Theme colours: the hex colour parser and its cache, derived colours, every
// named colour and gradient against its stated value, and the debug colours.
#include "Categories/NSColor+Debug.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSGradient+TandemoTheme.h"

#include <QApplication>
#include <QSet>
#include <QTableView>
#include <gtest/gtest.h>

using namespace NSColorVTExtension;

namespace {

// The tolerance is shared by expectRgba and the direct HSV checks below. At about 0.00195 it
// absorbs 16-bit storage, float rounding and expected values written to six decimals. It is still
// just under half an 8-bit step (1/510, about 0.00196), so a component that is one level out of
// 255 off fails.
constexpr double kTolerance = 1.0 / 512; // Qt keeps 16-bit components

// Compares a colour of whichever spec with red, green, blue and alpha fractions from 0 to 1.
// Failures are reported at the lines of this helper, not at the caller's, so the text in what has
// to identify the case.
void expectRgba(const QColor &color, double r, double g, double b, double a, const std::string &what)
{
    // ASSERT leaves only this helper, so a caller's loop goes on with its next case. Without the
    // check, an invalid colour would be compared as if its components meant something.
    ASSERT_TRUE(color.isValid()) << what;
    float cr, cg, cb, ca;
    // The colours passed in may be held as HSV, as the derived ones are, so they are converted
    // before the components are read.
    color.toRgb().getRgbF(&cr, &cg, &cb, &ca);
    EXPECT_NEAR(cr, r, kTolerance) << what << " red";
    EXPECT_NEAR(cg, g, kTolerance) << what << " green";
    EXPECT_NEAR(cb, b, kTolerance) << what << " blue";
    EXPECT_NEAR(ca, a, kTolerance) << what << " alpha";
}

// One accepted text with the components it must give, on the 0 to 255 scale. The test divides them
// by 255 before comparing.
struct HexCase
{
    const char *text;
    int r, g, b;
};

} // namespace

// The cases pin down how lenient the parser is. Three digits are doubled, so abc gives aa, bb, cc,
// and hashes are dropped wherever they stand, so a#b#c reads the same. Six characters are read as
// three pairs, and each pair stops at its first unreadable character: 8zz000 splits into 8z, z0
// and 00, giving 8, 0, 0. A leading space is skipped, so the first pair of " f00ff" is 15.
TEST(HexColor, ParsesShortLongPrefixedAndSloppyForms)
{
    const HexCase cases[] = {
        {"#fff", 255, 255, 255},     {"fff", 255, 255, 255},        {"0xfff", 255, 255, 255},
        {"0XFFF", 255, 255, 255},    {"abc", 0xaa, 0xbb, 0xcc},     {"##abc", 0xaa, 0xbb, 0xcc},
        {"a#b#c", 0xaa, 0xbb, 0xcc}, {"#5C85E5", 0x5c, 0x85, 0xe5}, {"zz8000", 0, 128, 0},
        {"8zz000", 8, 0, 0},         {" f00ff", 15, 0, 255},        {"000000", 0, 0, 0},
    };
    for (const HexCase &c : cases) {
        const QColor color = colorWithHex(QString::fromLatin1(c.text));
        // The expected alpha is 1.0 throughout, since plain hex text carries no alpha.
        expectRgba(color, c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0, c.text);
    }
}

// The length that counts is what remains after the prefix and the hashes are removed, and it must
// be three or six. "#0xabc" is refused because 0x counts as a prefix only at the very start:
// dropping the hash leaves 0xabc, five characters. "0x#abcd" loses both and is left with four.
TEST(HexColor, TextsOfOtherLengthsRaiseInvalidHexAndCacheNothing)
{
    const char *bad[] = {"", "#", "0x", "12345", "1234567", "#0xabc", "ab", "0x#abcd"};
    for (const char *text : bad) {
        const QString t = QString::fromLatin1(text);
        // A try block is used instead of EXPECT_THROW because the message is checked too.
        // ADD_FAILURE is reached only when the call returns normally.
        try {
            colorWithHex(t);
            ADD_FAILURE() << "no exception for \"" << text << "\"";
        } catch (const InvalidHexException &e) {
            EXPECT_STREQ(e.what(), "Hex color not three or six characters excluding hash");
            EXPECT_EQ(InvalidHexException::name(), QStringLiteral("InvalidHexException"));
        }
        // A refused text must leave no cache entry. Otherwise a second request for it could be
        // answered from the cache without raising the exception.
        EXPECT_FALSE(isHexColorCached(t)) << text;
    }
    // The alpha variant must refuse a bad length in the same way, and not return a translucent
    // colour built from nothing.
    EXPECT_THROW(colorWithHexWithAlphaComponent(QStringLiteral("12345"), 0.5), InvalidHexException);
}

// A QString may hold a NUL and still count six characters, so this text passes the length check.
// Reading then stops at the third character: the first pair gives 255, and green and blue stay 0
// although the text still ends in ff.
TEST(HexColor, NulCharacterEndsTheWalkAndLaterGroupsReadAsZero)
{
    QString text = QStringLiteral("ff00ff");
    // The NUL is written in afterwards because it replaces one character and keeps the length at
    // six.
    text[2] = QChar(0);
    expectRgba(colorWithHex(text), 1.0, 0, 0, 1, "ff\\0 0ff");
}

// One parse stores the colour under two keys, the text as given (#d1e) and the text with its hash
// removed (d1e), so either spelling is found later.
TEST(HexColor, CacheKeysTheWorkingTextAndTheGivenText)
{
    // This holds only while nothing has parsed d1e earlier in the same process, because the cache
    // outlives a single test. Other tests should therefore not use this text, in either case.
    EXPECT_FALSE(isHexColorCached(QStringLiteral("d1e")));
    colorWithHex(QStringLiteral("#d1e"));
    EXPECT_TRUE(isHexColorCached(QStringLiteral("#d1e")));
    EXPECT_TRUE(isHexColorCached(QStringLiteral("d1e")));
    // Case matters to the cache: FFF is parsed anew, to the same colour.
    EXPECT_FALSE(isHexColorCached(QStringLiteral("D1E")));
    // The upper-case lookup has to come before this line, since this call is what puts D1E into
    // the cache. QColor equality compares the spec and the stored components exactly, with no
    // tolerance.
    EXPECT_EQ(colorWithHex(QStringLiteral("D1E")), colorWithHex(QStringLiteral("d1e")));
    EXPECT_TRUE(isHexColorCached(QStringLiteral("D1E")));
}

// Alpha must be applied to a copy. If it were set on the cached colour, later requests for plain
// 000000 would come back at 0.12 instead of opaque.
TEST(HexColor, AlphaVariantLeavesTheCachedOpaqueColourAlone)
{
    const QColor translucent = colorWithHexWithAlphaComponent(QStringLiteral("000000"), 0.12);
    EXPECT_NEAR(translucent.alphaF(), 0.12, kTolerance);
    // Exact comparison works here because full alpha is stored as 65535 of 65535, which reads back
    // as exactly 1.
    EXPECT_EQ(colorWithHex(QStringLiteral("000000")).alphaF(), 1.0f);
}

// The text has the form #RRGGBB in upper case, with alpha left out: the half-transparent orange
// gives the same text as the opaque one. A component of 0.5 is 127.5 on the 255 scale and must
// come out as 7F, so the fraction is cut off; rounding up would give 80. The entries 7f7f7f and
// 5c85e5 check that whole 8-bit values survive this cut without losing a level.
TEST(HexColor, HexTextOfColours)
{
    // The last two entries cover colours that are not plain RGB: white held as HSV is converted
    // first, and an invalid QColor yields black's text instead of an empty string.
    struct Case
    {
        QColor color;
        const char *hex;
    } cases[] = {
        {QColor::fromRgbF(1, 0.5f, 0), "#FF7F00"},
        {QColor::fromRgbF(1, 0.5f, 0, 0.5f), "#FF7F00"},
        {colorWithHex(QStringLiteral("7f7f7f")), "#7F7F7F"},
        {colorWithHex(QStringLiteral("5c85e5")), "#5C85E5"},
        {QColor::fromHsvF(0, 0, 1), "#FFFFFF"},
        {QColor(), "#000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hexColor(c.color), QString::fromLatin1(c.hex)) << c.hex;
}

// The helpers work on HSV components by adding and subtracting, not by scaling: darkening 0.5 by
// 0.2 gives 0.3, where scaling would give 0.4. Hue and alpha pass through unchanged.
TEST(DerivedColours, BrightnessSaturationAndInversion)
{
    // All four components differ from 0 and 1, so a change in either direction shows, and the
    // alpha of 0.8 reveals a helper that drops it.
    const QColor base = QColor::fromHsvF(0.5f, 0.6f, 0.5f, 0.8f);
    EXPECT_FALSE(colorIsDarkThan(base, 0.5));
    EXPECT_TRUE(colorIsDarkThan(base, 0.51));
    // This case tells HSV value from HSL lightness. The lightness of base is 0.5 * (1 - 0.6 / 2) =
    // 0.35, which would count as darker than 0.49, while its value of 0.5 does not.
    EXPECT_FALSE(colorIsDarkThan(base, 0.49));

    // Each row holds a result and the hue, saturation and value expected of it. A positive amount
    // lowers the component and a negative one raises it, so amounts 0.1 and -0.2 turn saturation
    // 0.6 and value 0.5 into 0.5 and 0.7. The last row would reach 0.1 - 0.3 = -0.2 and must stop
    // at 0.
    struct Case
    {
        QColor result;
        float h, s, v;
        const char *what;
    } cases[] = {
        {darkenBy(base, 0.2), 0.5f, 0.6f, 0.3f, "darken"},
        {darkenBy(base, -0.1), 0.5f, 0.6f, 0.6f, "negative darken brightens"},
        {saturateBy(base, 0.25), 0.5f, 0.35f, 0.5f, "saturate pales"},
        {saturateByDarkenBy(base, 0.1, -0.2), 0.5f, 0.5f, 0.7f, "both"},
        {darkenBy(QColor::fromHsvF(0.5f, 0.6f, 0.1f), 0.3), 0.5f, 0.6f, 0.0f, "below black pins to black"},
    };
    for (const Case &c : cases) {
        // QColor::fromHsvF returns an invalid colour for a component out of range, so this is
        // where a missing clamp would show. Being in the test body, the ASSERT ends the whole
        // test.
        ASSERT_TRUE(c.result.isValid()) << c.what;
        const QColor hsv = c.result.toHsv();
        // Hue means nothing at value 0, so it is not compared for the row pinned to black.
        if (c.v > 0) {
            EXPECT_NEAR(hsv.hsvHueF(), c.h, kTolerance) << c.what;
        }
        // Saturation is compared even for black, so that result has to stay in HSV form. Black
        // converted to RGB and back would report saturation 0, not 0.6.
        EXPECT_NEAR(hsv.hsvSaturationF(), c.s, kTolerance) << c.what;
        EXPECT_NEAR(hsv.valueF(), c.v, kTolerance) << c.what;
    }
    EXPECT_NEAR(darkenBy(base, 0.2).alphaF(), 0.8, kTolerance);
    // Inversion takes each colour component from 1, so 0.2, 0.4 and 1.0 become 0.8, 0.6 and 0, and
    // leaves alpha at 0.3.
    expectRgba(invert(QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.3f)), 0.8, 0.6, 0.0, 0.3, "invert");
}

// A grey made from one white level must carry that level in red, green and blue. The spec is
// checked by itself because expectRgba converts its input and would accept a grey held in another
// form.
TEST(DerivedColours, WhiteAlphaIsAnRgbColour)
{
    const QColor grey = colorWithWhiteAlpha(0.5, 1);
    EXPECT_EQ(grey.spec(), QColor::Rgb);
    expectRgba(grey, 0.5, 0.5, 0.5, 1, "grey");
    expectRgba(blackColorWithAlpha(0.25), 0, 0, 0, 0.25, "black");
}

namespace {

// Ties a colour function to its expected components. The table stores a function pointer and not a
// colour, so the colour is built when the test runs and not during static initialisation.
struct NamedColour
{
    const char *name;
    QColor (*make)();
    double r, g, b, a;
};

const NamedColour kNamedColours[] = {
    {"TDLeftSideLineColor", &NSColorTandemoTheme::TDLeftSideLineColor, 0.000000, 0.000000, 0.000000, 0.050000},
    {"TDLineColor", &NSColorTandemoTheme::TDLineColor, 0.894118, 0.894118, 0.894118, 1.000000},
    {"TDBackgroundLightGrayColor", &NSColorTandemoTheme::TDBackgroundLightGrayColor, 0.980392, 0.980392, 0.980392,
     1.000000},
    {"TDRedLineColor", &NSColorTandemoTheme::TDRedLineColor, 0.909804, 0.360784, 0.341176, 1.000000},
    {"TDLeftSideBatteryColor", &NSColorTandemoTheme::TDLeftSideBatteryColor, 0.732000, 0.735000, 0.745000, 1.000000},
    {"TDMobileDiskInfoTitleColor", &NSColorTandemoTheme::TDMobileDiskInfoTitleColor, 0.000000, 0.000000, 0.000000,
     0.800000},
    {"TDMobileDiskInfoColor", &NSColorTandemoTheme::TDMobileDiskInfoColor, 0.000000, 0.000000, 0.000000, 0.400000},
    {"TDIntroTextGrayColor", &NSColorTandemoTheme::TDIntroTextGrayColor, 0.501961, 0.501961, 0.501961, 1.000000},
    {"TDIntroTextLightGrayColor", &NSColorTandemoTheme::TDIntroTextLightGrayColor, 0.580392, 0.580392, 0.580392,
     1.000000},
    {"TDIntroTextLighterGrayColor", &NSColorTandemoTheme::TDIntroTextLighterGrayColor, 0.000000, 0.000000, 0.000000,
     0.220000},
    {"TDLightestGrayTextColor", &NSColorTandemoTheme::TDLightestGrayTextColor, 0.901961, 0.901961, 0.901961, 1.000000},
    {"TDControlTextColor", &NSColorTandemoTheme::TDControlTextColor, 0.356863, 0.360784, 0.384314, 1.000000},
    {"TDCellTextColor", &NSColorTandemoTheme::TDCellTextColor, 0.192157, 0.196078, 0.215686, 1.000000},
    {"TDCellTextLightColor", &NSColorTandemoTheme::TDCellTextLightColor, 0.560784, 0.572549, 0.592157, 1.000000},
    {"TDLinkTextColor", &NSColorTandemoTheme::TDLinkTextColor, 0.250980, 0.423529, 0.827451, 1.000000},
    {"TDBlueButtonTopColor", &NSColorTandemoTheme::TDBlueButtonTopColor, 0.435294, 0.592157, 0.905882, 1.000000},
    {"TDBlueButtonBottomColor", &NSColorTandemoTheme::TDBlueButtonBottomColor, 0.360784, 0.505882, 0.890196, 1.000000},
    {"TDBlueButtonBorderColor", &NSColorTandemoTheme::TDBlueButtonBorderColor, 0.260400, 0.443940, 0.840000, 1.000000},
    {"TDRedButtonTopColor", &NSColorTandemoTheme::TDRedButtonTopColor, 0.921569, 0.415686, 0.388235, 1.000000},
    {"TDRedButtonBottomColor", &NSColorTandemoTheme::TDRedButtonBottomColor, 0.890196, 0.298039, 0.274510, 1.000000},
    {"TDRedButtonBorderColor", &NSColorTandemoTheme::TDRedButtonBorderColor, 0.772549, 0.180392, 0.156863, 1.000000},
    {"TDRightTopNavBgColor", &NSColorTandemoTheme::TDRightTopNavBgColor, 0.960784, 0.960784, 0.960784, 1.000000},
    {"TDTableGridColor", &NSColorTandemoTheme::TDTableGridColor, 0.937255, 0.937255, 0.937255, 1.000000},
    {"TDTableHeaderBgColor", &NSColorTandemoTheme::TDTableHeaderBgColor, 0.988235, 0.988235, 0.988235, 1.000000},
    {"TDTableHeaderBorderColor", &NSColorTandemoTheme::TDTableHeaderBorderColor, 0.866667, 0.866667, 0.866667,
     1.000000},
    {"TDHighlightBlueBgColor", &NSColorTandemoTheme::TDHighlightBlueBgColor, 0.329412, 0.521569, 0.956863, 1.000000},
    {"TDNonKeyHighlightBlueBgColor", &NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor, 0.572549, 0.572549, 0.572549,
     1.000000},
    {"TDItemViewSelectionBlueColor", &NSColorTandemoTheme::TDItemViewSelectionBlueColor, 0.329412, 0.521569, 0.956863,
     1.000000},
    {"TDItemViewSelectionGrayColor", &NSColorTandemoTheme::TDItemViewSelectionGrayColor, 0.572549, 0.572549, 0.572549,
     1.000000},
    {"TDVKIntroTitleDarkGrayColor", &NSColorTandemoTheme::TDVKIntroTitleDarkGrayColor, 0.000000, 0.000000, 0.000000,
     0.700000},
    {"TDVKIntroSubTitleGrayColor", &NSColorTandemoTheme::TDVKIntroSubTitleGrayColor, 0.000000, 0.000000, 0.000000,
     0.400000},
    {"TDVKFieldInputDarkColor", &NSColorTandemoTheme::TDVKFieldInputDarkColor, 0.000000, 0.000000, 0.000000, 0.800000},
    {"TDVKItemViewSelectionBlueColor", &NSColorTandemoTheme::TDVKItemViewSelectionBlueColor, 0.329412, 0.521569,
     0.956863, 0.500000},
    {"TDVKItemViewSelectionGrayColor", &NSColorTandemoTheme::TDVKItemViewSelectionGrayColor, 0.572549, 0.572549,
     0.572549, 0.500000},
    {"TDAlbumSongNormalColor", &NSColorTandemoTheme::TDAlbumSongNormalColor, 0.192157, 0.196078, 0.200000, 1.000000},
    {"TDAlbumSongHighlightColor", &NSColorTandemoTheme::TDAlbumSongHighlightColor, 1.000000, 1.000000, 1.000000,
     1.000000},
    {"TDAlbumNumNormalColor", &NSColorTandemoTheme::TDAlbumNumNormalColor, 0.043137, 0.043137, 0.050980, 0.450000},
    {"TDAlbumNumHighlightColor", &NSColorTandemoTheme::TDAlbumNumHighlightColor, 1.000000, 1.000000, 1.000000,
     1.000000},
    {"TDAlbumSpeakerNormalColor", &NSColorTandemoTheme::TDAlbumSpeakerNormalColor, 0.513725, 0.517647, 0.529412,
     1.000000},
    {"TDAlbumArtworkBorderColor", &NSColorTandemoTheme::TDAlbumArtworkBorderColor, 0.000000, 0.000000, 0.000000,
     0.120000},
    {"TDAudioPlayerPlayedBarBorderColor", &NSColorTandemoTheme::TDAudioPlayerPlayedBarBorderColor, 0.368627, 0.490196,
     0.768627, 1.000000},
    {"TDMasterWindowTitleTextColor", &NSColorTandemoTheme::TDMasterWindowTitleTextColor, 0.000000, 0.000000, 0.000000,
     0.603922},
    {"TDMasterSplitViewLineColor", &NSColorTandemoTheme::TDMasterSplitViewLineColor, 0.882353, 0.882353, 0.819608,
     1.000000},
    {"TDMasterSidebarMainBgColor", &NSColorTandemoTheme::TDMasterSidebarMainBgColor, 1.000000, 1.000000, 1.000000,
     1.000000},
    {"TDMasterSidebarBgColor", &NSColorTandemoTheme::TDMasterSidebarBgColor, 0.980392, 0.980392, 0.980392, 1.000000},
    {"TDMasterBottombarLineColor", &NSColorTandemoTheme::TDMasterBottombarLineColor, 0.878431, 0.878431, 0.878431,
     1.000000},
    {"TDMasterSidebarHighlightBgColor", &NSColorTandemoTheme::TDMasterSidebarHighlightBgColor, 0.929412, 0.929412,
     0.929412, 1.000000},
    {"TDMasterSidebarLineColor", &NSColorTandemoTheme::TDMasterSidebarLineColor, 0.921569, 0.921569, 0.921569,
     1.000000},
    {"TDMasterSidebarHighlightLineColor", &NSColorTandemoTheme::TDMasterSidebarHighlightLineColor, 0.878431, 0.878431,
     0.878431, 1.000000},
    {"TDMasterSidebarTitleTextColor", &NSColorTandemoTheme::TDMasterSidebarTitleTextColor, 0.000000, 0.000000, 0.000000,
     0.603922},
    {"TDMasterSidebarTitleSelectedTextColor", &NSColorTandemoTheme::TDMasterSidebarTitleSelectedTextColor, 0.000000,
     0.000000, 0.000000, 0.800000},
    {"TDMasterSidebarBadgeTextColor", &NSColorTandemoTheme::TDMasterSidebarBadgeTextColor, 0.000000, 0.000000, 0.000000,
     0.298039},
    {"TDMasterSidebarBadgeSelectedTextColor", &NSColorTandemoTheme::TDMasterSidebarBadgeSelectedTextColor, 0.000000,
     0.000000, 0.000000, 0.800000},
    {"TDPreferenceTitleDarkColor", &NSColorTandemoTheme::TDPreferenceTitleDarkColor, 0.000000, 0.000000, 0.000000,
     0.900000},
    {"TDPreferenceSubTitleColor", &NSColorTandemoTheme::TDPreferenceSubTitleColor, 0.000000, 0.000000, 0.000000,
     0.600000},
    {"TDEntranceBottomTextColor", &NSColorTandemoTheme::TDEntranceBottomTextColor, 0.000000, 0.000000, 0.000000,
     0.600000},
    {"TDPhotoEmptyTitleColor", &NSColorTandemoTheme::TDPhotoEmptyTitleColor, 0.000000, 0.000000, 0.000000, 0.298039},
    {"TDPhotoSyncConfigContentColor", &NSColorTandemoTheme::TDPhotoSyncConfigContentColor, 0.000000, 0.000000, 0.000000,
     0.603922},
    {"TDPhotoZoomTitleColor", &NSColorTandemoTheme::TDPhotoZoomTitleColor, 0.000000, 0.000000, 0.000000, 0.501961},
    {"TDPhotoGarbageNoticeColor", &NSColorTandemoTheme::TDPhotoGarbageNoticeColor, 0.000000, 0.000000, 0.000000,
     0.400000},
    {"TDPhotoDstAlbumTitleColor", &NSColorTandemoTheme::TDPhotoDstAlbumTitleColor, 0.000000, 0.000000, 0.000000,
     0.400000},
    {"TDPhotoPopoverBgColor", &NSColorTandemoTheme::TDPhotoPopoverBgColor, 1.000000, 1.000000, 1.000000, 1.000000},
    {"TDPhotoPopoverHoverBgColor", &NSColorTandemoTheme::TDPhotoPopoverHoverBgColor, 0.949020, 0.949020, 0.949020,
     1.000000},
    {"TDPhotoPopoverLineColor", &NSColorTandemoTheme::TDPhotoPopoverLineColor, 0.921569, 0.921569, 0.921569, 1.000000},
    {"TDPhotoPopoverTextColor", &NSColorTandemoTheme::TDPhotoPopoverTextColor, 0.000000, 0.000000, 0.000000, 0.603922},
    {"TDPhotoInfoPopoverTitleColor", &NSColorTandemoTheme::TDPhotoInfoPopoverTitleColor, 0.192157, 0.196078, 0.215686,
     1.000000},
    {"TDPhotoAlbumsPopoverSelectionBgColor", &NSColorTandemoTheme::TDPhotoAlbumsPopoverSelectionBgColor, 0.949020,
     0.949020, 0.949020, 1.000000},
    {"TDPhotoAlbumsPopoverTitleColor", &NSColorTandemoTheme::TDPhotoAlbumsPopoverTitleColor, 0.000000, 0.000000,
     0.000000, 0.400000},
    {"TDPhotoPreviewImageBorderColor", &NSColorTandemoTheme::TDPhotoPreviewImageBorderColor, 0.000000, 0.000000,
     0.000000, 0.120000},
    {"TDPhotoPreviewImageShadowColor", &NSColorTandemoTheme::TDPhotoPreviewImageShadowColor, 0.000000, 0.000000,
     0.000000, 0.250000},
    {"TDPhotoSyncCoverTextColor", &NSColorTandemoTheme::TDPhotoSyncCoverTextColor, 1.000000, 1.000000, 1.000000,
     1.000000},
    {"TDBaseBlueColor", &NSColorTandemoTheme::TDBaseBlueColor, 0.290000, 0.503000, 1.000000, 1.000000},
    {"TDBaseRedColor", &NSColorTandemoTheme::TDBaseRedColor, 0.930000, 0.305040, 0.260400, 1.000000},
    {"TDBasePurpleColor", &NSColorTandemoTheme::TDBasePurpleColor, 0.647293, 0.404200, 0.860000, 1.000000},
    {"TDBaseGreenColor", &NSColorTandemoTheme::TDBaseGreenColor, 0.336105, 0.770000, 0.238700, 1.000000},
    {"TDBaseYellowColor", &NSColorTandemoTheme::TDBaseYellowColor, 1.000000, 0.679333, 0.260000, 1.000000},
    {"QNSidebarSectionTextColor", &NSColorTandemoTheme::QNSidebarSectionTextColor, 0.000000, 0.000000, 0.000000,
     0.298039},
    {"QNSidebarTextColor", &NSColorTandemoTheme::QNSidebarTextColor, 0.000000, 0.000000, 0.000000, 0.800000},
    {"QNMainSplitViewLineColor", &NSColorTandemoTheme::QNMainSplitViewLineColor, 0.898039, 0.898039, 0.898039,
     1.000000},
    {"QNEmptyViewTitleColor", &NSColorTandemoTheme::QNEmptyViewTitleColor, 0.000000, 0.000000, 0.000000, 0.298039},
    {"QNEmptyViewSubTitleColor", &NSColorTandemoTheme::QNEmptyViewSubTitleColor, 0.000000, 0.000000, 0.000000,
     0.200000},
    {"TDQNExpandTextColor", &NSColorTandemoTheme::TDQNExpandTextColor, 1.000000, 1.000000, 1.000000, 1.000000},
    {"TDQNExpandTextShadowColor", &NSColorTandemoTheme::TDQNExpandTextShadowColor, 0.000000, 0.000000, 0.000000,
     0.080000},
    {"TDQNExpandFinishedTextColor", &NSColorTandemoTheme::TDQNExpandFinishedTextColor, 1.000000, 1.000000, 1.000000,
     0.400000},
    {"TDQNExpandTextStrikeThoughColor", &NSColorTandemoTheme::TDQNExpandTextStrikeThoughColor, 1.000000, 1.000000,
     1.000000, 0.300000},
    {"QNSelectedBorderBackgrouldColor", &NSColorTandemoTheme::QNSelectedBorderBackgrouldColor, 1.000000, 1.000000,
     1.000000, 1.000000},
    {"QNSelectedBorderColor", &NSColorTandemoTheme::QNSelectedBorderColor, 0.000000, 0.000000, 0.000000, 0.100000},
    {"QNTimeReminderTextColor", &NSColorTandemoTheme::QNTimeReminderTextColor, 1.000000, 1.000000, 1.000000, 0.800000},
    {"ZVVerticalScrollerFillColor", &NSColorTandemoTheme::ZVVerticalScrollerFillColor, 0.741176, 0.741176, 0.741176,
     1.000000},
    {"HUDTextColor", &NSColorTandemoTheme::HUDTextColor, 0.596078, 0.419608, 0.254902, 1.000000},
    {"HUDBgColor", &NSColorTandemoTheme::HUDBgColor, 1.000000, 0.968627, 0.874510, 1.000000},
    {"HUDBorderColor", &NSColorTandemoTheme::HUDBorderColor, 0.784314, 0.635294, 0.517647, 1.000000},
};

} // namespace

TEST(ThemeColours, EveryNamedColourHasItsValue)
{
    // The count makes a dropped row visible, so it has to be changed along with the table whenever
    // a row is added or removed.
    EXPECT_EQ(std::size(kNamedColours), 92u);
    for (const NamedColour &c : kNamedColours)
        expectRgba(c.make(), c.r, c.g, c.b, c.a, c.name);
}

// In the eight-digit form the first pair is alpha: 9a is 154, so 9a000000 is black at 154/255,
// about 0.604. Read with alpha last, it would be a fully transparent red. The six-digit form has
// no alpha and must come out opaque, with e1 as 225 and d1 as 209.
TEST(ThemeColours, ColourStringsReadAlphaFirstInEightDigitForm)
{
    expectRgba(NSColorTandemoTheme::colorString(QStringLiteral("9a000000")), 0, 0, 0, 154 / 255.0, "9a000000");
    expectRgba(NSColorTandemoTheme::colorString(QStringLiteral("e1e1d1")), 225 / 255.0, 225 / 255.0, 209 / 255.0, 1,
               "e1e1d1");
}

// Callers may alter the colour they receive. The change to first must not reach what the next call
// returns.
TEST(ThemeColours, EachCallBuildsAFreshColour)
{
    QColor first = NSColorTandemoTheme::TDLineColor();
    first.setAlphaF(0.1f);
    EXPECT_EQ(NSColorTandemoTheme::TDLineColor().alphaF(), 1.0f);
}

// Order matters in the returned list: the first colour belongs to the Base role and the second to
// AlternateBase, and the checks on the view's palette rely on the same order. Building a
// QTableView requires a QApplication to exist already.
TEST(ThemeColours, AlternatingRowsAreWhiteThenGreyAndReachItemViews)
{
    const QList<QColor> rows = NSColorTandemoTheme::controlAlternatingRowBackgroundColors();
    // An ASSERT is needed because at() must not be called with an index outside the list.
    ASSERT_EQ(rows.size(), 2);
    expectRgba(rows.at(0), 1, 1, 1, 1, "first row");
    expectRgba(rows.at(1), 247 / 255.0, 247 / 255.0, 247 / 255.0, 1, "second row");

    // In force once the application handles its first events, without a call.
    QTableView table;
    // Handling events here is what lets the row colours take effect. The palette checks must come
    // after it, and no theme function is called to apply them.
    QCoreApplication::processEvents();
    table.setAlternatingRowColors(true);
    // Both palette checks are exact, so the palette has to hold the very colours from the list, in
    // the same spec, and not merely similar ones.
    EXPECT_EQ(table.palette().color(QPalette::AlternateBase), rows.at(1));
    EXPECT_EQ(table.palette().color(QPalette::Base), rows.at(0));
}

namespace {

// Ties a gradient function to its two expected colours, each given as red, green, blue and alpha.
// The start belongs to position 0 and the end to position 1.
struct NamedGradient
{
    const char *name;
    QLinearGradient (*make)();
    double start[4];
    double end[4];
};

// The direction differs between rows, so the two ends can't be sorted by brightness:
// QNTableRowBlueGradient gets darker, from 0.94 to 0.92 in blue, while HUDBgGradient gets lighter,
// from 0.82 to 0.87.
const NamedGradient kNamedGradients[] = {
    {"TDAudioPlayerProgressBarGradient",
     &NSGradientTandemoTheme::TDAudioPlayerProgressBarGradient,
     {0.435294, 0.580392, 0.878431, 1.000000},
     {0.384314, 0.529412, 0.850980, 1.000000}},
    {"TDAudioPlayerBackgroundGradient",
     &NSGradientTandemoTheme::TDAudioPlayerBackgroundGradient,
     {0.850980, 0.850980, 0.858824, 1.000000},
     {0.960784, 0.960784, 0.960784, 1.000000}},
    {"TDButtonBlueBorderHighlightedGradient",
     &NSGradientTandemoTheme::TDButtonBlueBorderHighlightedGradient,
     {0.113100, 0.251865, 0.870000, 1.000000},
     {0.162000, 0.297300, 0.900000, 1.000000}},
    {"TDButtonBlueBackgroundHighlightedGradient",
     &NSGradientTandemoTheme::TDButtonBlueBackgroundHighlightedGradient,
     {0.260400, 0.427800, 0.930000, 1.000000},
     {0.319600, 0.485040, 0.940000, 1.000000}},
    {"QNTableRowBlueGradient",
     &NSGradientTandemoTheme::QNTableRowBlueGradient,
     {0.488800, 0.624160, 0.940000, 1.000000},
     {0.404800, 0.550773, 0.920000, 1.000000}},
    {"QNTableRowRedGradient",
     &NSGradientTandemoTheme::QNTableRowRedGradient,
     {0.970000, 0.465600, 0.465600, 1.000000},
     {0.960000, 0.384000, 0.384000, 1.000000}},
    {"QNTableRowYellowGradient",
     &NSGradientTandemoTheme::QNTableRowYellowGradient,
     {0.990000, 0.672870, 0.376200, 1.000000},
     {0.990000, 0.591690, 0.287100, 1.000000}},
    {"QNTableRowGreenGradient",
     &NSGradientTandemoTheme::QNTableRowGreenGradient,
     {0.414750, 0.790000, 0.339700, 1.000000},
     {0.326675, 0.730000, 0.255500, 1.000000}},
    {"QNTableRowPurpleGradient",
     &NSGradientTandemoTheme::QNTableRowPurpleGradient,
     {0.699307, 0.492800, 0.880000, 1.000000},
     {0.636367, 0.408000, 0.850000, 1.000000}},
    {"QNSelectedTableRowBlueGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBlueGradient,
     {0.410000, 0.539833, 0.820000, 1.000000},
     {0.319800, 0.450190, 0.780000, 1.000000}},
    {"QNSelectedTableRowRedGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowRedGradient,
     {0.860000, 0.369800, 0.377970, 1.000000},
     {0.820000, 0.287000, 0.295883, 1.000000}},
    {"QNSelectedTableRowYellowGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowYellowGradient,
     {0.880000, 0.598107, 0.334400, 1.000000},
     {0.850000, 0.512833, 0.255000, 1.000000}},
    {"QNSelectedTableRowGreenGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowGreenGradient,
     {0.343965, 0.690000, 0.282900, 1.000000},
     {0.259987, 0.620000, 0.204600, 1.000000}},
    {"QNSelectedTableRowPurpleGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowPurpleGradient,
     {0.605280, 0.405600, 0.780000, 1.000000},
     {0.514800, 0.309600, 0.720000, 1.000000}},
    {"QNTableRowBoardBlueGradient",
     &NSGradientTandemoTheme::QNTableRowBoardBlueGradient,
     {0.342000, 0.490800, 0.900000, 1.000000},
     {0.252300, 0.396430, 0.870000, 1.000000}},
    {"QNTableRowBoardRedGradient",
     &NSGradientTandemoTheme::QNTableRowBoardRedGradient,
     {0.960000, 0.326400, 0.326400, 1.000000},
     {0.940000, 0.244400, 0.244400, 1.000000}},
    {"QNTableRowBoardYellowGradient",
     &NSGradientTandemoTheme::QNTableRowBoardYellowGradient,
     {0.990000, 0.538560, 0.237600, 1.000000},
     {0.990000, 0.455895, 0.168300, 1.000000}},
    {"QNTableRowBoardGreenGradient",
     &NSGradientTandemoTheme::QNTableRowBoardGreenGradient,
     {0.271400, 0.690000, 0.207000, 1.000000},
     {0.192820, 0.620000, 0.136400, 1.000000}},
    {"QNTableRowBoardPurpleGradient",
     &NSGradientTandemoTheme::QNTableRowBoardPurpleGradient,
     {0.574273, 0.344400, 0.820000, 1.000000},
     {0.494853, 0.254100, 0.770000, 1.000000}},
    {"QNSelectedTableRowBoardBlueGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBoardBlueGradient,
     {0.266400, 0.392693, 0.740000, 1.000000},
     {0.187600, 0.300160, 0.670000, 1.000000}},
    {"QNSelectedTableRowBoardRedGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBoardRedGradient,
     {0.780000, 0.226200, 0.235430, 1.000000},
     {0.730000, 0.160600, 0.170090, 1.000000}},
    {"QNSelectedTableRowBoardYellowGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBoardYellowGradient,
     {0.820000, 0.451000, 0.205000, 1.000000},
     {0.770000, 0.370113, 0.138600, 1.000000}},
    {"QNSelectedTableRowBoardGreenGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBoardGreenGradient,
     {0.181300, 0.600000, 0.126000, 1.000000},
     {0.239360, 0.680000, 0.190400, 1.000000}},
    {"QNSelectedTableRowBoardPurpleGradient",
     &NSGradientTandemoTheme::QNSelectedTableRowBoardPurpleGradient,
     {0.448453, 0.254600, 0.670000, 1.000000},
     {0.369000, 0.180000, 0.600000, 1.000000}},
    {"HUDBgGradient",
     &NSGradientTandemoTheme::HUDBgGradient,
     {1.000000, 0.949000, 0.820000, 1.000000},
     {1.000000, 0.967500, 0.870000, 1.000000}},
    {"HUDBorderGradient",
     &NSGradientTandemoTheme::HUDBorderGradient,
     {0.740000, 0.593233, 0.481000, 1.000000},
     {0.780000, 0.629720, 0.514800, 1.000000}},
};

// Serves the gradients whose expected ends are given as QColor values instead of table numbers. It
// unpacks each expected colour to RGB and passes the parts to expectRgba, so HSV expectations can
// be compared with stops of another spec under the usual tolerance.
void expectStops(const QGradient &gradient, const QColor &start, const QColor &end, const std::string &what)
{
    const QGradientStops stops = gradient.stops();
    // The size alone proves little, because QGradient reports black at 0 and white at 1 when no
    // stops have been set. The colour comparisons below are what rule that default out.
    ASSERT_EQ(stops.size(), 2) << what;
    EXPECT_EQ(stops.first().first, 0.0) << what;
    EXPECT_EQ(stops.last().first, 1.0) << what;
    float r, g, b, a;
    // The conversion comes first because callers pass colours made with fromHsvF.
    start.toRgb().getRgbF(&r, &g, &b, &a);
    expectRgba(stops.first().second, r, g, b, a, what + " start");
    end.toRgb().getRgbF(&r, &g, &b, &a);
    expectRgba(stops.last().second, r, g, b, a, what + " end");
}

} // namespace

TEST(ThemeGradients, EveryNamedGradientHasItsStops)
{
    for (const NamedGradient &g : kNamedGradients) {
        const QGradientStops stops = g.make().stops();
        // Only the first and last stops are compared with the table, so an extra stop between them
        // would otherwise go unnoticed.
        ASSERT_EQ(stops.size(), 2) << g.name;
        EXPECT_EQ(stops.first().first, 0.0) << g.name;
        EXPECT_EQ(stops.last().first, 1.0) << g.name;
        expectRgba(stops.first().second, g.start[0], g.start[1], g.start[2], g.start[3], g.name);
        expectRgba(stops.last().second, g.end[0], g.end[1], g.end[2], g.end[3], g.name);
    }
}

// Covers gradients that depend on other theme colours or on an enabled flag. The two row gradients
// use one colour at both ends and so paint a flat fill, but must still have two stops. Changing a
// selection colour moves its row gradient with it, and this test follows because it asks for the
// colour instead of repeating its numbers.
TEST(ThemeGradients, RowAndButtonGradientsFollowTheirColours)
{
    using namespace NSGradientTandemoTheme;
    const QColor blue = NSColorTandemoTheme::TDItemViewSelectionBlueColor();
    const QColor grey = NSColorTandemoTheme::TDItemViewSelectionGrayColor();
    expectStops(TDTableRowBlueGradient(), blue, blue, "row blue");
    expectStops(TDTableRowBlueNonkeyGradient(), grey, grey, "row non-key");
    // Hues are written as degrees over 360 because fromHsvF takes a fraction of the full circle.
    expectStops(TDButtonBlueBorderGradient(true), QColor::fromHsvF(225 / 360.f, 0.74f, 0.93f),
                QColor::fromHsvF(229 / 360.f, 0.83f, 0.89f), "border enabled");
    expectStops(TDButtonBlueBackgroundGradient(true), QColor::fromHsvF(222 / 360.f, 0.56f, 0.96f),
                QColor::fromHsvF(224 / 360.f, 0.67f, 0.94f), "background enabled");

    // Disabled: paler and brighter than the enabled border colour.
    const QColor border = NSColorTandemoTheme::TDBlueButtonBorderColor().toHsv();
    // The border colour has saturation of about 0.69 and value 0.84, so the disabled start should
    // be near 0.31 and 0.94.
    const QColor disabledStart = TDButtonBlueBorderGradient(false).stops().first().second.toHsv();
    EXPECT_NEAR(disabledStart.hsvSaturationF(), border.hsvSaturationF() - 0.38, kTolerance);
    EXPECT_NEAR(disabledStart.valueF(), border.valueF() + 0.1, kTolerance);
    // The background is checked at its other end, which derives from the button's bottom colour:
    // saturation of about 0.595 falls to 0.383, and value 0.89 rises to 0.98.
    const QColor disabledEnd = TDButtonBlueBackgroundGradient(false).stops().last().second.toHsv();
    const QColor bottom = NSColorTandemoTheme::TDBlueButtonBottomColor().toHsv();
    EXPECT_NEAR(disabledEnd.hsvSaturationF(), bottom.hsvSaturationF() - 0.212, kTolerance);
    EXPECT_NEAR(disabledEnd.valueF(), bottom.valueF() + 0.09, kTolerance);

    // The arguments go dark then light, but the light colour takes position 0. White to black is
    // also the reverse of QGradient's default, so a gradient without stops can't pass.
    expectStops(darkColorLightColor(Qt::black, Qt::white), Qt::white, Qt::black, "light first");
}

// The line runs through the rectangle's centre, here (60, 40), and ends at its edges for these
// right angles: 50 to either side horizontally and 20 vertically. Angles turn anticlockwise as
// seen on screen. Since y grows downwards, 90 degrees starts at y = 60 and ends at y = 20.
TEST(ThemeGradients, AngleLaysTheStopsAcrossTheRectangle)
{
    const QLinearGradient g = NSGradientTandemoTheme::darkColorLightColor(Qt::black, Qt::white);
    const QRectF rect(10, 20, 100, 40);
    struct Case
    {
        qreal angle;
        QPointF start, end;
    } cases[] = {
        {0, {10, 40}, {110, 40}},
        {90, {60, 60}, {60, 20}}, // bottom to top on screen
        {270, {60, 20}, {60, 60}},
        {180, {110, 40}, {10, 40}},
    };
    for (const Case &c : cases) {
        const QLinearGradient laid = NSGradientTandemoTheme::linearGradientInRectAngle(g, rect, c.angle);
        // The small margin is for sine and cosine, which don't give exact zeros at right angles in
        // floating point.
        EXPECT_NEAR(laid.start().x(), c.start.x(), 1e-9) << c.angle;
        EXPECT_NEAR(laid.start().y(), c.start.y(), 1e-9) << c.angle;
        EXPECT_NEAR(laid.finalStop().x(), c.end.x(), 1e-9) << c.angle;
        EXPECT_NEAR(laid.finalStop().y(), c.end.y(), 1e-9) << c.angle;
        // Laying out the gradient may change only its end points; the stops must be carried over
        // exactly.
        EXPECT_EQ(laid.stops(), g.stops());
    }
}

// Checks the table's shape, a sample of its values, and that random picks come from it. The random
// part tests membership only, so it holds for whatever sequence is drawn and needs no seed.
TEST(DebugColours, TableHoldsTheNamedEntriesAndPicksOnlyFromIt)
{
    const auto &table = NSColorDebug::debugColors();
    ASSERT_EQ(table.size(), 101);
    QHash<QString, QString> byName;
    // Collects the hex values without duplicates. Its size is not checked, because entries may
    // share a value, as lightCreamColor and wheatColor do with #f0eed7.
    QSet<QString> values;
    for (const auto &entry : table) {
        byName.insert(entry.first, entry.second);
        values.insert(entry.second);
        EXPECT_TRUE(entry.first == QLatin1String("white") || entry.first == QLatin1String("black") ||
                    entry.first.endsWith(QLatin1String("Color")))
            << entry.first.toStdString();
    }
    // QHash::insert replaces an entry with the same key, so a repeated name would make this count
    // smaller than the table's.
    EXPECT_EQ(byName.size(), 101);
    const char *known[][2] = {
        {"infoBlueColor", "#2f70e1"}, {"successColor", "#53d76a"},
        {"warningColor", "#ddaa3b"},  {"dangerColor", "#e5000f"},
        {"white", "#ffffff"},         {"antiqueWhiteColor", "#faebd7"},
        {"black", "#000000"},         {"black50PercentColor", "#808080"},
        {"charcoalColor", "#222222"}, {"tealColor", "#1ca0aa"},
        {"salmonColor", "#e9575f"},   {"goldColor", "#8b7512"},
        {"dustColor", "#ecd6c5"},     {"lightCreamColor", "#f0eed7"},
        {"wheatColor", "#f0eed7"},
    };
    // A name missing from the table gives a default-constructed QString here, which differs from
    // the expected text and so fails under that name.
    for (const auto &k : known)
        EXPECT_EQ(byName.value(QString::fromLatin1(k[0])), QString::fromLatin1(k[1])) << k[0];

    // The table's values are in lower case while hexColor writes upper case, so they are converted
    // before the lookup.
    QSet<QString> allowed;
    for (const QString &v : values)
        allowed.insert(v.toUpper());
    // With 101 entries, 300 draws give about three per entry on average, which samples the table
    // widely without promising to reach each entry.
    for (int i = 0; i < 300; ++i) {
        const QColor c = NSColorDebug::randomDebugColor();
        EXPECT_TRUE(allowed.contains(hexColor(c))) << hexColor(c).toStdString();
    }
}
