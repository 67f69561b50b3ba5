/*
 * Turns plug-in folders on disk into two lists of page class names. loadPluginsAtPath() walks the
 * folder and hands each candidate to loadBundle(), which checks the library's name and place,
 * loads it, registers its classes in TDClassRegistry and posts their names. The observer set in
 * the constructor receives that notification and passes each class to loadPluginByClass(), which
 * sorts it into the lists. Registration must come before the post, because the observer gets names
 * alone and looks the classes up.
 */
#include "pluginhost/TDMasterPluginController.h"

#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "pluginhost/TDClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

namespace {

bool isInside(const QString &canonicalPath, const QString &canonicalFolder)
{
    // The added slash keeps a sibling out: with the folder /a/plugins, the path /a/plugins-old/x
    // does not match. An empty path, which canonicalFilePath() gives for a file that does not
    // exist, is never inside.
    return !canonicalPath.isEmpty() && !canonicalFolder.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

TDMasterPluginController *TDMasterPluginController::sharedInstance()
{
    // Plug-ins load inside the static's initialiser, so another thread's first call waits until
    // loading is done. Code that runs during loading must not call sharedInstance(), since
    // re-entering the initialiser is undefined.
    static TDMasterPluginController *instance = [] {
        auto *host = new TDMasterPluginController();
        host->loadPlugins();
        host->printPluginInfo();
        return host;
    }();
    return instance;
}

TDMasterPluginController::TDMasterPluginController(QObject *parent) : QObject(parent)
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, NSBundleDidLoadNotification, nullptr, [this](const platform::Notification &notification) {
            bundleDidLoad(notification.userInfo.value(NSLoadedClasses).toStringList());
        });
}

TDMasterPluginController::~TDMasterPluginController() = default;

QStringList TDMasterPluginController::appSidebarClasses() const
{
    QMutexLocker lock(&m_mutex);
    return m_appSidebarClasses;
}

QStringList TDMasterPluginController::appPreferenceClasses() const
{
    QMutexLocker lock(&m_mutex);
    return m_appPreferenceClasses;
}

void TDMasterPluginController::loadPluginByClass(const TDPluginClass *cls)
{
    if (!cls || cls->name.isEmpty() || cls->superclassName.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // A principal class can arrive twice, by notification and directly from loadBundle(); the
    // second pass ends here. The test stands before both branches so that a class adopting both
    // protocols gets into both lists in one call.
    if (m_loadedClassesDict.contains(cls->name))
        return;
    if (cls->adoptsSidebarProtocol) {
        m_loadedClassesDict.insert(cls->name);
        m_appSidebarClasses = QStringList(m_appSidebarClasses) << cls->name;
    }
    if (cls->adoptsPreferenceProtocol) {
        m_loadedClassesDict.insert(cls->name);
        m_appPreferenceClasses = QStringList(m_appPreferenceClasses) << cls->name;
    }
}

bool TDMasterPluginController::hasSidebarUrl(const QString &url) const
{
    // The loop runs over a copy with the lock already released, so a plug-in's sidebarURL may ask
    // this host for its lists without blocking on m_mutex.
    for (const QString &name : appSidebarClasses()) {
        const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
        if (!cls || !cls->sidebarURL)
            continue;
        try {
            if (cls->sidebarURL() == url)
                return true;
        } catch (const std::exception &e) {
            ZVLogger::warning(
                QStringLiteral("sidebarURL of %1 failed with exception %2").arg(name, QString::fromUtf8(e.what())));
        } catch (...) {
            ZVLogger::warning(QStringLiteral("sidebarURL of %1 failed with an exception").arg(name));
        }
    }
    return false;
}

void TDMasterPluginController::loadPlugins()
{
    loadPluginsAtPath(platform::AppInfo::pluginsDirectory());
}

void TDMasterPluginController::loadPluginsAtPath(const QString &folderPath)
{
    const QFileInfo folderInfo(folderPath);
    if (!folderInfo.exists())
        return;
    QDir folder(folderPath);
    if (!folderInfo.isDir() || !folderInfo.isReadable()) {
        ZVLogger::warning(QStringLiteral("Could not list the plug-in folder %1").arg(folderPath));
        return;
    }
    const QString root = folderInfo.canonicalFilePath();
    // Sorting by name fixes the load order, which matters because the registry keeps the first
    // class registered under a name.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (QFileInfo(entry).suffix() != QStringLiteral("plugin"))
            continue;
        const QString bundlePath = folder.filePath(entry);
        // A plug-in that throws ends its own load; the loop goes on.
        try {
            loadBundle(bundlePath, root);
        } catch (const std::exception &e) {
            ZVLogger::warning(QStringLiteral("load plugin bundle [%1] failed with exception %2")
                                  .arg(bundlePath, QString::fromUtf8(e.what())));
        } catch (...) {
            ZVLogger::warning(
                QStringLiteral("load plugin bundle [%1] failed with exception (unknown)").arg(bundlePath));
        }
    }
}

bool TDMasterPluginController::loadBundle(const QString &pluginFolder, const QString &pluginsRoot)
{
    const QString contents = pluginFolder + QStringLiteral("/Contents");
    QFile infoFile(contents + QStringLiteral("/Info.json"));
    if (!infoFile.open(QIODevice::ReadOnly))
        return false;
    // Malformed JSON gives an empty object, so the library name is empty and the next test refuses
    // it.
    const QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
    const QString libraryName = info.value(QStringLiteral("Library")).toString();
    if (libraryName.isEmpty() || libraryName.contains(QLatin1Char('/')) || libraryName.startsWith(QLatin1Char('.'))) {
        ZVLogger::warning(QStringLiteral("Plug-in %1 names no library of its own; not loaded").arg(pluginFolder));
        return false;
    }
    const QString libraryPath = QFileInfo(contents + QLatin1Char('/') + libraryName).canonicalFilePath();
    if (!isInside(libraryPath, pluginsRoot)) {
        ZVLogger::warning(
            QStringLiteral("Plug-in %1: its library lies outside the plug-in folder; not loaded").arg(pluginFolder));
        return false;
    }

    auto library = std::make_unique<QLibrary>(libraryPath);
    if (!library->load()) {
        ZVLogger::debug(QStringLiteral("Plug-in %1 did not load: %2").arg(pluginFolder, library->errorString()));
        return false;
    }
    const auto listClasses = reinterpret_cast<TDPluginClassesFunction>(library->resolve(TDPluginClassesSymbol));
    // Held from here on even when the symbol is missing. The class descriptions registered below
    // carry functions whose code lies in the library, so it must stay loaded; the symbol is
    // resolved first because the move empties library.
    m_libraries.push_back(std::move(library));
    if (!listClasses)
        return false;

    QList<TDPluginClass> classes;
    listClasses(&classes);
    const QStringList names = TDClassRegistry::registerClasses(classes);
    platform::NotificationCenter::defaultCenter().post(NSBundleDidLoadNotification, this, {{NSLoadedClasses, names}});

    // The lookup covers the whole registry, so the principal class may also be one the library did
    // not list itself.
    const QString principal = info.value(QStringLiteral("NSPrincipalClass")).toString();
    const std::optional<TDPluginClass> principalClass =
        principal.isEmpty() ? std::nullopt : TDClassRegistry::classNamed(principal);
    if (principalClass)
        loadPluginByClass(&*principalClass);
    return true;
}

void TDMasterPluginController::bundleDidLoad(const QStringList &classNames)
{
    for (const QString &name : classNames) {
        const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
        if (cls)
            loadPluginByClass(&*cls);
    }
}

void TDMasterPluginController::printPluginInfo() const
{
    ZVLogger::debug(QStringLiteral("   App Sidebar: (%1)").arg(appSidebarClasses().join(QStringLiteral(", "))));
    ZVLogger::debug(QStringLiteral("App Preference: (%1)").arg(appPreferenceClasses().join(QStringLiteral(", "))));
}
