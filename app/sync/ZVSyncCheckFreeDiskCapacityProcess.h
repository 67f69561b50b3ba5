#pragma once
// The last pre-process of a run: how many bytes each side must take in, read
// against each side's free space; the run goes on only when both keep more
// than 10 MiB beyond their need. Otherwise it fails naming the short side
// (-1100 computer, -1200 phone, -1210 both; -1140 when a side's free space
// could not be read) and records one usage event per short side. When both
// have room it posts ZVSyncDidCheckFreeDiskCapacity with the needs and the
// total, on the main thread (the phone's disk-space answer is brought there
// first, so observers that drive views may touch them).
//
// A side's need is what it receives: the files added to it or replaced on it
// from the other side. Deletions and metadata writes count only toward the
// total of exchanged bytes, never toward a side's need; a one-way run counts
// against its receiving (slave) side.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncProcess.h"
#include "sync/ZVSyncStepGroup.h"

#include <functional>
#include <memory>
#include <optional>

class ZVSyncDevice;
class ZVSyncUnequalItem;

class ZVSyncCheckFreeDiskCapacityProcess : public ZVSyncPreProcess
{
public:
    static constexpr double MarginBytes = 10485760.0;

    const ZVSyncFileMap &filesDict1BeforeSync() const { return m_filesDict1BeforeSync; }
    void setFilesDict1BeforeSync(const ZVSyncFileMap &dict) { m_filesDict1BeforeSync = dict; }
    const ZVSyncFileMap &filesDict2BeforeSync() const { return m_filesDict2BeforeSync; }
    void setFilesDict2BeforeSync(const ZVSyncFileMap &dict) { m_filesDict2BeforeSync = dict; }
    const ZVSyncStepGroupMap &stepGroupDict() const { return m_stepGroupDict; }
    void setStepGroupDict(const ZVSyncStepGroupMap &dict) { m_stepGroupDict = dict; }
    ZVSyncDevice *device1() const { return m_device1; }
    void setDevice1(ZVSyncDevice *device) { m_device1 = device; }
    ZVSyncDevice *device2() const { return m_device2; }
    void setDevice2(ZVSyncDevice *device) { m_device2 = device; }
    std::shared_ptr<ZVSyncUnequalItem> unequalItem() const { return m_unequalItem; }
    void setUnequalItem(const std::shared_ptr<ZVSyncUnequalItem> &item) { m_unequalItem = item; }

    double resultCurrentFreeDiskCapacity1() const { return m_resultCurrentFreeDiskCapacity1; }
    double resultCurrentFreeDiskCapacity2() const { return m_resultCurrentFreeDiskCapacity2; }
    double resultMinFreeDiskCapacity1() const { return m_resultMinFreeDiskCapacity1; }
    double resultMinFreeDiskCapacity2() const { return m_resultMinFreeDiskCapacity2; }
    double resultExchangedFilesTotalSize() const { return m_resultExchangedFilesTotalSize; }
    bool resultIsFreeDiskCapacityEnough1() const { return m_resultIsFreeDiskCapacityEnough1; }
    bool resultIsFreeDiskCapacityEnough2() const { return m_resultIsFreeDiskCapacityEnough2; }

    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncCheckFreeDiskCapacityProcess"); }

    // Starts reading both sides' free space now, while the run lists and
    // plans: the phone's answer can take a moment, as it looks over its
    // storage. The check then uses these readings (waiting for one still on
    // its way) instead of reading anew. On the main thread, before the
    // check runs.
    void readFreeSpaceAhead();

    void updateCurrentFreeDiskCapacity1WithCompletion(std::function<void(const platform::Error &)> completion);
    void updateCurrentFreeDiskCapacity2WithCompletion(std::function<void(const platform::Error &)> completion);
    void updateTotalMinFreeDiskCapacity();
    void updateTotalFreeDiskCapacityEnough();
    void trackWithError(const platform::Error &error);

    // Tests only: the computer's free space in bytes instead of the file
    // system's figure; nullopt gives the real figure back.
    static void setMacFreeDiskCapacityOverride(std::optional<double> bytes);

protected:
    // The free space of one side in bytes, or -1140 when it cannot be read;
    // the completion runs on the main thread.
    static void readFreeDiskCapacity(ZVSyncDevice *device,
                                     const std::function<void(double, const platform::Error &)> &completion);
    // The same, stored in the result field on success.
    static void readFreeDiskCapacityInto(ZVSyncDevice *device, double *result,
                                         std::function<void(const platform::Error &)> completion);

    ZVSyncFileMap m_filesDict1BeforeSync;
    ZVSyncFileMap m_filesDict2BeforeSync;
    ZVSyncStepGroupMap m_stepGroupDict;
    ZVSyncDevice *m_device1 = nullptr;
    ZVSyncDevice *m_device2 = nullptr;
    std::shared_ptr<ZVSyncUnequalItem> m_unequalItem;
    double m_resultCurrentFreeDiskCapacity1 = 0;
    double m_resultCurrentFreeDiskCapacity2 = 0;
    double m_resultMinFreeDiskCapacity1 = 0;
    double m_resultMinFreeDiskCapacity2 = 0;
    double m_resultExchangedFilesTotalSize = 0;
    bool m_resultIsFreeDiskCapacityEnough1 = false;
    bool m_resultIsFreeDiskCapacityEnough2 = false;

private:
    // A side's free space read ahead of the check; shared with the read's
    // answer, which may come after the process has gone.
    struct Reading
    {
        bool done = false;
        double bytes = 0;
        platform::Error error;
        std::function<void()> whenDone;
    };
    static std::shared_ptr<Reading> readAhead(ZVSyncDevice *device);
    // Hands the reading to the check (into result) once it is there.
    static void takeReading(const std::shared_ptr<Reading> &reading, double *result,
                            std::function<void(const platform::Error &)> completion);
    std::shared_ptr<Reading> m_ahead1;
    std::shared_ptr<Reading> m_ahead2;
};
