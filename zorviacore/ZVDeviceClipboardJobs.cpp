/*
 * Turns clipboard requests into jobs on the shared device session. A read goes through the
 * session's answer call, which sorts the history before it reaches the callback. Posting, deleting
 * and clearing each wrap one transport call in a lambda and hand it to change, which runs the link
 * check, that call and the callback in order. These jobs hold the session pointer and their
 * records by value, so they don't need this object to outlive them.
 */
#include "zorviacore/ZVDeviceClipboardJobs.h"

#include <algorithm>

using platform::Error;

QList<ZVClipboardPtr> ZVDeviceClipboardJobs::newestFirst(QList<ZVClipboardPtr> entries)
{
    // Nulls must go before the sort, because the comparison dereferences both sides.
    entries.removeAll(nullptr);
    std::stable_sort(entries.begin(), entries.end(), [](const ZVClipboardPtr &a, const ZVClipboardPtr &b) {
        return a->mstimestamp() > b->mstimestamp();
    });
    return entries;
}

void ZVDeviceClipboardJobs::read(ZVDeviceClient::ClipboardsCallback callback)
{
    m_session->answer<QList<ZVClipboardPtr>>(
        {}, ZVDeviceSession::Delivery::MainThread,
        [](ZVDeviceTransport &transport, Error *error) { return newestFirst(transport.clipboardEntries(error)); },
        std::move(callback));
}

void ZVDeviceClipboardJobs::change(std::function<bool(ZVDeviceTransport &, Error *)> work,
                                   ZVDeviceClient::SuccessCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, work, callback] {
        Error error = session->precheck();
        // After a failed precheck the && skips work, so the transport isn't touched and the
        // callback gets false with the precheck's error.
        const bool ok = !error && work(*session->transport(), &error);
        callback(ok, error);
    });
}

void ZVDeviceClipboardJobs::post(const ZVClipboardPtr &entry, ZVDeviceClient::SuccessCallback callback)
{
    // A copy, so the caller may go on changing its record while the post runs.
    const ZVClipboard record = entry ? *entry : ZVClipboard();
    change([record](ZVDeviceTransport &transport, Error *error) { return transport.postClipboard(record, error); },
           std::move(callback));
}

void ZVDeviceClipboardJobs::remove(const QList<ZVClipboardPtr> &entries, ZVDeviceClient::SuccessCallback callback)
{
    // Null entries are dropped, so a list of nulls counts as empty. The link check still runs
    // first, so even an empty delete can fail.
    QList<ZVClipboard> records;
    for (const ZVClipboardPtr &entry : entries)
        if (entry)
            records << *entry;
    // Nothing to delete is a success the phone need not be asked about.
    change([records](ZVDeviceTransport &transport,
                     Error *error) { return records.isEmpty() || transport.deleteClipboards(records, error); },
           std::move(callback));
}

void ZVDeviceClipboardJobs::clear(ZVDeviceClient::SuccessCallback callback)
{
    change([](ZVDeviceTransport &transport, Error *error) { return transport.clearClipboard(error); },
           std::move(callback));
}
