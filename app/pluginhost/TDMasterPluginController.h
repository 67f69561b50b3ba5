#pragma once
// The plug-in host. Loads every ".plugin" folder lying directly in the
// application's plug-in folder (its Contents/Info.json is read first and names
// the library and the principal class) and keeps the names of the classes that
// adopt the sidebar-page or the preferences-page protocol, each name once, in
// registration order. It makes no instance of a plug-in class.
//
// Libraries load only from inside the plug-in folder: a library named with a
// path, or one that resolves (through links) to a file outside the folder, is
// refused. Nothing is ever unloaded; plug-ins added later are not noticed.
//
// Every library the host loads announces its classes with the bundle-did-load
// notification ("NSBundleDidLoadNotification", user info "NSLoadedClasses":
// the class names); the host examines the classes of every such notification.
// The two lists are replaced as a whole under a lock, so readers on other
// threads see complete lists.

#include <QLibrary>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

struct TDPluginClass;

inline const QString NSBundleDidLoadNotification = QStringLiteral("NSBundleDidLoadNotification");
inline const QString NSLoadedClasses = QStringLiteral("NSLoadedClasses");

class TDMasterPluginController : public QObject
{
    Q_OBJECT
public:
    // The one host, made and set up (plug-ins loaded) on first use.
    static TDMasterPluginController *sharedInstance();

    // A host with nothing loaded; sharedInstance() loads the plug-in folder.
    explicit TDMasterPluginController(QObject *parent = nullptr);
    ~TDMasterPluginController() override;

    QStringList appSidebarClasses() const;
    QStringList appPreferenceClasses() const;

    void loadPluginByClass(const TDPluginClass *cls);
    bool hasSidebarUrl(const QString &url) const;

    void loadPlugins();
    void loadPluginsAtPath(const QString &folderPath);
    void printPluginInfo() const;

private:
    void bundleDidLoad(const QStringList &classNames);
    bool loadBundle(const QString &pluginFolder, const QString &pluginsRoot);

    mutable QMutex m_mutex;
    QSet<QString> m_loadedClassesDict;
    QStringList m_appSidebarClasses;
    QStringList m_appPreferenceClasses;
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
};
