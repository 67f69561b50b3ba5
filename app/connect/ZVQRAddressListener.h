#pragma once
// The pairing listener: a TCP server on the computer's Wi-Fi address, on a
// port the system picks, whose address and port the connect code shows. A
// phone that scanned the code connects and writes its own address (one read
// of at most 200 bytes; the text ends at the first zero byte). A connection is
// taken only when that text, valid UTF-8, is exactly a dotted IPv4 address and
// equals the address the connection comes from, and arrives within the time
// limit (10 s); the server then closes and received() carries the address.
// A connection that fails a check or the time is closed and the next one is
// awaited. What a peer sends never reaches the log. Main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QTcpServer;
class QTcpSocket;

class ZVQRAddressListener : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxMessageBytes = 200;

    explicit ZVQRAddressListener(QObject *parent = nullptr);
    ~ZVQRAddressListener() override;

    // Listens on the address (dotted IPv4) and a port the system picks;
    // answers the code's text "ADDRESS:PORT", or nothing (after an ERROR log
    // line, with the reason in errorString()) when the address cannot be
    // listened on.
    std::optional<QString> listen(const QString &address);
    // Why the last listen() failed; empty after one that worked.
    QString errorString() const { return m_errorString; }
    void close();
    bool isListening() const;
    quint16 port() const;

    void setReadTimeout(int milliseconds) { m_readTimeout = milliseconds; }
    int readTimeout() const { return m_readTimeout; }

    // The address a phone sent, when it is one to accept from that peer.
    static std::optional<QString> acceptedAddress(const QByteArray &received, const QString &peerAddress);

Q_SIGNALS:
    void received(const QString &address);

private:
    void take(QTcpSocket *socket);

    QPointer<QTcpServer> m_server;
    int m_readTimeout = 10000;
    QString m_errorString;
};
