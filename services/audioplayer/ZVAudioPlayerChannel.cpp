/*
 * Gives both ends of the connection the same folder, peer check and message format. A reader
 * appends what arrives to its buffer and calls takeMessage() until it returns false. It then looks
 * at broken, which takeMessage() sets but does not clear.
 */
#include "audioplayer/ZVAudioPlayerChannel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZVAudioPlayerChannel {

namespace {

bool isPrivateFolder(const QString &path)
{
    struct stat st = {};
    // lstat() does not follow links, so a link to a private folder fails S_ISDIR. The mask 077
    // covers group and others: 0700 passes, 0750 leaves 050 and fails.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

QString socketFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/tandemo-audio-player");
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // The folder is judged as it stands, because mkdir() also fails when it already exists.
    return isPrivateFolder(runtime) && isPrivateFolder(folder) ? folder : QString();
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    return credentials.uid == ::getuid();
}

QByteArray encode(const QJsonObject &message)
{
    // JSON escapes line breaks inside strings, so this newline is the only one in the message.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool takeMessage(QByteArray *buffer, QJsonObject *message, bool *broken)
{
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
        // An unfinished line counts too, which keeps the buffer from growing without end.
        if (buffer->size() > MaximumLineBytes)
            *broken = true;
        return false;
    }
    if (end > MaximumLineBytes) {
        *broken = true;
        return false;
    }
    const QByteArray line = buffer->left(end);
    buffer->remove(0, end + 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *broken = true;
        return false;
    }
    *message = document.object();
    return true;
}

} // namespace ZVAudioPlayerChannel
