#include "cloud/login/ZVLoginWebView.h"

#include "Utils/ZVLogger.h"
#include "common/ZVLazyModule.h"

std::unique_ptr<ZVLoginWebView> ZVLoginWebView::create(const QRect &frame, const QList<QSslCertificate> &trusted)
{
    QString error;
    const auto factory =
        ZVLazyModule::resolveFunction<ZVLoginWebView *(*)(const QRect &, const QList<QSslCertificate> &)>(
            QStringLiteral("TandemoWebLogin"), "tandemoCreateLoginWebView", &error);
    if (!factory) {
        ZVLogger::warning(QStringLiteral("web login unavailable: %1").arg(error));
        return nullptr;
    }
    return std::unique_ptr<ZVLoginWebView>(factory(frame, trusted));
}
