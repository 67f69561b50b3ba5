#pragma once
// The device client's clipboard: reading the phone's clipboard history,
// posting an entry to it, deleting entries and clearing it. Reads answer on
// the main thread with the whole history, newest first; the changes answer
// (success, error) on a worker. A posted entry keeps its own timestamp; a
// delete removes only entries whose timestamp and text both match.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

class ZVDeviceClipboardJobs
{
public:
    explicit ZVDeviceClipboardJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void read(ZVDeviceClient::ClipboardsCallback callback);
    void post(const ZVClipboardPtr &entry, ZVDeviceClient::SuccessCallback callback);
    void remove(const QList<ZVClipboardPtr> &entries, ZVDeviceClient::SuccessCallback callback);
    void clear(ZVDeviceClient::SuccessCallback callback);

    // The history newest first; entries of one millisecond keep the phone's order.
    static QList<ZVClipboardPtr> newestFirst(QList<ZVClipboardPtr> entries);

private:
    // Runs change on a worker after the link check and answers its outcome.
    void change(std::function<bool(ZVDeviceTransport &, platform::Error *)> work,
                ZVDeviceClient::SuccessCallback callback);

    std::shared_ptr<ZVDeviceSession> m_session;
};
