/*
 * Creates the login web view through a factory function resolved from a separate module. A process
 * in which the engine cannot run is refused before the module is touched. That refusal and a
 * failed resolve are both logged and return null, so callers must test the result.
 */
#include "cloud/login/ZVLoginWebView.h"

#include "Utils/ZVLogger.h"
#include "common/ZVLazyModule.h"

#include <unistd.h>

namespace {

std::optional<bool> g_runsAsRoot;

bool runsAsRoot()
{
    // The effective user id decides unless an override is set.
    return g_runsAsRoot.value_or(::geteuid() == 0);
}

bool sandboxTurnedOff()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    const QStringList flags =
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The flags are split at spaces and compared whole, so a longer flag that merely contains this
    // text does not count.
    return flags.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

QString ZVLoginWebView::unavailableReasonKey()
{
    if (runsAsRoot() && !sandboxTurnedOff())
        return QStringLiteral("Preference.Cloud.VKHint.WebLoginAsRoot");
    return QString();
}

void ZVLoginWebView::setRunsAsRootOverride(std::optional<bool> root)
{
    g_runsAsRoot = root;
}

std::unique_ptr<ZVLoginWebView> ZVLoginWebView::create(const QRect &frame, const QList<QSslCertificate> &trusted)
{
    if (const QString reason = unavailableReasonKey(); !reason.isEmpty()) {
        ZVLogger::warning(QStringLiteral("web login unavailable: run as root with the web engine's sandbox on"));
        return nullptr;
    }
    QString error;
    // The function is found by name, so this signature must be kept equal to the module's by hand.
    const auto factory =
        ZVLazyModule::resolveFunction<ZVLoginWebView *(*)(const QRect &, const QList<QSslCertificate> &)>(
            QStringLiteral("TandemoWebLogin"), "tandemoCreateLoginWebView", &error);
    if (!factory) {
        ZVLogger::warning(QStringLiteral("web login unavailable: %1").arg(error));
        return nullptr;
    }
    return std::unique_ptr<ZVLoginWebView>(factory(frame, trusted));
}
