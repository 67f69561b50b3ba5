/*
 * Keeps one process-wide sink pointer and falls back to a silent object while it is null, so
 * callers of current() need no null check.
 */
#include "UsageStatistics/ZVUsageEventSink.h"

namespace {

// Returned by reference so that setCurrent() can assign the pointer itself.
ZVUsageEventSink *&installedSink()
{
    static ZVUsageEventSink *sink = nullptr;
    return sink;
}

} // namespace

void ZVUsageEventSink::logTagSubTagDataActionNumberType(const QString &, const QString &, const QVariant &,
                                                        const QString &, const QVariant &, int)
{}

ZVUsageEventSink &ZVUsageEventSink::current()
{
    static ZVUsageEventSink silent;
    ZVUsageEventSink *sink = installedSink();
    return sink ? *sink : silent;
}

void ZVUsageEventSink::setCurrent(ZVUsageEventSink *sink)
{
    installedSink() = sink;
}
