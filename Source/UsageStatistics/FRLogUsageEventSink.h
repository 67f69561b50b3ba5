#pragma once
// The usage-event sink that writes the controls' counting entries into the
// shared usage-statistics log. The application installs it at start-up.

#include "UsageStatistics/ZVUsageEventSink.h"

class FRLogUsageEventSink : public ZVUsageEventSink
{
public:
    void logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag, const QVariant &data,
                                          const QString &action, const QVariant &number, int type) override;

    // The one instance of the process.
    static FRLogUsageEventSink &shared();
};
