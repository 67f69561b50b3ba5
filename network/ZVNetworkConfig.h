#pragma once
// The host table of the cloud services and the rest of their configuration.
// Host names are not code: each comes from a key of "Info.plist", which an
// environment variable TANDEMO_<key> overrides for whole-program runs, and
// which setConfigValueOverride() overrides in the process (the demo run points
// every host at the local stand-in this way). Every request URL is protocol()
// + host + path.
//
// The trusted-certificate setting only adds a certificate to the system's
// trusted authorities: peer and host-name checks stay on for every request.
// The speech vendor's API key is a setting with no value in the repository.
// Thread-safe; one process-wide table.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QVariant>
#include <optional>

class ZVNetworkConfig
{
public:
    // Host kinds: 0 general API (OAuth token, authorize, profile), 1 account
    // API, 2 account web pages, 3 sync cloud, 4 vault API, 5 a sixth host.
    static constexpr quint64 kHostKindCount = 6;

    static ZVNetworkConfig &sharedConfig();

    QString protocol() const { return QStringLiteral("https://"); }
    // The host of a kind; none for a kind above 5 or one left unconfigured.
    std::optional<QString> hostNameWithType(quint64 type) const;

    // The configuration keys of "Info.plist".
    static QString hostKeyForType(quint64 type); // empty above 5
    static inline const QString kSpeechHostKey = QStringLiteral("ZVSpeechHost");
    static inline const QString kSpeechAppIdKey = QStringLiteral("ZVSpeechAppId");
    static inline const QString kSpeechAPIKeyKey = QStringLiteral("ZVSpeechAPIKey");
    static inline const QString kTrustedCertificateKey = QStringLiteral("ZVTrustedCertificate");

    // The override, else TANDEMO_<key>, else the key of "Info.plist"; empty
    // when none says anything.
    static QString configValue(const QString &key);
    // An invalid value removes the override.
    static void setConfigValueOverride(const QString &key, const QVariant &value);
    // Whether the environment or "Info.plist" names the host of a kind, which
    // a run against real or test services does.
    static bool hostsConfiguredByEnvironment();

    // The system's trusted authorities plus the certificate of the
    // trusted-certificate setting (a PEM file), with peer checks on.
    static QSslConfiguration sslConfiguration();

private:
    ZVNetworkConfig() = default;
};
