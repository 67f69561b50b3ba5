#pragma once
// The device client's clipboard: reading the phone's clipboard history,
// posting a text to it, deleting entries and clearing it. Reads answer on the
// main thread; the changes answer (success, error) on a worker.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

class ZVDeviceClipboardJobs
{
public:
    explicit ZVDeviceClipboardJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void read(ZVDeviceClient::ClipboardsCallback callback);
    void post(const QString &text, ZVDeviceClient::SuccessCallback callback);
    void remove(const QList<ZVClipboardPtr> &entries, ZVDeviceClient::SuccessCallback callback);
    void clear(ZVDeviceClient::SuccessCallback callback);

private:
    // Runs change on a worker after the link check and answers its outcome.
    void change(std::function<bool(ZVDeviceTransport &, platform::Error *)> work,
                ZVDeviceClient::SuccessCallback callback);

    std::shared_ptr<ZVDeviceSession> m_session;
};
