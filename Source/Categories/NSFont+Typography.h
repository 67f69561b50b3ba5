#pragma once
// The named fonts of the whole application: controls, pages and the plug-in
// never name a family or size themselves. Sizes are pixel sizes (one point is
// one device-independent pixel). The families the theme names that Linux
// lacks are mapped once, process-wide, to metric-compatible ones ("Helvetica
// Neue" and "AppleGothic" to Nimbus Sans; fontconfig already maps "Helvetica"
// and "Courier" to Nimbus Sans and Nimbus Mono PS), so text measures as the
// layouts expect.

#include <QFont>
#include <QString>

namespace NSFontTypography {

// Installs the family substitutions; every font operation calls it first.
void installFontSubstitutions();

// The family nearest to a request on the 0–15 weight scale (5 is regular).
QFont::Weight fontWeightForManagerWeight(int weight);

QFont zorviaCellFont();
QFont zorviaHugeSmallFont();
QFont zorviaHugeFont();
QFont zorviaLargePlusFont();
QFont zorviaLargeFont();
QFont zorviaNormalPlusFont();
QFont zorviaNormalFont();
QFont zorviaNormalMinusFont();
QFont zorviaDataFont();
QFont zorviaSmallPlusDataFont();
QFont zorviaSmallDataFont();
QFont zorviaTinyDataFont();
QFont zorviaVideoDurationFont();
QFont zorviaHugeBoldDataFont();
QFont zorviaHugeSmallBoldDataFont();
QFont zorviaLargeBoldDataFont();
QFont zorviaNormalPlusBoldFont();
QFont zorviaBoldDataFont();
QFont zorviaSmallBoldDataFont();
QFont zorviaTinyBoldDataFont();
QFont zorviaHomeIconTitleFont();
QFont zorviaHomeBottomTextFont();
QFont zorviaSmallControlFont();
QFont zorviaControlFont();
QFont zorviaButtonFont();
QFont zorviaHeaderCellFont();
QFont zorviaHeaderCellBoldFont();
QFont zorviaWindowStatusFont();
QFont zorviaSidebarFont();
QFont zorviaSidebarBadgeFont();
QFont zorviaSidebarDeviceNameFont();
QFont zorviaSidebarStorageFont();
QFont zorviaAuthInfoFont();
QFont zorviaAuthTitleFont();
QFont zorviaAuthLinkFont();
QFont zorviaIntroTitleFont();
QFont zorviaIntroSubTitleFont();
QFont zorviaIntroLinkFont();
QFont zorviaIntroFont();
QFont zorviaLoadingFont();
QFont zorviaPhotoErrorFont();
QFont zorviaAudioPlayerTitleFont();
QFont zorviaAudioPlayerArtistFont();
QFont zorviaAudioPlayerDurationFont();
QFont zorviaQNExpandTitleFont();
QFont zorviaWifiSearchingFont();
QFont zorviaPasswordFont();

} // namespace NSFontTypography
