/*
 * Builds the address and body that register this computer for pushes. postParam() gathers the
 * device facts afresh on each call and starts a process to do so.
 */
#include "network/ZVRegisterPushRequest.h"

#include "network/ZVNetworkUtil.h"
#include "platform/SystemInfo.h"
#include <QCryptographicHash>
#include <QProcess>

namespace {
QString unamePrinted()
{
    QProcess uname;
    uname.start(QStringLiteral("/usr/bin/uname"), {QStringLiteral("-sr")});
    // Blocks the caller for at most five seconds; a failed start or a timeout yields an empty
    // platform text.
    if (!uname.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(uname.readAllStandardOutput());
}
} // namespace

ZVRegisterPushRequest::ZVRegisterPushRequest(const QString &uid) : m_uid(uid) {}

QString ZVRegisterPushRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/u/device-tandemo/").arg(m_uid));
}

QVariantMap ZVRegisterPushRequest::postParam() const
{
    // The token is 32 lower-case hex digits, the 16 MD5 bytes written out.
    return {{QStringLiteral("device_token"),
             QString::fromLatin1(QCryptographicHash::hash(ZVNetworkUtil::deviceUUID().value_or(QString()).toUtf8(),
                                                          QCryptographicHash::Md5)
                                     .toHex())},
            {QStringLiteral("platform"), unamePrinted()},
            {QStringLiteral("name"), platform::SystemInfo::hostName()}};
}
