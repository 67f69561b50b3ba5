/*
 * Runs one openssl command that writes a self-signed certificate and its key into a folder, which
 * must already exist. The call blocks until openssl ends, for up to 30 seconds. The path functions
 * name the files for both this code and its callers.
 */
#include "cloudserver/ZVFakeCloudCertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString ZVFakeCloudCertificate::certificatePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("cloud-cert.pem"));
}

QString ZVFakeCloudCertificate::keyPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("cloud-key.pem"));
}

bool ZVFakeCloudCertificate::makeInFolder(const QString &folder, QString *error)
{
    QProcess openssl;
    // openssl writes its complaints to standard error; merged, they are in readAll() below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath(folder), QStringLiteral("-out"), certificatePath(folder),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=Tandemo fake cloud"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // This also fails when openssl cannot be started. errorString() explains that case, while the
    // output explains a non-zero exit, so the message carries both.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl failed: %1 %2")
                         .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    QFile::setPermissions(keyPath(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
