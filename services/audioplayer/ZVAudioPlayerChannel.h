#pragma once
// What the application and its audio-player service share of their
// connection: where the socket lies, who may be at its other end, and how
// messages travel.
//
// The socket lies in a folder of the user's runtime folder that only the
// user can enter (made 0700, refused when it is a link, someone else's or
// open to others); each end checks through the kernel that the peer runs as
// the same user, and closes the connection otherwise. Messages are compact
// JSON objects, one per line; a line longer than MaximumLineBytes ends the
// connection. Any thread, one socket per thread.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace ZVAudioPlayerChannel {

constexpr qsizetype MaximumLineBytes = 1024 * 1024;

// The private folder of the sockets, made when missing; empty when no
// private folder can be had.
QString socketFolder();
// Whether the process at the other end of a connected local socket runs as
// this user.
bool peerIsSameUser(qintptr socketDescriptor);

QByteArray encode(const QJsonObject &message);
// Takes the first complete line off the buffer into message. False when no
// line is complete yet; *broken is set when the buffer holds a line that is
// too long or is not a JSON object (the connection should end).
bool takeMessage(QByteArray *buffer, QJsonObject *message, bool *broken);

} // namespace ZVAudioPlayerChannel
