/*
 * Sorts an error by tests in a fixed order, where the first match ends the work: the wording of
 * the description, then code 28, then code 27. An error that passes them all becomes a critical
 * alert with a single OK button. Each outcome returns at once, so an error is either logged or
 * shown, not both.
 */
#include "common/NSError+VTExtension.h"

#include "Utils/ZVLogger.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

namespace NSErrorVTExtension {

namespace {

void logWithBanner(const QString &banner, const platform::Error &error)
{
    ZVLogger::debug(banner);
    ZVLogger::debug(error.description());
    ZVLogger::debug(banner);
}

} // namespace

bool processError(const platform::Error &error)
{
    // This looks at the wording alone, in any letter case and before the codes, so a "socket
    // closed" text is only logged even when its code is 28.
    if (error.localizedDescription().contains(QStringLiteral("Socket"), Qt::CaseInsensitive)) {
        logWithBanner(QStringLiteral("=========== Socket error ==========="), error);
        return false;
    }
    // Codes are compared without the error's domain, so a 28 or 27 from any domain ends here or in
    // the next test.
    if (error.code() == 28) {
        logWithBanner(QStringLiteral("=========== Send request timed out ==========="), error);
        return false;
    }
    if (error.code() == 27) {
        logWithBanner(QStringLiteral("=========== Send request failed ==========="), error);
        return false;
    }
    platform::AlertRequest alert;
    alert.style = QStringLiteral("critical");
    alert.title = error.localizedDescription();
    // Without a suggestion in the user info the lookup gives an invalid variant, whose text is
    // empty.
    alert.informative = error.userInfo().value(QStringLiteral("NSLocalizedRecoverySuggestion")).toString();
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
    return true;
}

} // namespace NSErrorVTExtension
