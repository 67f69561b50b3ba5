/*
 * Hands each counting entry unchanged to FRLog's shared reporter; the sink has no state of its
 * own, and its single instance is built on the first call of shared().
 */
#include "UsageStatistics/FRLogUsageEventSink.h"

#include "UsageStatistics/FRLog.h"

void FRLogUsageEventSink::logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag,
                                                           const QVariant &data, const QString &action,
                                                           const QVariant &number, int type)
{
    FRLog::sharedReporter()->logTagSubTagDataActionNumberType(tag, subTag, data, action, number, type);
}

FRLogUsageEventSink &FRLogUsageEventSink::shared()
{
    static FRLogUsageEventSink sink;
    return sink;
}
