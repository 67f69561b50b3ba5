/*
 * Builds one controller on top of the shared app group settings on the first call, obtaining those
 * settings first, and returns the same pointer afterwards.
 */
#include "Categories/NSUserDefaultsController+ShareOrvelloAppGroup.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"

namespace NSUserDefaultsControllerShareOrvelloAppGroup {

ZVUserDefaultsController *shareOrvelloAppGroupUserDefaultsController()
{
    static ZVUserDefaultsController *controller = ZVUserDefaultsController::makeProcessWide(
        NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults());
    return controller;
}

} // namespace NSUserDefaultsControllerShareOrvelloAppGroup
