#pragma once
// The plug-in's own resources: its "Localizable" text table and its images,
// read from the Resources folder of the plug-in bundle that holds the loaded
// library (`Quipnotes.plugin/Contents/Resources`). Texts follow the
// application's language (platform::Localization); a key missing from the
// table shows as itself. Tests point the lookup at a folder of their own.

#include <QPixmap>
#include <QString>

namespace QNBundle {

// The bundle's Resources folder (empty when none was found).
QString resourcesPath();
// Points the lookup at another Resources folder; empty goes back to the bundle's.
void setResourcesPath(const QString &path);

// The text of a key of the "Localizable" table.
QString localizedString(const QString &key);
// An image resource by name ("qn_sidebarIcon"): "<name>.svg" or "<name>.png"
// of the Resources folder; a null pixmap when there is none. SVG images are
// drawn at their own size times the device pixel ratio given.
QPixmap image(const QString &name, qreal devicePixelRatio = 1.0);

} // namespace QNBundle

// Short form used throughout the plug-in.
inline QString QNLocalized(const QString &key)
{
    return QNBundle::localizedString(key);
}
