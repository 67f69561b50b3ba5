/*
 * Looks the suite up by the app group identifier on the first call and returns the same reference
 * afterwards.
 */
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"

#include "platform/AppInfo.h"

namespace NSUserDefaultsShareOrvelloAppGroup {

platform::UserDefaults &shareOrvelloAppGroupUserDefaults()
{
    static platform::UserDefaults &defaults = platform::UserDefaults::suite(platform::AppInfo::appGroupIdentifier());
    return defaults;
}

} // namespace NSUserDefaultsShareOrvelloAppGroup
