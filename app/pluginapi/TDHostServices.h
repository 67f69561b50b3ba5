#pragma once
// What a plug-in may ask of its host beyond the page protocols, without
// linking the application: the application delegate (an object whose
// invokable members, such as `bool connectionOK()`, a plug-in may call when it
// answers them) and the action name a menu item carries. Menu items without a
// target of their own name a member in the "zvAction" property; the host sends
// them along the focus chain to the first object with an invokable member of
// that name taking the item (`void name(QObject *)`), enabled by that object's
// invokable `bool validateMenuItem(QAction *)` when it has one. Header-only.

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QVariant>

namespace TDHostServices {

// The property of the application object that holds its delegate.
inline constexpr const char *ApplicationDelegateProperty = "TDApplicationDelegate";
// The property of a menu item that names its action.
inline constexpr const char *MenuItemActionProperty = "zvAction";
// The property of a page's root view that names its controller, which the
// focus chain visits right after the view.
inline constexpr const char *ViewControllerProperty = "viewController";

inline QObject *applicationDelegate()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(ApplicationDelegateProperty).value<QObject *>() : nullptr;
}

inline void setApplicationDelegate(QObject *delegate)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(ApplicationDelegateProperty, QVariant::fromValue(delegate));
}

inline QByteArray menuItemAction(const QAction *item)
{
    return item ? item->property(MenuItemActionProperty).toByteArray() : QByteArray();
}

inline void setMenuItemAction(QAction *item, const QByteArray &action)
{
    if (item)
        item->setProperty(MenuItemActionProperty, action);
}

} // namespace TDHostServices
