#pragma once
// The colour vocabulary of the whole application: every window, control and
// plug-in view takes its colours from these named operations. Each call builds
// its colour anew (colours made from hex texts come from the hex cache), so a
// caller may change what it gets.

#include <QColor>
#include <QList>
#include <QString>

namespace NSColorTandemoTheme {

QColor TDLeftSideLineColor();
QColor TDLineColor();
QColor TDBackgroundLightGrayColor();
QColor TDRedLineColor();
QColor TDLeftSideBatteryColor();
QColor TDMobileDiskInfoTitleColor();
QColor TDMobileDiskInfoColor();
QColor TDIntroTextGrayColor();
QColor TDIntroTextLightGrayColor();
QColor TDIntroTextLighterGrayColor();
QColor TDLightestGrayTextColor();
QColor TDControlTextColor();
QColor TDCellTextColor();
QColor TDCellTextLightColor();
QColor TDLinkTextColor();
QColor TDBlueButtonTopColor();
QColor TDBlueButtonBottomColor();
QColor TDBlueButtonBorderColor();
QColor TDRedButtonTopColor();
QColor TDRedButtonBottomColor();
QColor TDRedButtonBorderColor();
// The two colours of alternating table rows: white, then grey 247/255.
QList<QColor> controlAlternatingRowBackgroundColors();
QColor TDRightTopNavBgColor();
QColor TDTableGridColor();
QColor TDTableHeaderBgColor();
QColor TDTableHeaderBorderColor();
QColor TDHighlightBlueBgColor();
QColor TDNonKeyHighlightBlueBgColor();
QColor TDItemViewSelectionBlueColor();
QColor TDItemViewSelectionGrayColor();
QColor TDVKIntroTitleDarkGrayColor();
QColor TDVKIntroSubTitleGrayColor();
QColor TDVKFieldInputDarkColor();
QColor TDVKItemViewSelectionBlueColor();
QColor TDVKItemViewSelectionGrayColor();
QColor TDAlbumSongNormalColor();
QColor TDAlbumSongHighlightColor();
QColor TDAlbumNumNormalColor();
QColor TDAlbumNumHighlightColor();
QColor TDAlbumSpeakerNormalColor();
QColor TDAlbumArtworkBorderColor();
QColor TDAudioPlayerPlayedBarBorderColor();
QColor TDMasterWindowTitleTextColor();
QColor TDMasterSplitViewLineColor();
QColor TDMasterSidebarMainBgColor();
QColor TDMasterSidebarBgColor();
QColor TDMasterBottombarLineColor();
QColor TDMasterSidebarHighlightBgColor();
QColor TDMasterSidebarLineColor();
QColor TDMasterSidebarHighlightLineColor();
QColor TDMasterSidebarTitleTextColor();
QColor TDMasterSidebarTitleSelectedTextColor();
QColor TDMasterSidebarBadgeTextColor();
QColor TDMasterSidebarBadgeSelectedTextColor();
QColor TDPreferenceTitleDarkColor();
QColor TDPreferenceSubTitleColor();
QColor TDEntranceBottomTextColor();
QColor TDPhotoEmptyTitleColor();
QColor TDPhotoSyncConfigContentColor();
QColor TDPhotoZoomTitleColor();
QColor TDPhotoGarbageNoticeColor();
QColor TDPhotoDstAlbumTitleColor();
QColor TDPhotoPopoverBgColor();
QColor TDPhotoPopoverHoverBgColor();
QColor TDPhotoPopoverLineColor();
QColor TDPhotoPopoverTextColor();
QColor TDPhotoInfoPopoverTitleColor();
QColor TDPhotoAlbumsPopoverSelectionBgColor();
QColor TDPhotoAlbumsPopoverTitleColor();
QColor TDPhotoPreviewImageBorderColor();
QColor TDPhotoPreviewImageShadowColor();
QColor TDPhotoSyncCoverTextColor();
QColor TDBaseBlueColor();
QColor TDBaseRedColor();
QColor TDBasePurpleColor();
QColor TDBaseGreenColor();
QColor TDBaseYellowColor();
QColor QNSidebarSectionTextColor();
QColor QNSidebarTextColor();
QColor QNMainSplitViewLineColor();
QColor QNEmptyViewTitleColor();
QColor QNEmptyViewSubTitleColor();
QColor TDQNExpandTextColor();
QColor TDQNExpandTextShadowColor();
QColor TDQNExpandFinishedTextColor();
QColor TDQNExpandTextStrikeThoughColor();
QColor QNSelectedBorderBackgrouldColor();
QColor QNSelectedBorderColor();
QColor QNTimeReminderTextColor();
QColor ZVVerticalScrollerFillColor();
QColor HUDTextColor();
QColor HUDBgColor();
QColor HUDBorderColor();

// Puts the alternating row colours into the application's palette (Base and
// AlternateBase), so every item view that alternates rows uses them. The
// library does this by itself when the application object handles its first
// events; call it again after replacing the application palette.
void installAlternatingRowColors();

// The colour-string reading the theme relies on: six hex digits are red,
// green, blue at alpha 1; eight are alpha, red, green, blue.
QColor colorString(const QString &text);

} // namespace NSColorTandemoTheme
