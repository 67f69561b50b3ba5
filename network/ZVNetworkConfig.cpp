/*
 * Resolves configuration keys to values and builds the TLS settings on top of them.
 * hostNameWithType() turns a kind into a key and passes it to configValue(), which
 * sslConfiguration() also uses for the certificate path, so an override set in the process reaches
 * both at their next call. Looked-up values are not cached; the override table is the shared
 * state, and a mutex guards it.
 */
#include "network/ZVNetworkConfig.h"

#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSslSocket>

namespace {

// Callers hold this around each use of overrides(), which does not lock by itself; an iterator
// into the table is good only while the lock is held.
QMutex overridesMutex;

QHash<QString, QVariant> &overrides()
{
    static QHash<QString, QVariant> values;
    return values;
}

QString environmentValue(const QString &key)
{
    return qEnvironmentVariable(qPrintable(QStringLiteral("TANDEMO_") + key));
}

} // namespace

ZVNetworkConfig &ZVNetworkConfig::sharedConfig()
{
    static ZVNetworkConfig config;
    return config;
}

QString ZVNetworkConfig::hostKeyForType(quint64 type)
{
    // The position in the list is the host kind, so 3 gives ZVSyncCloudHost; reordering the
    // entries would send requests to the wrong host.
    static const QStringList keys{
        QStringLiteral("ZVGeneralAPIHost"), QStringLiteral("ZVAccountAPIHost"), QStringLiteral("ZVAccountWebHost"),
        QStringLiteral("ZVSyncCloudHost"),  QStringLiteral("ZVVaultAPIHost"),   QStringLiteral("ZVSixthHost"),
    };
    // Compared as an unsigned 64-bit number before the cast to int, so a huge kind cannot wrap
    // round to a valid index.
    return type < kHostKindCount ? keys.at(int(type)) : QString();
}

std::optional<QString> ZVNetworkConfig::hostNameWithType(quint64 type) const
{
    const QString key = hostKeyForType(type);
    if (key.isEmpty())
        return std::nullopt;
    const QString host = configValue(key);
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

QString ZVNetworkConfig::configValue(const QString &key)
{
    {
        const QMutexLocker locker(&overridesMutex);
        const auto it = overrides().constFind(key);
        // An override that is present wins even when its text is empty, whereas an empty
        // environment variable falls through to Info.plist.
        if (it != overrides().constEnd())
            return it->toString();
    }
    const QString fromEnvironment = environmentValue(key);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return platform::AppInfo::infoValue(key).toString();
}

void ZVNetworkConfig::setConfigValueOverride(const QString &key, const QVariant &value)
{
    const QMutexLocker locker(&overridesMutex);
    if (value.isValid())
        overrides().insert(key, value);
    else
        overrides().remove(key);
}

bool ZVNetworkConfig::hostsConfiguredByEnvironment()
{
    for (quint64 kind = 0; kind < kHostKindCount; ++kind) {
        if (!environmentValue(hostKeyForType(kind)).isEmpty())
            return true;
    }
    return false;
}

QSslConfiguration ZVNetworkConfig::sslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString certificatePath = configValue(kTrustedCertificateKey);
    if (certificatePath.isEmpty())
        return configuration;
    QFile file(certificatePath);
    const QList<QSslCertificate> added = file.open(QIODevice::ReadOnly)
                                             ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
                                             : QList<QSslCertificate>();
    // A file that cannot be opened and one without a PEM certificate both end here, leaving the
    // default authorities in force.
    if (added.isEmpty()) {
        ZVLogger::error(QStringLiteral("trusted certificate unreadable: %1").arg(certificatePath));
        return configuration;
    }
    configuration.addCaCertificates(added);
    return configuration;
}
