/*
 * Turns each font role of the application into a QFont with a fixed family, weight and pixel size.
 * The role functions hold no logic: they hand literals to a few helpers that ask for a named
 * family, take the desktop's general font, or search a family's members for a bold or weighted
 * face. Each of those font paths runs installFontSubstitutions first, so callers need no set-up
 * call. The substitution table and its once flag are the only lasting state; a font is built anew
 * on each call and returned by value.
 */
#include "Categories/NSFont+Typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace NSFontTypography {

namespace {

// The substitutions must be in place before Qt resolves the family, hence the call ahead of the
// QFont. A family that is neither installed nor substituted still gives a usable font, as Qt picks
// a fallback.
QFont byName(const QString &family, int pixelSize)
{
    installFontSubstitutions();
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// Only the family and style come from the platform; setPixelSize replaces whatever size the
// desktop configured, so layouts see the same nominal size everywhere.
QFont systemFont(int pixelSize)
{
    installFontSubstitutions();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    return font;
}

QFont boldSystemFont(int pixelSize)
{
    QFont font = systemFont(pixelSize);
    font.setBold(true);
    return font;
}

// A family member by trait and weight: the bold trait, or a weight on the
// 0–15 scale, the nearest member the family has.
QFont fontManager(const QString &family, bool bold, int weight, int pixelSize)
{
    QFont font = byName(family, pixelSize);
    // The bold trait wins outright: weight is not looked at, and the member search below is
    // skipped.
    if (bold) {
        font.setBold(true);
        return font;
    }
    // Pick the upright member of the installed family whose weight is nearest
    // to the request, so a light request on a family without light members
    // gets its regular face rather than a synthesised one.
    const int wanted = fontWeightForManagerWeight(weight);
    // The name that was really matched, not the one requested: a substituted family has no styles
    // listed under its requested name, and the loop would then find nothing.
    const QString installed = QFontInfo(font).family();
    // Regular stays the answer when the family lists no upright member. The maximal distance lets
    // the first valid member replace it.
    int best = QFont::Normal;
    int bestDistance = std::numeric_limits<int>::max();
    const QStringList styles = QFontDatabase::styles(installed);
    for (const QString &style : styles) {
        if (QFontDatabase::italic(installed, style))
            continue;
        const int w = QFontDatabase::weight(installed, style);
        const int distance = std::abs(w - wanted);
        // QFontDatabase::weight gives −1 for an unknown style, which must not count as a very
        // light face. On a tie the lighter member wins, whatever the listing order: for a wanted
        // 500 with members at 400 and 600, both are 100 away and 400 is taken.
        if (w >= 0 && (distance < bestDistance || (distance == bestDistance && w < best))) {
            best = w;
            bestDistance = distance;
        }
    }
    font.setWeight(QFont::Weight(best));
    return font;
}

} // namespace

void installFontSubstitutions()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the table is filled; later calls pass straight
    // through. The lambda must not use byName or systemFont, since they call this function again
    // and would re-enter the same once flag.
    std::call_once(once, [] {
        const QString compatible = QStringLiteral("Nimbus Sans");
        QFont::insertSubstitution(QStringLiteral("Helvetica Neue"), compatible);
        QFont::insertSubstitution(QStringLiteral("AppleGothic"), compatible);
    });
}

// The tests rely on their ascending order, each taking what the earlier ones left: 3 and 4 give
// Light, 7 and 8 DemiBold. Values off the scale are accepted, negatives as Thin and anything above
// 11 as Black.
QFont::Weight fontWeightForManagerWeight(int weight)
{
    if (weight <= 1)
        return QFont::Thin;
    if (weight <= 2)
        return QFont::ExtraLight;
    if (weight <= 4)
        return QFont::Light;
    if (weight <= 5)
        return QFont::Normal;
    if (weight <= 6)
        return QFont::Medium;
    if (weight <= 8)
        return QFont::DemiBold;
    if (weight <= 9)
        return QFont::Bold;
    if (weight <= 11)
        return QFont::ExtraBold;
    return QFont::Black;
}

// Tied to the data font on purpose of sharing one definition: changing zorviaDataFont changes the
// cells too.
QFont zorviaCellFont()
{
    return zorviaDataFont();
}

QFont zorviaHugeSmallFont()
{
    return byName(QStringLiteral("Helvetica"), 18);
}

QFont zorviaHugeFont()
{
    return byName(QStringLiteral("Helvetica"), 24);
}

QFont zorviaLargePlusFont()
{
    return byName(QStringLiteral("Helvetica"), 16);
}

QFont zorviaLargeFont()
{
    return byName(QStringLiteral("Helvetica"), 15);
}

QFont zorviaNormalPlusFont()
{
    return byName(QStringLiteral("Helvetica"), 14);
}

QFont zorviaNormalFont()
{
    return byName(QStringLiteral("Helvetica"), 13);
}

QFont zorviaNormalMinusFont()
{
    return byName(QStringLiteral("Helvetica"), 12);
}

QFont zorviaDataFont()
{
    return byName(QStringLiteral("Helvetica"), 13);
}

QFont zorviaSmallPlusDataFont()
{
    return byName(QStringLiteral("Helvetica"), 12);
}

QFont zorviaSmallDataFont()
{
    return byName(QStringLiteral("Helvetica"), 11);
}

QFont zorviaTinyDataFont()
{
    return byName(QStringLiteral("Helvetica"), 9);
}

QFont zorviaVideoDurationFont()
{
    return systemFont(12);
}

// The 0 is a placeholder that the bold trait overrides. With the trait off, it would ask for Thin.
QFont zorviaHugeBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 24);
}

QFont zorviaHugeSmallBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 18);
}

QFont zorviaLargeBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 15);
}

QFont zorviaNormalPlusBoldFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 14);
}

QFont zorviaBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 13);
}

QFont zorviaSmallBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 11);
}

QFont zorviaTinyBoldDataFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 9);
}

QFont zorviaHomeIconTitleFont()
{
    return systemFont(16);
}

QFont zorviaHomeBottomTextFont()
{
    return systemFont(12);
}

QFont zorviaSmallControlFont()
{
    return systemFont(11);
}

QFont zorviaControlFont()
{
    return systemFont(13);
}

QFont zorviaButtonFont()
{
    return systemFont(13);
}

QFont zorviaHeaderCellFont()
{
    return systemFont(13);
}

QFont zorviaHeaderCellBoldFont()
{
    return boldSystemFont(13);
}

QFont zorviaWindowStatusFont()
{
    return systemFont(10);
}

QFont zorviaSidebarFont()
{
    return boldSystemFont(14);
}

QFont zorviaSidebarBadgeFont()
{
    return byName(QStringLiteral("Helvetica Neue"), 13);
}

QFont zorviaSidebarDeviceNameFont()
{
    return byName(QStringLiteral("Helvetica"), 16);
}

QFont zorviaSidebarStorageFont()
{
    return byName(QStringLiteral("Helvetica"), 12);
}

QFont zorviaAuthInfoFont()
{
    return byName(QStringLiteral("Helvetica"), 14);
}

QFont zorviaAuthTitleFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 24);
}

QFont zorviaAuthLinkFont()
{
    return byName(QStringLiteral("Helvetica"), 14);
}

// Weight 5 maps to QFont::Normal, so the search looks for the upright member nearest to 400.
QFont zorviaIntroTitleFont()
{
    return fontManager(QStringLiteral("Helvetica"), false, 5, 20);
}

// Weight 0 without the bold trait asks for Thin (100). In a family with only 400 and 700 the
// distances are 300 and 600, so the regular face is used.
QFont zorviaIntroSubTitleFont()
{
    return fontManager(QStringLiteral("Helvetica"), false, 0, 19);
}

QFont zorviaIntroLinkFont()
{
    return fontManager(QStringLiteral("Helvetica"), false, 0, 14);
}

QFont zorviaIntroFont()
{
    return byName(QStringLiteral("Helvetica"), 14);
}

QFont zorviaLoadingFont()
{
    return byName(QStringLiteral("Helvetica"), 18);
}

QFont zorviaPhotoErrorFont()
{
    return byName(QStringLiteral("Helvetica"), 9);
}

QFont zorviaAudioPlayerTitleFont()
{
    return byName(QStringLiteral("Helvetica"), 13);
}

QFont zorviaAudioPlayerArtistFont()
{
    return byName(QStringLiteral("Helvetica"), 13);
}

QFont zorviaAudioPlayerDurationFont()
{
    return byName(QStringLiteral("AppleGothic"), 11);
}

QFont zorviaQNExpandTitleFont()
{
    return byName(QStringLiteral("Helvetica"), 16);
}

QFont zorviaWifiSearchingFont()
{
    return fontManager(QStringLiteral("Helvetica"), true, 0, 21);
}

// Courier has no entry in installFontSubstitutions, so its replacement is left to the platform's
// own font matching.
QFont zorviaPasswordFont()
{
    return byName(QStringLiteral("Courier"), 13);
}

} // namespace NSFontTypography
