#pragma once
// The controller that preference controls bind to for the app group's shared
// settings. One per process, made on first use (safe when several threads ask
// at once), with no initial values: the application sets them.

#include "Utils/ZVUserDefaultsController.h"

namespace NSUserDefaultsControllerShareOrvelloAppGroup {

ZVUserDefaultsController *shareOrvelloAppGroupUserDefaultsController();

} // namespace NSUserDefaultsControllerShareOrvelloAppGroup
