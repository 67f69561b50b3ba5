/*
 * Turns a login-item bundle on disk into the address and start command of the note helper, without
 * starting or contacting anything. The name variant only prefixes the login-items folder and
 * passes on to the path variant, which runs its checks in a fixed order and stops at the first
 * that fails. One local function builds the error for each failed check, so the caller gets either
 * a complete endpoint or an empty optional.
 */
#include "core/NSXPCConnection+LoginItem.h"

#include "core/QNHelperChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace NSXPCConnectionLoginItem {

namespace {

// Fills the caller's error if one was asked for and answers the empty optional, so a check can
// report and leave in one return statement.
std::optional<QNHelperConnection::Endpoint> failure(platform::Error *error, const QString &bundlePath,
                                                    const QString &reason, const QString &description = {})
{
    if (error) {
        QVariantMap info{{platform::Error::LocalizedFailureReasonKey, reason}, {QStringLiteral("NSURL"), bundlePath}};
        if (!description.isEmpty())
            info.insert(platform::Error::LocalizedDescriptionKey, description);
        *error = platform::Error(QStringLiteral("NSPOSIXErrorDomain"), 22, info);
    }
    return std::nullopt;
}

} // namespace

std::optional<QNHelperConnection::Endpoint> initWithLoginItemNameError(const QString &name, platform::Error *error)
{
    return initWithLoginItemURLError(QNHelperChannel::loginItemsFolder() + QLatin1Char('/') + name, error);
}

std::optional<QNHelperConnection::Endpoint> initWithLoginItemURLError(const QString &bundlePath, platform::Error *error)
{
    QFile infoFile(bundlePath + QStringLiteral("/Contents/Info.json"));
    QJsonParseError parseError;
    const QJsonDocument info =
        infoFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(infoFile.readAll(), &parseError) : QJsonDocument();
    // A file that cannot be opened yields a null document, so an absent bundle and malformed JSON
    // both end here.
    if (!info.isObject())
        return failure(error, bundlePath, QStringLiteral("failed to load bundle"));
    const QString identifier = info.object().value(QStringLiteral("CFBundleIdentifier")).toString();
    if (identifier.isEmpty())
        return failure(error, bundlePath, QStringLiteral("bundle has no identifier"));
    // completeBaseName() cuts at the last dot only: "a.b.Helper.app" gives "a.b.Helper", which
    // keeps the dots of the identifier.
    const QString fileName = QFileInfo(bundlePath).completeBaseName();
    if (identifier != fileName)
        return failure(error, bundlePath, QStringLiteral("bundle identifier does not match file name"),
                       QStringLiteral("expected bundle identifier \"%1\" for login item \"%2\", got \"%3\"")
                           .arg(fileName, bundlePath, identifier));
    const QString executable = info.object().value(QStringLiteral("CFBundleExecutable")).toString();
    const QFileInfo program(bundlePath + QStringLiteral("/Contents/") + executable);
    // A slash is refused so that the program lies directly in Contents.
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || !program.isFile() || !program.isExecutable())
        return failure(error, bundlePath, QStringLiteral("SMLoginItemSetEnabled() failed"));

    QNHelperConnection::Endpoint endpoint;
    // Takes the folder of the usual socket path and puts the identifier in place of its last part.
    endpoint.socketPath = QFileInfo(QNHelperChannel::socketPath()).path() + QLatin1Char('/') + identifier;
    endpoint.program = program.absoluteFilePath();
    endpoint.arguments = {QStringLiteral("--login-item")};
    return endpoint;
}

} // namespace NSXPCConnectionLoginItem
