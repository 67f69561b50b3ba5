#pragma once
// Where the controls count what the user does. A control that counts a click
// calls the process-wide sink; the sink installed by default drops every
// entry, and the application installs the one that writes the usage log.
// Main thread only, like the controls that call it.

#include <QString>
#include <QVariant>

class ZVUsageEventSink
{
public:
    virtual ~ZVUsageEventSink() = default;

    // One counting entry: tag and sub-tag name the counter, data is optional,
    // action names the operation that ran, number is added to the day's total
    // under the key, type says how the number is kept (1: accumulated).
    virtual void logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag, const QVariant &data,
                                                  const QString &action, const QVariant &number, int type);

    static ZVUsageEventSink &current();
    static void setCurrent(ZVUsageEventSink *sink); // not owned; nullptr restores the no-op sink
};
