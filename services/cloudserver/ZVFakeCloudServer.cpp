/*
 * Runs one TLS listener per host label and answers requests from a table of handlers. start()
 * prepares the certificate and opens the listeners, accept() wraps each connection in a
 * ZVFakeCloudConnection, and the finished request comes back to handle(), which logs it, looks up
 * its handler and writes the answer. The table, the log and the fallback are shared by all
 * listeners, so a path answers alike on each host.
 */
#include "cloudserver/ZVFakeCloudServer.h"

#include "cloudserver/ZVFakeCloudCertificate.h"
#include "cloudserver/ZVFakeCloudConnection.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>

// With repeated fields the first one is returned. An empty result may also mean a field sent
// without a value; hasHeader tells the two apart.
QByteArray ZVFakeCloudServer::LoggedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

bool ZVFakeCloudServer::LoggedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Lower case and sorting make the list independent of how the client writes and orders its fields;
// a field sent twice appears twice.
QStringList ZVFakeCloudServer::LoggedRequest::headerNames() const
{
    QStringList names;
    for (const auto &field : headers)
        names.append(QString::fromLatin1(field.first).toLower());
    names.sort();
    return names;
}

QVariantMap ZVFakeCloudServer::LoggedRequest::formFields(const QByteArray &encoded)
{
    QVariantMap fields;
    // Splitting an empty text would still give one empty part, and so a field with an empty name.
    if (encoded.isEmpty())
        return fields;
    // The text is split before it is decoded, so an escaped "&" stays in its value: "a=1%262&b"
    // gives a = "1&2" and b = "". A repeated key keeps its last value.
    for (const QByteArray &pair : encoded.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Form encoding may carry spaces as "+"; the clients under test escape "+".
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(key).replace('+', ' '))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' '))));
    }
    return fields;
}

// The value should be a map or a list; a bare number or text makes no JSON document and leaves the
// body empty.
ZVFakeCloudServer::Answer ZVFakeCloudServer::Answer::json(const QVariant &value, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
    return answer;
}

ZVFakeCloudServer::Answer ZVFakeCloudServer::Answer::redirect(const QByteArray &location, int status)
{
    Answer answer;
    answer.status = status;
    answer.contentType = "text/html";
    answer.headers.append({"Location", location});
    return answer;
}

ZVFakeCloudServer::Answer ZVFakeCloudServer::Answer::stalled()
{
    Answer answer;
    answer.stall = true;
    return answer;
}

QStringList ZVFakeCloudServer::standardHostLabels()
{
    return {QStringLiteral("api"),   QStringLiteral("account"), QStringLiteral("web"),    QStringLiteral("sync"),
            QStringLiteral("vault"), QStringLiteral("sixth"),   QStringLiteral("speech"), QStringLiteral("static")};
}

ZVFakeCloudServer::ZVFakeCloudServer(QObject *parent) : QObject(parent)
{
    // Set here so that handle() can call the fallback without testing it; setFallback must
    // therefore be given a callable handler.
    m_fallback = [](const LoggedRequest &) { return Answer::json(QVariantMap{{QStringLiteral("errno"), 404}}, 404); };
}

ZVFakeCloudServer::~ZVFakeCloudServer()
{
    // A client may have hung up in the meantime and its socket been deleted; the QPointer is null
    // then.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_stalled)) {
        if (socket)
            socket->abort();
    }
}

bool ZVFakeCloudServer::start(QString *error, const QStringList &hostLabels, const QString &certificateFolder)
{
    m_certificateFolder = certificateFolder;
    if (m_certificateFolder.isEmpty()) {
        // The folder is deleted together with this member, so the certificate file stays readable
        // for clients as long as the server lives.
        m_ownFolder = std::make_unique<QTemporaryDir>();
        if (!m_ownFolder->isValid()) {
            if (error)
                *error = QStringLiteral("no folder for the certificate");
            return false;
        }
        m_certificateFolder = m_ownFolder->path();
    }
    if (!ZVFakeCloudCertificate::makeInFolder(m_certificateFolder, error))
        return false;
    QFile certificateFile(ZVFakeCloudCertificate::certificatePath(m_certificateFolder));
    QFile keyFile(ZVFakeCloudCertificate::keyPath(m_certificateFolder));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the certificate made for the run cannot be read");
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(&certificateFile, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    for (const QString &label : hostLabels) {
        auto *server = new QSslServer(this);
        // The listeners share one certificate. Port 0 in listen() below lets the system pick a
        // free port, which port() reads back.
        server->setSslConfiguration(configuration);
        // Loopback only: nothing outside this machine reaches the fake cloud.
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            if (error)
                *error = QStringLiteral("cannot listen for %1: %2").arg(label, server->errorString());
            return false;
        }
        connect(server, &QTcpServer::pendingConnectionAvailable, this,
                [this, server, label]() { accept(server, label); });
        m_servers.insert(label, server);
    }
    return true;
}

void ZVFakeCloudServer::accept(QSslServer *server, const QString &label)
{
    // Empties the queue, since more than one connection may be waiting. The connection object
    // needs no pointer here because the socket owns it.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        auto *connection = new ZVFakeCloudConnection(socket, label);
        connect(connection, &ZVFakeCloudConnection::requestRead, this, &ZVFakeCloudServer::handle);
    }
}

void ZVFakeCloudServer::handle(QTcpSocket *socket, const LoggedRequest &request)
{
    m_log.append(request);
    // The key with the method is tried first, then the one for any method: "POST /oauth/token",
    // then " /oauth/token". value() gives an empty handler for a missing key, which tests as
    // false.
    Handler handler = m_handlers.value(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    if (!handler)
        handler = m_handlers.value(QLatin1Char(' ') + request.path);
    const Answer answer = handler ? handler(request) : m_fallback(request);
    // At this point the request is logged and its handler has run, but the answer is not yet
    // written.
    Q_EMIT requestLogged(request.path);
    if (answer.stall) {
        // The socket stays open and is remembered so that the destructor can end it.
        m_stalled.append(socket);
        return;
    }
    ZVFakeCloudConnection::writeAnswer(socket, answer);
}

QString ZVFakeCloudServer::hostName(const QString &label) const
{
    const quint16 listening = port(label);
    return listening ? QStringLiteral("127.0.0.1:%1").arg(listening) : QString();
}

QMap<QString, QString> ZVFakeCloudServer::hostNames() const
{
    QMap<QString, QString> names;
    for (auto it = m_servers.constBegin(); it != m_servers.constEnd(); ++it)
        names.insert(it.key(), hostName(it.key()));
    return names;
}

quint16 ZVFakeCloudServer::port(const QString &label) const
{
    const QSslServer *server = m_servers.value(label);
    return server ? server->serverPort() : 0;
}

QString ZVFakeCloudServer::certificatePath() const
{
    return ZVFakeCloudCertificate::certificatePath(m_certificateFolder);
}

QList<QSslServer *> ZVFakeCloudServer::listeners() const
{
    // The order is that of the sorted labels, not the order given to start().
    return m_servers.values();
}

void ZVFakeCloudServer::setAnswer(const QString &path, const Answer &answer, const QByteArray &method)
{
    setHandler(
        path, [answer](const LoggedRequest &) { return answer; }, method);
}

void ZVFakeCloudServer::setHandler(const QString &path, Handler handler, const QByteArray &method)
{
    // An empty method leaves the leading space that handle() looks for. The method is compared
    // exactly, so it must be written as clients send it, such as "POST".
    m_handlers.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

void ZVFakeCloudServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}
