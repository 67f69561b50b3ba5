#pragma once
// Whether a compositing manager draws the desktop. Without one (a plain X11
// window manager) a window's transparent pixels show black, so a window of
// any other shape than a rectangle must cut itself to its outline. On X11 the
// answer is the owner of the "_NET_WM_CM_S<screen>" selection; Wayland
// always composites; other platforms (offscreen) have none. Main thread.

#include <optional>

namespace platform::Compositor {

bool isRunning();
// Tests say what the desktop has; nullopt asks it again.
void setOverride(std::optional<bool> running);

} // namespace platform::Compositor
