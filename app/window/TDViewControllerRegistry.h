#pragma once
// The page classes the main window can make by name: a sidebar row names its
// page's class, and the window controller asks this table for a new instance.
// The application's own page classes are listed once in the source file;
// anything else (tests, plug-ins that bring pages of their own) joins with
// registerClass(). Main thread.

#include <QObject>
#include <QString>
#include <functional>

namespace TDViewControllerRegistry {

using Factory = std::function<QObject *()>;

// Later registrations under a name replace earlier ones.
void registerClass(const QString &name, Factory factory);
void unregisterClass(const QString &name);
bool hasClass(const QString &name);
// A new page of the named class, owned by the caller; null for an unknown name.
QObject *create(const QString &name);
// Whether the name is one of the application's own page classes that this
// version does not have yet: its rows show that the page is not available,
// where a name nobody knows leaves the pane empty.
bool isPlannedButNotBuilt(const QString &name);

} // namespace TDViewControllerRegistry
