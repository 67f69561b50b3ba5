#pragma once
// The images of the voice views by name: the plug-in bundle's image of that
// name when it has one, else the views' own drawing of it, so the bubble and
// the player always show their icons. Main thread (pixmaps).

#include <QPixmap>
#include <QString>

namespace QNVoiceArtwork {

// The names the voice views draw.
inline const QString PlayImage = QStringLiteral("Quipnote展开的Quip_语音播放icon_normal");
inline const QString PlayDisabledImage = QStringLiteral("Quipnote展开的Quip_语音播放icon_diabled");
inline const QString PauseImage = QStringLiteral("Quipnote展开的Quip_语音暂停icon_normal");
inline const QString AudioImage = QStringLiteral("Quipnote展开的Quip_语音音频icon_normal");
inline const QString AudioDisabledImage = QStringLiteral("Quipnote展开的Quip_语音音频icon_diabled");
inline const QString NotDownloadedImage = QStringLiteral("Quipnote展开的Quip_语音未下载icon_normal");
inline const QString LoadingImage = QStringLiteral("Quipnote展开的Quip_语音正在加载icon_normal");
inline const QString BubbleArrowImage = QStringLiteral("Quipnote_语音气泡箭头");
inline const QString BubbleCompactImage = QStringLiteral("Quipnote_语音气泡横向拉伸背景");
inline const QString BubbleTallImage = QStringLiteral("Quipnote_语音气泡纵向拉伸背景");

// The image at its size in points; sharp at twice that.
QPixmap image(const QString &name);

} // namespace QNVoiceArtwork
