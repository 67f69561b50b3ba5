// Theme fonts: every named font at its pixel size, resolved to the pinned
// metric-compatible families.
#include "Categories/NSFont+Typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Only Bold and BoldSystem change what is checked: the first test turns either into an expected
// bold face, and the other four values all expect exactly QFont::Normal. Whether a row uses the
// system family is decided by its family string, not by this value, so System and Name lead to the
// same checks.
enum class Kind { Name, System, BoldSystem, Bold, W0, W5 };

// One row of the table: a font function and the properties its font must have once resolved. The
// rows are filled by position, so a new field or a changed order must be carried through every row
// of kFonts.
struct NamedFont
{
    // Printed with each failed check, since all rows run inside one test and would otherwise be
    // hard to tell apart.
    const char *name;
    // Holds the function rather than a finished QFont, so no font is built while the table is
    // initialised. The call happens inside the running test, when Qt's font database can be used.
    QFont (*make)();
    // The family a font asks for, not the one it ends up with; resolvedFamily() translates it
    // before comparing. The string "system" is a marker understood by that function and not a real
    // family name.
    const char *family;
    // Whole pixels, compared both with the size the font requests and with the size of the face Qt
    // matched.
    int pixelSize;
    Kind kind;
};

// The first test walks this table from top to bottom and also pins its length, so adding or
// removing a row means changing the count there too.
const NamedFont kFonts[] = {
    {"zorviaCellFont", &NSFontTypography::zorviaCellFont, "Helvetica", 13, Kind::Name},
    {"zorviaHugeSmallFont", &NSFontTypography::zorviaHugeSmallFont, "Helvetica", 18, Kind::Name},
    {"zorviaHugeFont", &NSFontTypography::zorviaHugeFont, "Helvetica", 24, Kind::Name},
    {"zorviaLargePlusFont", &NSFontTypography::zorviaLargePlusFont, "Helvetica", 16, Kind::Name},
    {"zorviaLargeFont", &NSFontTypography::zorviaLargeFont, "Helvetica", 15, Kind::Name},
    {"zorviaNormalPlusFont", &NSFontTypography::zorviaNormalPlusFont, "Helvetica", 14, Kind::Name},
    {"zorviaNormalFont", &NSFontTypography::zorviaNormalFont, "Helvetica", 13, Kind::Name},
    {"zorviaNormalMinusFont", &NSFontTypography::zorviaNormalMinusFont, "Helvetica", 12, Kind::Name},
    {"zorviaDataFont", &NSFontTypography::zorviaDataFont, "Helvetica", 13, Kind::Name},
    {"zorviaSmallPlusDataFont", &NSFontTypography::zorviaSmallPlusDataFont, "Helvetica", 12, Kind::Name},
    {"zorviaSmallDataFont", &NSFontTypography::zorviaSmallDataFont, "Helvetica", 11, Kind::Name},
    {"zorviaTinyDataFont", &NSFontTypography::zorviaTinyDataFont, "Helvetica", 9, Kind::Name},
    {"zorviaVideoDurationFont", &NSFontTypography::zorviaVideoDurationFont, "system", 12, Kind::System},
    {"zorviaHugeBoldDataFont", &NSFontTypography::zorviaHugeBoldDataFont, "Helvetica", 24, Kind::Bold},
    {"zorviaHugeSmallBoldDataFont", &NSFontTypography::zorviaHugeSmallBoldDataFont, "Helvetica", 18, Kind::Bold},
    {"zorviaLargeBoldDataFont", &NSFontTypography::zorviaLargeBoldDataFont, "Helvetica", 15, Kind::Bold},
    {"zorviaNormalPlusBoldFont", &NSFontTypography::zorviaNormalPlusBoldFont, "Helvetica", 14, Kind::Bold},
    {"zorviaBoldDataFont", &NSFontTypography::zorviaBoldDataFont, "Helvetica", 13, Kind::Bold},
    {"zorviaSmallBoldDataFont", &NSFontTypography::zorviaSmallBoldDataFont, "Helvetica", 11, Kind::Bold},
    {"zorviaTinyBoldDataFont", &NSFontTypography::zorviaTinyBoldDataFont, "Helvetica", 9, Kind::Bold},
    {"zorviaHomeIconTitleFont", &NSFontTypography::zorviaHomeIconTitleFont, "system", 16, Kind::System},
    {"zorviaHomeBottomTextFont", &NSFontTypography::zorviaHomeBottomTextFont, "system", 12, Kind::System},
    {"zorviaSmallControlFont", &NSFontTypography::zorviaSmallControlFont, "system", 11, Kind::System},
    {"zorviaControlFont", &NSFontTypography::zorviaControlFont, "system", 13, Kind::System},
    {"zorviaButtonFont", &NSFontTypography::zorviaButtonFont, "system", 13, Kind::System},
    {"zorviaHeaderCellFont", &NSFontTypography::zorviaHeaderCellFont, "system", 13, Kind::System},
    {"zorviaHeaderCellBoldFont", &NSFontTypography::zorviaHeaderCellBoldFont, "system", 13, Kind::BoldSystem},
    {"zorviaWindowStatusFont", &NSFontTypography::zorviaWindowStatusFont, "system", 10, Kind::System},
    {"zorviaSidebarFont", &NSFontTypography::zorviaSidebarFont, "system", 14, Kind::BoldSystem},
    {"zorviaSidebarBadgeFont", &NSFontTypography::zorviaSidebarBadgeFont, "Helvetica Neue", 13, Kind::Name},
    {"zorviaSidebarDeviceNameFont", &NSFontTypography::zorviaSidebarDeviceNameFont, "Helvetica", 16, Kind::Name},
    {"zorviaSidebarStorageFont", &NSFontTypography::zorviaSidebarStorageFont, "Helvetica", 12, Kind::Name},
    {"zorviaAuthInfoFont", &NSFontTypography::zorviaAuthInfoFont, "Helvetica", 14, Kind::Name},
    {"zorviaAuthTitleFont", &NSFontTypography::zorviaAuthTitleFont, "Helvetica", 24, Kind::Bold},
    {"zorviaAuthLinkFont", &NSFontTypography::zorviaAuthLinkFont, "Helvetica", 14, Kind::Name},
    {"zorviaIntroTitleFont", &NSFontTypography::zorviaIntroTitleFont, "Helvetica", 20, Kind::W5},
    {"zorviaIntroSubTitleFont", &NSFontTypography::zorviaIntroSubTitleFont, "Helvetica", 19, Kind::W0},
    {"zorviaIntroLinkFont", &NSFontTypography::zorviaIntroLinkFont, "Helvetica", 14, Kind::W0},
    {"zorviaIntroFont", &NSFontTypography::zorviaIntroFont, "Helvetica", 14, Kind::Name},
    {"zorviaLoadingFont", &NSFontTypography::zorviaLoadingFont, "Helvetica", 18, Kind::Name},
    {"zorviaPhotoErrorFont", &NSFontTypography::zorviaPhotoErrorFont, "Helvetica", 9, Kind::Name},
    {"zorviaAudioPlayerTitleFont", &NSFontTypography::zorviaAudioPlayerTitleFont, "Helvetica", 13, Kind::Name},
    {"zorviaAudioPlayerArtistFont", &NSFontTypography::zorviaAudioPlayerArtistFont, "Helvetica", 13, Kind::Name},
    {"zorviaAudioPlayerDurationFont", &NSFontTypography::zorviaAudioPlayerDurationFont, "AppleGothic", 11, Kind::Name},
    {"zorviaQNExpandTitleFont", &NSFontTypography::zorviaQNExpandTitleFont, "Helvetica", 16, Kind::Name},
    {"zorviaWifiSearchingFont", &NSFontTypography::zorviaWifiSearchingFont, "Helvetica", 21, Kind::Bold},
    {"zorviaPasswordFont", &NSFontTypography::zorviaPasswordFont, "Courier", 13, Kind::Name},
};

// The family without the foundry Qt appends when two foundries share a name.
QString familyOf(const QFontInfo &info)
{
    // For example, "Nimbus Sans [abcd]" is cut at the blank before the bracket and gives "Nimbus
    // Sans". The search text includes that blank, so no trailing space is left to spoil the
    // comparison.
    QString family = info.family();
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    // indexOf() gives -1 when there is no bracket, and such a name is returned unchanged.
    return bracket < 0 ? family : family.left(bracket);
}

// What fontconfig and the theme's substitutions give for each named family.
QString resolvedFamily(const char *family)
{
    const QString f = QString::fromLatin1(family);
    // The fixed-width family has to be picked out before the final return, which would otherwise
    // expect the proportional Nimbus Sans for it.
    if (f == QLatin1String("Courier"))
        return QStringLiteral("Nimbus Mono PS");
    // The system family depends on the machine, so it is asked for at run time instead of being
    // written down. It goes through familyOf() just like the tested font, which keeps both sides
    // of the comparison in the same form.
    if (f == QLatin1String("system"))
        return familyOf(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
    // This is also the answer for any string not matched above, so a row with a new or misspelt
    // family is expected to give Nimbus Sans until a branch is added for it.
    return QStringLiteral("Nimbus Sans"); // Helvetica, Helvetica Neue, AppleGothic
}

} // namespace

// Uses EXPECT checks throughout, so one wrong font is reported by name and the loop still goes on
// to the remaining rows.
TEST(ThemeFonts, EveryNamedFontResolvesToItsFamilySizeAndWeight)
{
    EXPECT_EQ(std::size(kFonts), 47u);
    for (const NamedFont &f : kFonts) {
        const QFont font = f.make();
        // QFont holds what was requested, while QFontInfo describes the face that was matched.
        // Both are needed: the request can be right and the match still wrong when a font is not
        // installed.
        const QFontInfo info(font);
        // This pair of checks separates two failures. The first catches a font function with the
        // wrong size, the second a face that cannot be had at exactly that size.
        EXPECT_EQ(font.pixelSize(), f.pixelSize) << f.name;
        EXPECT_EQ(info.pixelSize(), f.pixelSize) << f.name;
        // Compared as std::string so that a failure prints readable names.
        EXPECT_EQ(familyOf(info).toStdString(), resolvedFamily(f.family).toStdString()) << f.name;
        // W5 counts as not bold here, so zorviaIntroTitleFont is expected in the regular weight.
        const bool bold = f.kind == Kind::Bold || f.kind == Kind::BoldSystem;
        EXPECT_EQ(info.bold(), bold) << f.name;
        // A false bold() would still let a light or medium face through, so rows that are not bold
        // are held to the exact weight as well.
        if (!bold) {
            // Weight 0 asks for the lightest member, which is the regular one here.
            EXPECT_EQ(info.weight(), QFont::Normal) << f.name;
        }
    }
}

// QFont equality compares the requested attributes, so these pairs must agree in family, size and
// weight together. The bold header font differs from the control font in weight and cannot be
// compared whole; its size, weight and family are checked one at a time instead.
TEST(ThemeFonts, SharedNamesGiveTheSameFont)
{
    using namespace NSFontTypography;
    EXPECT_EQ(zorviaCellFont(), zorviaDataFont());
    EXPECT_EQ(zorviaButtonFont(), zorviaControlFont());
    EXPECT_EQ(zorviaHeaderCellFont(), zorviaControlFont());
    EXPECT_EQ(zorviaHeaderCellBoldFont().pixelSize(), 13);
    EXPECT_TRUE(zorviaHeaderCellBoldFont().bold());
    EXPECT_EQ(zorviaHeaderCellBoldFont().family(), zorviaControlFont().family());
}

TEST(ThemeFonts, SubstitutedFamiliesMeasureLikeHelvetica)
{
    using namespace NSFontTypography;
    // Mixes capitals, small letters, digits and blanks, so a family with different advances is
    // unlikely to reach the same total by chance.
    const QString sample = QStringLiteral("Tandemo 128 GB free");
    const qreal helvetica = QFontMetricsF(zorviaDataFont()).horizontalAdvance(sample);
    // Widths can only be compared at one size. This font and zorviaDataFont are both 13 pixels in
    // kFonts, so a difference could only come from the family.
    const qreal neue = QFontMetricsF(zorviaSidebarBadgeFont()).horizontalAdvance(sample);
    const qreal gothic = QFontMetricsF(zorviaAudioPlayerArtistFont()).horizontalAdvance(sample);
    EXPECT_DOUBLE_EQ(neue, helvetica);
    EXPECT_DOUBLE_EQ(gothic, helvetica);
    // Courier is monospaced: every glyph has one advance.
    const QFontMetricsF mono(zorviaPasswordFont());
    // "i" and "M" are typically the narrowest and widest letters of a proportional font, so four
    // of each would differ clearly if the password font had resolved to one.
    EXPECT_DOUBLE_EQ(mono.horizontalAdvance(QStringLiteral("iiii")), mono.horizontalAdvance(QStringLiteral("MMMM")));
}

TEST(ThemeFonts, ManagerWeightScaleMapsToQtWeights)
{
    using NSFontTypography::fontWeightForManagerWeight;
    // The scale is not linear: 5 is the regular weight, 9 is already bold, and the heaviest weight
    // is checked at 15. Each row names a different Qt weight, so two steps merged by mistake would
    // show up.
    const std::pair<int, QFont::Weight> cases[] = {
        {0, QFont::Thin},   {2, QFont::ExtraLight}, {3, QFont::Light}, {5, QFont::Normal},
        {6, QFont::Medium}, {8, QFont::DemiBold},   {9, QFont::Bold},  {15, QFont::Black},
    };
    for (const auto &[weight, expected] : cases)
        EXPECT_EQ(fontWeightForManagerWeight(weight), expected) << weight;
}
