#pragma once
// Identity of the running program and where its resources live. Resources ship
// beside the program (bin/../share/tandemo), so the build tree runs as it is;
// TANDEMO_RESOURCES_DIR overrides the folder. The information dictionary is the
// property list "Info.plist" in that folder.

#include <QString>
#include <QVariantMap>

namespace platform::AppInfo {

// "com.orvello.tandemo" unless the program set another (the agent does).
QString bundleIdentifier();
void setBundleIdentifier(const QString &identifier);

// The maker's application group: team prefix, a point, the maker's reverse domain.
QString appGroupIdentifier();

QString productName(); // "Tandemo"
QString version();     // the build's version text

QString resourcesDirectory();
QString resourcePath(const QString &relativePath);
void setResourcesDirectory(const QString &path); // tests

// The plug-in folder: lib/tandemo/plugins beside the program, or TANDEMO_PLUGIN_DIR.
QString pluginsDirectory();

// Info.plist of the resources folder, read once.
QVariantMap infoDictionary();
QVariant infoValue(const QString &key);

} // namespace platform::AppInfo
