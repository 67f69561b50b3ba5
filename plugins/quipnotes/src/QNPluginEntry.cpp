// The classes the plug-in offers its host, listed by the one exported entry
// point the host calls after reading Info.json and loading the library.
#include "QNMainViewController.h"
#include "pluginapi/TDMasterAppPreferenceProtocol.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "pluginapi/TDPluginClass.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString PluginTitle = QStringLiteral("Quipnotes");

class QNPreferenceViewController : public TDMasterAppPreferenceProtocol
{
public:
    ~QNPreferenceViewController() override { delete m_view; }

    QWidget *view() override
    {
        if (!m_view)
            m_view = new QLabel(PluginTitle);
        return m_view;
    }

private:
    QPointer<QWidget> m_view;
};

QPixmap pluginIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(QColor(0xf5, 0xa6, 0x23));
    return pixmap;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char *tandemoPluginName()
{
    return "Quipnotes";
}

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
    main.sidebarTitle = [] { return PluginTitle; };
    main.sidebarIcon = [] { return pluginIcon(20); };
    main.homeLargeIcon = [] { return pluginIcon(128); };
    main.initWithDelegate = [](QObject *delegate) -> TDMasterAppSidebarProtocol * {
        return new QNMainViewController(delegate);
    };

    TDPluginClass preference;
    preference.name = QStringLiteral("QNPreferenceViewController");
    preference.superclassName = QStringLiteral("NSViewController");
    preference.adoptsPreferenceProtocol = true;
    preference.preferenceTitle = [] { return PluginTitle; };
    preference.preferenceIcon = [] { return pluginIcon(32); };
    preference.create = []() -> TDMasterAppPreferenceProtocol * { return new QNPreferenceViewController(); };

    *classes << principal << main << preference;
}
