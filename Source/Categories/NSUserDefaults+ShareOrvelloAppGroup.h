#pragma once
// The settings shared by the application, the voice-note plug-in and the
// cloud requests: the suite named after the maker's app group. One store per
// process, made on first use (safe when several threads ask at once).

#include "platform/UserDefaults.h"

namespace NSUserDefaultsShareOrvelloAppGroup {

platform::UserDefaults &shareOrvelloAppGroupUserDefaults();

} // namespace NSUserDefaultsShareOrvelloAppGroup
