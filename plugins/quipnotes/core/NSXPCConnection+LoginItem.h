#pragma once
// Finding the note helper as a login item: its bundle
// "<identifier>.app" in the login-items folder, whose "Contents/Info.json"
// must name an identifier equal to the bundle's file name without ".app"
// and a program "CFBundleExecutable" beside it. The answer is where to reach
// the helper (its socket, named by the identifier) and how to start it.
// Every failure answers nothing and an error of domain "NSPOSIXErrorDomain",
// code 22, whose failure reason says which check failed. Any thread.

#include "core/QNHelperConnection.h"
#include "platform/Error.h"

#include <optional>

namespace NSXPCConnectionLoginItem {

// The bundle of that file name in QNHelperChannel::loginItemsFolder().
std::optional<QNHelperConnection::Endpoint> initWithLoginItemNameError(const QString &name,
                                                                       platform::Error *error = nullptr);
std::optional<QNHelperConnection::Endpoint> initWithLoginItemURLError(const QString &bundlePath,
                                                                      platform::Error *error = nullptr);

} // namespace NSXPCConnectionLoginItem
