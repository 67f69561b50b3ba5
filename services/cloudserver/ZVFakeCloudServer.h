#pragma once
// A stand-in of the maker's cloud services for tests and the demo run: one
// TLS listener on 127.0.0.1 per host (an ephemeral port each, so a request's
// host shows in which listener took it), a certificate made for the run,
// answers scripted per path, and a log of every request (host, method, path,
// query, headers, body) that a test reads. Each connection carries one
// request and is closed after the answer. An answer may stall: the request
// is read and never answered, as a hung server would. A path with no answer
// gets the fallback, by default status 404 with {"errno": 404}.
// Lives on the thread that made it (the main thread in tests).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class QSslServer;
class QTcpSocket;

class ZVFakeCloudServer : public QObject
{
    Q_OBJECT
public:
    struct LoggedRequest
    {
        QString host;          // the listener's label ("api", "account" …)
        QByteArray hostHeader; // the "Host" field as sent
        QByteArray method;
        QString path; // percent-escapes kept
        QByteArray query;
        QList<std::pair<QByteArray, QByteArray>> headers; // names as sent
        QByteArray body;

        // A header field by name, whatever its case; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // The names of the fields sent, lower case, sorted.
        QStringList headerNames() const;
        // The form body or query as a dictionary of decoded texts.
        static QVariantMap formFields(const QByteArray &encoded);
    };

    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool stall = false;

        static Answer json(const QVariant &value, int status = 200);
        static Answer redirect(const QByteArray &location, int status = 302);
        // Read the request, never answer.
        static Answer stalled();
    };
    using Handler = std::function<Answer(const LoggedRequest &request)>;

    // The hosts of the cloud and their labels: the six host kinds in order,
    // then the speech vendor and a host of static files (pictures, pages).
    static QStringList standardHostLabels();

    explicit ZVFakeCloudServer(QObject *parent = nullptr);
    ~ZVFakeCloudServer() override;

    // Makes the certificate in a folder of its own (or the given one) and
    // listens once per label; false with the reason in error on failure.
    bool start(QString *error = nullptr, const QStringList &hostLabels = standardHostLabels(),
               const QString &certificateFolder = QString());
    // "127.0.0.1:<port>" of a label; empty for an unknown label.
    QString hostName(const QString &label) const;
    QMap<QString, QString> hostNames() const;
    quint16 port(const QString &label) const;
    QString certificatePath() const;
    QList<QSslServer *> listeners() const;

    // Answers for a path (without query) on any host, any method unless one
    // is named; a later answer replaces an earlier one.
    void setAnswer(const QString &path, const Answer &answer, const QByteArray &method = QByteArray());
    void setHandler(const QString &path, Handler handler, const QByteArray &method = QByteArray());
    // The answer of paths that have none of their own.
    void setFallback(Handler handler);

    QList<LoggedRequest> requestLog() const { return m_log; }
    void clearRequestLog() { m_log.clear(); }

Q_SIGNALS:
    void requestLogged(const QString &path);

private:
    void accept(QSslServer *server, const QString &label);
    void handle(QTcpSocket *socket, const LoggedRequest &request);

    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_certificateFolder;
    QMap<QString, QSslServer *> m_servers;
    QHash<QString, Handler> m_handlers; // "METHOD path" or " path"
    Handler m_fallback;
    QList<LoggedRequest> m_log;
    QList<QPointer<QTcpSocket>> m_stalled;
};
