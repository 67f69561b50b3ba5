/*
 * Builds an error from a code alone, adding localized texts for the two codes that have them.
 */
#include "common/NSError+Zorvia.h"

#include "platform/Localization.h"

namespace NSErrorZorvia {

platform::Error ZVErrorWithCode(qint64 code)
{
    QVariantMap info;
    if (code == 1 || code == 2) {
        info.insert(platform::Error::LocalizedDescriptionKey, platform::L(QStringLiteral("connect device error")));
        // The key has the same text that processError looks up, so the suggestion becomes the
        // smaller text of its alert.
        info.insert(LocalizedRecoverySuggestionKey, code == 1
                                                        ? platform::L(QStringLiteral("error unauthorized usb debug"))
                                                        : platform::L(QStringLiteral("connect device error reason")));
    }
    return platform::Error(ZVErrorDomain, code, info);
}

} // namespace NSErrorZorvia
