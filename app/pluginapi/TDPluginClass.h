#pragma once
// A class as the host sees it: its name, its base class (empty for a root
// class), which of the two page protocols it adopts, and its class-side
// operations. A plug-in library lists its classes through one exported C
// function (TDPluginClassesSymbol) that the host calls right after loading the
// library; the host never asks the library anything else. Header-only.
//
// A class adopts a protocol when the matching flag is set; the class-side
// operations of a protocol it adopts may still be empty, and callers check
// before calling (an optional answer).

#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class QObject;
class TDMasterAppSidebarProtocol;
class TDMasterAppPreferenceProtocol;

struct TDPluginClass
{
    QString name;
    QString superclassName;

    bool adoptsSidebarProtocol = false;
    std::function<QString()> sidebarTitle;
    std::function<QString()> sidebarURL;
    std::function<QPixmap()> sidebarIcon;
    std::function<QPixmap()> homeLargeIcon;
    // The page, with the main window controller as its delegate; owned by the caller.
    std::function<TDMasterAppSidebarProtocol *(QObject *delegate)> initWithDelegate;

    bool adoptsPreferenceProtocol = false;
    std::function<QString()> preferenceTitle;
    std::function<QPixmap()> preferenceIcon;
    std::function<TDMasterAppPreferenceProtocol *()> create;
};

// extern "C" void tandemoPluginClasses(QList<TDPluginClass> *classes);
using TDPluginClassesFunction = void (*)(QList<TDPluginClass> *classes);
inline constexpr const char *TDPluginClassesSymbol = "tandemoPluginClasses";
