#pragma once
// Small real phones in temporary folders for the framework's tests, and a
// recorder of callbacks that notes the thread each one ran on.

#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QColor>
#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <memory>

namespace zvtest {

// One simulated phone in a temporary folder (the shared builder), seen
// through a USB device, with the framework tests' way of writing to it.
class TestPhone : public testsupport::SimulatedPhone
{
public:
    explicit TestPhone(const QVariantMap &identity = {}, bool sdcard = false);

    QString write(const QString &relative, const QByteArray &bytes) const { return writeFile(relative, bytes); }
    QString writePhoto(const QString &relative, const QSize &size = QSize(64, 48),
                       const QDateTime &taken = QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5))) const;

    ZVUSBDevicePtr device() const { return qSharedPointerCast<ZVUSBDevice>(SimulatedPhone::device()); }
    ZVDeviceClient &client() const { return *SimulatedPhone::client(); }
    // Switches the phone's photo sync monitor on for this computer, so the
    // file-change monitor hears the phone's changes; false when the phone refused.
    bool enableSyncMonitor() const;
};

// Thread-safe log of named events, each marked with whether it ran on the
// main thread.
class Recorder
{
public:
    void note(const QString &event);
    QStringList events() const;
    int count(const QString &event) const;
    // True when every event with this name ran on the main thread (and there was one).
    bool allOnMain(const QString &event) const;
    bool noneOnMain(const QString &event) const;

private:
    bool everyOn(const QString &event, bool mainThread) const;

    mutable QMutex m_mutex;
    QStringList m_events;
    QList<bool> m_onMain;
};

// A file path below the host temporary folder of the test.
QStringList filesBelow(const QString &folder);

} // namespace zvtest
