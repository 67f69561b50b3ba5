/*
 * Collects the bytes a socket delivers until one HTTP request is complete, splits it into a
 * LoggedRequest and passes that on by signal. The constructor ties the object to the socket's
 * readyRead, and onReadyRead parses the buffer afresh on each call until headers and body are
 * there. The receiver of requestRead replies through writeAnswer, which needs just the socket.
 */
#include "cloudserver/ZVFakeCloudConnection.h"

namespace {
constexpr qsizetype kMaximumRequestBytes = 16 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return status >= 500 ? "Server Error" : "Status";
    }
}
} // namespace

// The socket is the parent, so this object goes with it: a disconnect schedules the socket for
// deletion, and that frees both.
ZVFakeCloudConnection::ZVFakeCloudConnection(QTcpSocket *socket, QString hostLabel)
    : QObject(socket), m_socket(socket), m_hostLabel(std::move(hostLabel))
{
    connect(socket, &QTcpSocket::readyRead, this, &ZVFakeCloudConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    onReadyRead();
}

void ZVFakeCloudConnection::onReadyRead()
{
    if (m_done || !m_socket)
        return;
    m_buffer += m_socket->readAll();
    // The limit counts headers and body together, whatever length was announced.
    if (m_buffer.size() > kMaximumRequestBytes) {
        m_socket->abort();
        return;
    }
    const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        m_socket->abort();
        return;
    }
    ZVFakeCloudServer::LoggedRequest request;
    request.host = m_hostLabel;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype queryStart = target.indexOf('?');
    request.path = QString::fromLatin1(queryStart < 0 ? target : target.left(queryStart));
    request.query = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // Text that is no number reads as 0, thus an empty body. Of repeated fields the last one
        // counts here, while request.headers keeps them all.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
        if (name.compare("host", Qt::CaseInsensitive) == 0)
            request.hostHeader = value;
    }
    if (contentLength < 0 || contentLength > kMaximumRequestBytes) {
        m_socket->abort();
        return;
    }
    // The blank line takes four bytes: with headerEnd 100 and a body of 20, 124 bytes must be
    // there. Until then the buffer is kept and the next readyRead tries again.
    if (m_buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = m_buffer.mid(headerEnd + 4, contentLength);
    // Set before the signal, because the receiver may answer and close the socket while it runs.
    m_done = true;
    Q_EMIT requestRead(m_socket, request);
}

void ZVFakeCloudConnection::writeAnswer(QTcpSocket *socket, const ZVFakeCloudServer::Answer &answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + answer.body);
    // Bytes still waiting are sent before the socket closes; abort() would drop them.
    socket->disconnectFromHost();
}
