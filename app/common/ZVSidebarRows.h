#pragma once
// The identifiers of the sidebar's rows. The sidebar builds its rows under
// these names, the window selects them by name and the pages tell which row
// they stand on; one definition keeps a renamed row from leaving a caller
// selecting a row that no longer exists.

#include <QString>

namespace ZVSidebarRows {

inline const QString SidebarMac = QStringLiteral("SidebarMac");
inline const QString SidebarLocalPicture = QStringLiteral("SidebarLocalPicture");
inline const QString SidebarConnectPhone = QStringLiteral("SidebarConnectPhone");
inline const QString SidebarTandemo = QStringLiteral("SidebarTandemo");
inline const QString SidebarDevice = QStringLiteral("SidebarDevice");
inline const QString SidebarPhonePicture = QStringLiteral("SidebarPhonePicture");
inline const QString SidebarAudio = QStringLiteral("SidebarAudio");
inline const QString SidebarVideo = QStringLiteral("SidebarVideo");
inline const QString SidebarDownload = QStringLiteral("SidebarDownload");
inline const QString SidebarFile = QStringLiteral("SidebarFile");
inline const QString SidebarClipboard = QStringLiteral("SidebarClipboard");
inline const QString SidebarQuipnotes = QStringLiteral("SidebarQuipnotes");
inline const QString SidebarVaultpass = QStringLiteral("SidebarVaultpass");

} // namespace ZVSidebarRows
