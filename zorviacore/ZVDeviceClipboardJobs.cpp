#include "zorviacore/ZVDeviceClipboardJobs.h"

using platform::Error;

void ZVDeviceClipboardJobs::read(ZVDeviceClient::ClipboardsCallback callback)
{
    m_session->answer<QList<ZVClipboardPtr>>(
        {}, ZVDeviceSession::Delivery::MainThread,
        [](ZVDeviceTransport &transport, Error *error) { return transport.clipboardEntries(error); },
        std::move(callback));
}

void ZVDeviceClipboardJobs::change(std::function<bool(ZVDeviceTransport &, Error *)> work,
                                   ZVDeviceClient::SuccessCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, work, callback] {
        Error error = session->precheck();
        const bool ok = !error && work(*session->transport(), &error);
        callback(ok, error);
    });
}

void ZVDeviceClipboardJobs::post(const QString &text, ZVDeviceClient::SuccessCallback callback)
{
    change([text](ZVDeviceTransport &transport, Error *error) { return transport.postClipboard(text, error); },
           std::move(callback));
}

void ZVDeviceClipboardJobs::remove(const QList<ZVClipboardPtr> &entries, ZVDeviceClient::SuccessCallback callback)
{
    QList<qint64> stamps;
    for (const ZVClipboardPtr &entry : entries)
        if (entry)
            stamps << entry->mstimestamp();
    // Nothing to delete is a success the phone need not be asked about.
    change([stamps](ZVDeviceTransport &transport,
                    Error *error) { return stamps.isEmpty() || transport.deleteClipboards(stamps, error); },
           std::move(callback));
}

void ZVDeviceClipboardJobs::clear(ZVDeviceClient::SuccessCallback callback)
{
    change([](ZVDeviceTransport &transport, Error *error) { return transport.deleteClipboards({}, error); },
           std::move(callback));
}
