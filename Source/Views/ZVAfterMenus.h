#pragma once
// Runs something that would take the focus (a window coming up by itself,
// not at the user's request) only once no menu is open: a window that comes
// up while a menu is open takes the keyboard and closes the menu under the
// user's pointer. With no menu open it runs at once; otherwise when the last
// open menu (or other popup) has closed. Nothing runs once the context is
// gone. Main thread.

#include <QObject>
#include <functional>

namespace ZVAfterMenus {

void run(QObject *context, std::function<void()> action);

// Whether a menu or other popup is open now.
bool menuOpen();

} // namespace ZVAfterMenus
