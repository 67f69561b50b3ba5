#pragma once
// Reads one HTTP/1.1 request from a socket of the fake cloud: the request
// line, the header fields and a body of the announced length (no chunked
// bodies; the clients under test announce their length). Requests larger
// than 16 MiB or malformed ones end the connection.

#include "cloudserver/ZVFakeCloudServer.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class ZVFakeCloudConnection : public QObject
{
    Q_OBJECT
public:
    ZVFakeCloudConnection(QTcpSocket *socket, QString hostLabel);

    // Writes the answer and closes the connection once it is sent.
    static void writeAnswer(QTcpSocket *socket, const ZVFakeCloudServer::Answer &answer);

Q_SIGNALS:
    void requestRead(QTcpSocket *socket, const ZVFakeCloudServer::LoggedRequest &request);

private:
    void onReadyRead();

    QPointer<QTcpSocket> m_socket;
    QString m_hostLabel;
    QByteArray m_buffer;
    bool m_done = false;
};
