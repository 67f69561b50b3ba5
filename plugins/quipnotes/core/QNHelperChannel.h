#pragma once
// What the voice-note plug-in and its note helper share of their
// connection: the helper's identifier, where its socket and bundle lie, who
// may be at the other end, and how messages travel.
//
// - The socket is named by the helper's identifier in the user's runtime
//   folder ($XDG_RUNTIME_DIR; a private folder in the temporary folder when it
//   is unset). Both ends check through the kernel (SO_PEERCRED) that the
//   peer runs as the same user and close the connection otherwise.
// - A message is a CBOR map after a 4-byte big-endian length; a length above
//   MaximumMessageBytes, or a message that is no map, ends the connection.
// - Requests: {"op": name, "id": number, "args": [...]}; a request that
//   expects no answer has id 0. Replies: {"reply": id, "args": [...]}.
//   Helper callbacks: {"callback": name, "args": [...]}.
// Any thread.

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QString>

namespace QNHelperChannel {

constexpr qsizetype MaximumMessageBytes = 256 * 1024 * 1024;

// The app group + ".QuipnotesHelper": also the socket's name.
QString helperIdentifier();
// The helper's bundle, "<identifier>.app", in the login-items folder.
QString helperBundleFileName();
// lib/tandemo/LoginItems beside the running program.
QString loginItemsFolder();
// The socket of the helper of this user (see above).
QString socketPath();
// The lock the running helper holds, beside the socket.
QString lockPath(const QString &socketPath);

// Whether the process at the other end of a connected local socket runs as
// this user.
bool peerIsSameUser(qintptr socketDescriptor);

QByteArray frame(const QCborMap &message);
// Takes the first complete message off the buffer. False when none is
// complete yet; *broken is set when the buffer cannot hold a valid message
// (the connection should end).
bool takeMessage(QByteArray *buffer, QCborMap *message, bool *broken);

QCborMap request(const QString &op, qint64 id, const QCborArray &args);
QCborMap reply(qint64 id, const QCborArray &args);
QCborMap callback(const QString &name, const QCborArray &args);

} // namespace QNHelperChannel
