/*
 * Answers from the override when one is set, otherwise from Qt's platform name, and asks the X
 * server only on xcb. No answer is cached, so a compositor that starts or stops shows at the next
 * call.
 */
#include "platform/Compositor.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace platform::Compositor {

namespace {

std::optional<bool> & override()
{
    static std::optional<bool> value;
    return value;
}

bool x11SelectionOwned()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The screen of the connection: the one Qt opened the display on.
    int screen = 0;
    // The screen follows the last dot: ":0.1" gives 1, while ":0" has no dot and stays at 0.
    if (const QByteArray display = qgetenv("DISPLAY"); display.contains('.'))
        screen = display.mid(display.lastIndexOf('.') + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 asks for an existing atom only: if no client ever made the name, the reply is
    // XCB_ATOM_NONE and nobody can own the selection.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // The caller owns an xcb reply and must free it, so the value is copied out first.
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_NONE;
    free(owner);
    return owned;
}

} // namespace

bool isRunning()
{
    if (override())
        return *override();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11SelectionOwned();
    return platform.startsWith(QLatin1String("wayland"));
}

void setOverride(std::optional<bool> running)
{
    override() = running;
}

} // namespace platform::Compositor
