/*
 * Answers HTTP requests inside the test process, from the event loop of the thread that created
 * the server, so a test must let events run while it waits. Every request ends up in answer(),
 * which records it and then tries held paths, the two built-in broken answers, redirects and fixed
 * answers in that order, with a 404 as the last resort. Held requests stay queued with their
 * responder until the test releases them or the client hangs up. None of this state is locked, so
 * tests have to use the server from its own thread.
 */
#pragma once
// A picture server on 127.0.0.1 for the downloader tests: fixed answers by
// path, answers held back until the test releases them, and optionally TLS
// with a certificate made for the test run (openssl), which the process then
// trusts.

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <deque>
#include <optional>

namespace sidebartest {

inline QByteArray encodedImage(const char *format, int width = 8, int height = 6)
{
    // Detailed enough that a JPEG cut in half still carries picture data.
    QImage image(width, height, QImage::Format_RGB32);
    // The remainders matter for the larger picture: at 400 by 300 the last pixel (399, 299) gets
    // red 2793 % 256 = 233, green 1495 % 256 = 215 and blue 119301 % 256 = 5.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, x * y % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray pngBytes()
{
    // Encoded once, so that the bytes served and the bytes expected by a test are the same.
    static const QByteArray bytes = encodedImage("PNG");
    return bytes;
}

inline QByteArray jpegBytes()
{
    static const QByteArray bytes = encodedImage("JPEG", 400, 300);
    return bytes;
}

// A key pair and a certificate for 127.0.0.1, made once per process.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

// The outcome is kept for the whole process, failure included: after one failed attempt openssl is
// not tried again and callers keep getting nullopt.
inline std::optional<TestCertificate> testCertificate()
{
    static const std::optional<TestCertificate> made = []() -> std::optional<TestCertificate> {
        if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            return std::nullopt;
        static testsupport::TempDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // Makes a self-signed certificate whose subjectAltName is the address url() uses. The
        // -nodes option leaves the key without a passphrase, since none is given when QSslKey
        // reads it.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                       QStringLiteral("-out"), certPath});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return std::nullopt;
        TestCertificate pair;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certPath);
        if (certificates.isEmpty())
            return std::nullopt;
        pair.certificate = certificates.first();
        // The algorithm must match the "ec" key requested from openssl above, or the key comes out
        // null.
        pair.key = QSslKey(testsupport::readFile(keyPath), QSsl::Ec);
        if (pair.key.isNull())
            return std::nullopt;
        // Done last, so a failed attempt leaves the process defaults alone. The certificate is
        // added to the existing authorities and does not replace them.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(pair.certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
        return pair;
    }();
    return made;
}

class ImageTestServer
{
public:
    // Has to stay above ZVImageDownloadOperation::kMaximumBodyBytes for the /huge-unannounced test
    // to mean anything, so raising that cap means checking this value too.
    static constexpr qint64 kHugeBodyBytes = 17 * 1024 * 1024;

    struct Request
    {
        QString path;
        QByteArray userAgent; // the "User_Agent" header
    };

    // tls: serve https with the test certificate (check isListening()).
    explicit ImageTestServer(bool tls = false) : m_tls(tls)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // No routes are registered, so this handler sees every path. It captures this, which ties
        // the server object to its address.
        m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            answer(request, std::move(responder));
        });
        if (tls) {
            // Without a certificate the constructor stops before listening, and m_port stays 0 for
            // isListening() to report.
            const auto pair = testCertificate();
            if (!pair)
                return;
            m_server.sslSetup(pair->certificate, pair->key);
        }
        // Port 0 asks the system for a free one, so several servers can run side by side.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_port != 0; }
    // The path must begin with a slash, as it follows the port directly. It is filled in last, so
    // a percent sign inside it is not taken for a placeholder.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(m_port)
                        .arg(path));
    }

    // Answers for paths not handled below.
    void serve(const QString &path, const QByteArray &body, const QByteArray &type = "image/png", int status = 200)
    {
        m_fixed.insert(path, {body, type, status});
    }
    // A redirect wins over a fixed answer for the same path. The location is sent as given,
    // relative or absolute.
    void redirect(const QString &path, const QString &location) { m_redirects.insert(path, location); }

    const QList<Request> &received() const { return m_received; }
    // A client that hangs up lowers the count although its entry stays queued: the pointer turns
    // null or the socket leaves the connected state.
    int heldCount() const
    {
        int live = 0;
        for (const Held &held : m_held)
            live += held.socket && held.socket->state() == QAbstractSocket::ConnectedState;
        return live;
    }
    // Answers the oldest held request whose client is still there with a PNG.
    bool releaseOne()
    {
        while (!m_held.empty()) {
            Held held = std::move(m_held.front());
            m_held.pop_front();
            if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState) {
                held.responder.write(pngBytes(), "image/png");
                return true;
            }
        }
        return false;
    }
    void releaseAll()
    {
        while (releaseOne()) {
        }
    }

private:
    struct Fixed
    {
        QByteArray body;
        QByteArray type;
        int status;
    };
    // Keeping the responder past the handler is what holds the answer back.
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QHttpServerResponder responder;
    };

    void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
    {
        const QString path = request.url().path();
        Request seen;
        seen.path = path;
        for (const auto &[name, value] : request.headers()) {
            // An exact comparison with the underscore spelling; a header named User-Agent does not
            // match and leaves the field empty.
            if (name == "User_Agent")
                seen.userAgent = value;
        }
        // Recorded before any answer is chosen, so held requests and each step of a redirect count
        // too.
        m_received.append(seen);

        if (path.startsWith(QStringLiteral("/hold/"))) {
            // Taken before the responder is moved into the queue, since it cannot be asked
            // afterwards.
            QPointer<QTcpSocket> socket = responder.socket();
            m_held.push_back(Held{socket, std::move(responder)});
            return;
        }
        if (path == QStringLiteral("/huge-unannounced")) {
            // No length given: the body runs until the server hangs up.
            responder.writeStatusLine();
            responder.writeHeader("Content-Type", "image/png");
            responder.writeHeader("Connection", "close");
            // Begins with a valid picture, so size is the reason left to refuse it.
            responder.writeBody(pngBytes() + QByteArray(kHugeBodyBytes, '\0'));
            responder.socket()->disconnectFromHost();
            return;
        }
        if (path == QStringLiteral("/cut-short")) {
            // Announces the whole picture and hangs up halfway through it.
            const QByteArray bytes = jpegBytes();
            responder.writeStatusLine();
            responder.writeHeader("Content-Type", "image/jpeg");
            // A 1000-byte picture would be announced as 1000 and sent as 500. Enough of the JPEG
            // arrives to hold picture data, so the client has to notice the broken transfer
            // itself.
            responder.writeHeader("Content-Length", QByteArray::number(bytes.size()));
            responder.writeBody(bytes.left(bytes.size() / 2));
            responder.socket()->flush();
            responder.socket()->disconnectFromHost();
            return;
        }
        if (m_redirects.contains(path)) {
            const QByteArray location = m_redirects.value(path).toUtf8();
            responder.write(QByteArray("moved"), {{"Location", location}, {"Content-Type", "text/plain"}},
                            QHttpServerResponder::StatusCode::Found);
            return;
        }
        if (m_fixed.contains(path)) {
            const Fixed &fixed = m_fixed[path];
            responder.write(fixed.body, fixed.type, static_cast<QHttpServerResponder::StatusCode>(fixed.status));
            return;
        }
        responder.write(QByteArray("<html><body>Not Found</body></html>"), "text/html",
                        QHttpServerResponder::StatusCode::NotFound);
    }

    bool m_tls = false;
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Fixed> m_fixed;
    QHash<QString, QString> m_redirects;
    QList<Request> m_received;
    // In order of arrival, oldest first. Declared after m_server, so waiting responders are
    // destroyed before the server.
    std::deque<Held> m_held;
};

} // namespace sidebartest
