// The classes the plug-in offers its host, listed by the one exported entry
// point the host calls after reading Info.json and loading the library.
#include "QNBundle.h"
#include "QNMainViewController.h"
#include "QNPreferenceViewController.h"
#include "pluginapi/TDPluginClass.h"

// C linkage keeps the symbol name unmangled, so it can be looked up by this exact text. The result
// is a string literal: it lives as long as the library is loaded and must not be freed.
extern "C" __attribute__((visibility("default"))) const char *tandemoPluginName()
{
    return "Quipnotes";
}

// Appends to the caller's list, which must not be null. Titles and icons are callbacks, so nothing
// is translated or loaded until one of them is called.
extern "C" __attribute__((visibility("default"))) void tandemoPluginClasses(QList<TDPluginClass> *classes)
{
    TDPluginClass principal;
    principal.name = QStringLiteral("QNPluginPrincipal");
    principal.superclassName = QStringLiteral("NSObject");

    TDPluginClass main;
    main.name = QStringLiteral("QNMainViewController");
    main.superclassName = QStringLiteral("NSViewController");
    main.adoptsSidebarProtocol = true;
    main.sidebarURL = [] { return QStringLiteral("SidebarQuipnotes"); };
    main.sidebarTitle = [] { return QNLocalized(QStringLiteral("SidebarName")); };
    main.sidebarIcon = [] { return QNBundle::image(QStringLiteral("qn_sidebarIcon"), 2.0); };
    main.homeLargeIcon = [] { return QNBundle::image(QStringLiteral("sidebarLargeIcon"), 2.0); };
    // A new page for each call, not remembered here. The conversion to the protocol pointer shifts
    // the address, since QObject is the first base. No endpoint is passed, so the page reaches the
    // note helper as a login item.
    main.initWithDelegate = [](QObject *delegate) -> TDMasterAppSidebarProtocol * {
        return new QNMainViewController(delegate);
    };

    TDPluginClass preference;
    preference.name = QStringLiteral("QNPreferenceViewController");
    preference.superclassName = QStringLiteral("NSViewController");
    preference.adoptsPreferenceProtocol = true;
    preference.preferenceTitle = [] { return QNPreferenceViewController::preferenceTitle(); };
    preference.preferenceIcon = [] { return QNPreferenceViewController::preferenceIcon(); };
    // Also a new object for each call, and it takes no delegate.
    preference.create = []() -> TDMasterAppPreferenceProtocol * { return new QNPreferenceViewController(); };

    *classes << principal << main << preference;
}
