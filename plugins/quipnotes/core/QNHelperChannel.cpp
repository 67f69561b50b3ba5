/*
 * Derives the names and paths by which both ends find each other, checks who is at the other end
 * of a socket, and turns messages into length-prefixed bytes and back. The functions keep no
 * state: the caller owns the receive buffer and calls takeMessage() until it answers false.
 */
#include "core/QNHelperChannel.h"

#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace QNHelperChannel {

QString helperIdentifier()
{
    return platform::AppInfo::appGroupIdentifier() + QStringLiteral(".QuipnotesHelper");
}

QString helperBundleFileName()
{
    return helperIdentifier() + QStringLiteral(".app");
}

QString loginItemsFolder()
{
    // cleanPath() resolves the "..": a program in /opt/x/bin gives /opt/x/lib/tandemo/LoginItems.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tandemo/LoginItems"));
}

QString socketPath()
{
    // Qt answers $XDG_RUNTIME_DIR when it is set and private, otherwise a
    // folder of its own making in the temporary folder, mode 0700.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QLatin1Char('/') + helperIdentifier();
}

QString lockPath(const QString &socketPath)
{
    return socketPath + QStringLiteral(".lock");
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    // A failed or short answer counts as another user, so the connection is refused in doubt.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    return credentials.uid == ::getuid();
}

QByteArray frame(const QCborMap &message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

bool takeMessage(QByteArray *buffer, QCborMap *message, bool *broken)
{
    if (buffer->size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(buffer->constData());
    // Checked before waiting for the body, so an oversized length ends the connection at once.
    if (length > quint32(MaximumMessageBytes)) {
        *broken = true;
        return false;
    }
    // A body of 10 bytes needs 14 in the buffer; with 20 there, 14 are taken and 6 stay for the
    // next call.
    if (buffer->size() < 4 + qsizetype(length))
        return false;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(buffer->mid(4, length), &error);
    // Removed before the result is judged, so a malformed message is consumed too.
    buffer->remove(0, 4 + length);
    if (error.error != QCborError::NoError || !value.isMap()) {
        *broken = true;
        return false;
    }
    *message = value.toMap();
    return true;
}

QCborMap request(const QString &op, qint64 id, const QCborArray &args)
{
    return QCborMap{{QStringLiteral("op"), op}, {QStringLiteral("id"), id}, {QStringLiteral("args"), args}};
}

QCborMap reply(qint64 id, const QCborArray &args)
{
    return QCborMap{{QStringLiteral("reply"), id}, {QStringLiteral("args"), args}};
}

QCborMap callback(const QString &name, const QCborArray &args)
{
    return QCborMap{{QStringLiteral("callback"), name}, {QStringLiteral("args"), args}};
}

} // namespace QNHelperChannel
