#include "cloud/ZVDemoCloud.h"

#include "Utils/ZVLogger.h"
#include "cloud/ZVCloudConfigView.h"
#include "network/ZVNetworkConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
// The fake cloud's host labels, in the order of the host kinds 0 to 5.
const QStringList kHostLabels{QStringLiteral("api"),  QStringLiteral("account"), QStringLiteral("web"),
                              QStringLiteral("sync"), QStringLiteral("vault"),   QStringLiteral("sixth")};
} // namespace

ZVDemoCloud *ZVDemoCloud::startIfDefaultRun(const QStringList &arguments, QObject *parent)
{
    if (arguments.size() > 1 || qEnvironmentVariableIsSet("TANDEMO_NO_DEMO_PHONE") ||
        ZVNetworkConfig::hostsConfiguredByEnvironment())
        return nullptr;
    auto *cloud = new ZVDemoCloud(parent);
    if (!cloud->start()) {
        delete cloud;
        return nullptr;
    }
    return cloud;
}

ZVDemoCloud::ZVDemoCloud(QObject *parent) : QObject(parent) {}

ZVDemoCloud::~ZVDemoCloud()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool ZVDemoCloud::start()
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tandemo-fake-cloud"));
    if (!QFileInfo::exists(program)) {
        ZVLogger::warning(QStringLiteral("no demo cloud: %1 is missing").arg(program));
        return false;
    }
    // The certificate must outlive every phone: the application's temporary
    // folder is emptied whenever a phone closes, so it lives in the run's own
    // runtime folder (a private folder of Qt's making when the session has
    // none), or else in a private folder of the system's temporary folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_folder =
        runtime.isEmpty()
            ? std::make_unique<QTemporaryDir>()
            : std::make_unique<QTemporaryDir>(QDir(runtime).filePath(QStringLiteral("tandemo-fake-cloud-XXXXXX")));
    if (!m_folder->isValid()) {
        ZVLogger::warning(QStringLiteral("no demo cloud: no folder for its certificate"));
        return false;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ZVDemoCloud::onOutput);
    m_process->start(program, {QStringLiteral("--folder"), m_folder->path()});
    return true;
}

void ZVDemoCloud::onOutput()
{
    m_output += m_process->readAllStandardOutput();
    const qsizetype end = m_output.indexOf('\n');
    if (m_ready || end < 0)
        return;
    const QJsonObject info = QJsonDocument::fromJson(m_output.left(end)).object();
    const QJsonObject hosts = info.value(QStringLiteral("hosts")).toObject();
    for (quint64 kind = 0; kind < ZVNetworkConfig::kHostKindCount; ++kind) {
        ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(kind),
                                                hosts.value(kHostLabels.at(int(kind))).toString());
    }
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kSpeechHostKey,
                                            hosts.value(QStringLiteral("speech")).toString());
    // The account information page of the cloud page is served by its web host.
    ZVNetworkConfig::setConfigValueOverride(ZVCloudConfigView::kStoreWebHostKey,
                                            hosts.value(QStringLiteral("web")).toString());
    // The web logins' provider pages are the stand-in's too.
    for (const char *key : {"ZVWechatAuthorizeHost", "ZVWeiboAuthorizeHost", "ZVQQAuthorizeHost"})
        ZVNetworkConfig::setConfigValueOverride(QString::fromLatin1(key),
                                                hosts.value(QStringLiteral("static")).toString());
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey,
                                            info.value(QStringLiteral("certificate")).toString());
    m_ready = true;
    ZVLogger::information(
        QStringLiteral("Demo cloud answers on %1").arg(hosts.value(QStringLiteral("api")).toString()));
    Q_EMIT ready();
}
