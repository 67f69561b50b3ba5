#pragma once
// The end-to-end harness of photo sync: a simulated phone (a phone folder
// opened through a device and its client, bound to the shared phone sync
// device) and the computer library of the test's private HOME, two-way runs
// started through the shared manager as the application starts them, and
// what a run leaves behind read straight from disk: the photos on both sides,
// the recycle bin, the star-and-rotation rows of metaDatas.db and the phone's
// records, and the stored sync records.
//
// Every photo is named by its path below the phone's internal storage
// ("DCIM/Camera/a.jpg"); its uniPath is "/ROOT__DIR/" followed by that path.
// The phone folder may be opened by another process too (the kill test's
// program), so it is laid out here and reached like any found phone.

#include "SyncDeviceTestSupport.h"

#include "platform/NotificationCenter.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace syncharness {

// Identity of the harness phone: an app recent enough to sync stars and
// rotations.
inline QVariantMap phoneIdentity()
{
    return {{QStringLiteral("orvelloVersion"), QStringLiteral("4.2.0")}};
}

inline QString uniPathOf(const QString &relative)
{
    return ZVSyncDevice::mockRootDirPath() + relative;
}

inline ZVSyncFilePtr photoRecord(const QString &relative)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPathOf(relative));
    file->setType(ZVSyncFile::TypePhoto);
    return file;
}

// Every file below a folder, by its path relative to it, sorted; hidden ones
// too with hiddenToo.
inline QStringList filesBelow(const QString &folder, bool hiddenToo = false)
{
    QStringList files;
    const QDir::Filters filter = hiddenToo ? QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot
                                           : QDir::Files | QDir::NoDotAndDotDot;
    QDirIterator it(folder, filter, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Every file below a folder, hidden ones too.
inline QStringList everyFileBelow(const QString &folder)
{
    return filesBelow(folder, true);
}

// Every file below a folder with its bytes, by its path relative to it.
inline QMap<QString, QByteArray> contentsBelow(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &file : filesBelow(folder))
        contents.insert(file, testsupport::readFile(folder + QLatin1Char('/') + file));
    return contents;
}

// Writes the bytes at path, making its folders first.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A phone folder opened in this process: transport, device and client.
class OpenPhone
{
public:
    explicit OpenPhone(const QString &path, const QString &serial)
    {
        m_transport = std::make_shared<ZVSimulatedPhone>(path);
        m_device = ZVGenericDevicePtr(new ZVUSBDevice(1));
        m_device->setSerialNumber(serial);
        m_device->setTransport(m_transport);
        m_client = std::make_unique<ZVDeviceClient>(m_device);
        bool read = false;
        m_client->updateDeviceInfoWithCallback([&](const QVariantMap &, const platform::Error &) { read = true; });
        EXPECT_TRUE(testsupport::waitFor([&] { return read; }, 20000));
    }
    ~OpenPhone()
    {
        m_client->cleanUpForQuit();
        ZVDeviceClient::waitForIdle(10000);
    }
    OpenPhone(const OpenPhone &) = delete;
    OpenPhone &operator=(const OpenPhone &) = delete;

    ZVDeviceClient *client() const { return m_client.get(); }
    std::shared_ptr<ZVSimulatedPhone> transport() const { return m_transport; }

private:
    std::shared_ptr<ZVSimulatedPhone> m_transport;
    ZVGenericDevicePtr m_device;
    std::unique_ptr<ZVDeviceClient> m_client;
};

// What one run left for its caller.
struct RunOutcome
{
    bool ended = false;
    ZVSyncSessionPtr session;
    platform::Error error;
    int completeNotifications = 0;

    // The codes of every error of the run (both chains), in order.
    QList<qint64> errorCodes() const
    {
        QList<qint64> codes;
        if (!session)
            return codes;
        for (const platform::Error &e : session->preProcessErrors())
            codes.append(e.code());
        for (const platform::Error &e : session->sufProcessErrors())
            codes.append(e.code());
        return codes;
    }
    bool hasErrorCode(qint64 code) const { return errorCodes().contains(code); }
};

class SyncHarness
{
public:
    static constexpr const char *Serial = "HARNESSPHONE1";

    SyncHarness()
    {
        testsupport::SimulatedPhoneOptions options;
        options.serialNumber = QString::fromLatin1(Serial);
        options.identity = phoneIdentity();
        m_phonePath = testsupport::SimulatedPhone::createFolder(m_dir.path(), QStringLiteral("phone"), options);
        // Retries of a failed phone listing need not wait 2 s each here.
        ZVSyncSession::remoteFilesRetryIntervalMilliseconds() = 10;
        connectPhone();
    }
    ~SyncHarness()
    {
        disconnectPhone();
        ZVSyncSession::remoteFilesRetryIntervalMilliseconds() = 2000;
    }
    SyncHarness(const SyncHarness &) = delete;
    SyncHarness &operator=(const SyncHarness &) = delete;

    // ---- The phone ----

    QString phonePath() const { return m_phonePath; }
    ZVPhoneFolder phoneFolder() const { return ZVPhoneFolder(m_phonePath); }
    void connectPhone()
    {
        if (m_phone)
            return;
        m_phone = std::make_unique<OpenPhone>(m_phonePath, QString::fromLatin1(Serial));
        ZVSyncPhoneDevice::sharedInstance()->setClient(m_phone->client());
    }
    void disconnectPhone()
    {
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        m_phone.reset();
    }
    // The cable pulled (and put back): every phone operation fails from now.
    void unplugPhone() const { phoneFolder().setTransport(ZVPhoneFolder::TransportNone); }
    void replugPhone() const { phoneFolder().setTransport(ZVPhoneFolder::TransportUSB); }

    QString phoneFile(const QString &relative) const
    {
        return phoneFolder().storagePath() + QLatin1Char('/') + relative;
    }
    void putOnPhone(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = phoneFile(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    void removeFromPhone(const QString &relative) const { ASSERT_TRUE(QFile::remove(phoneFile(relative))); }
    QByteArray onPhone(const QString &relative) const
    {
        const QString path = phoneFile(relative);
        return QFile::exists(path) ? testsupport::readFile(path) : QByteArray();
    }
    // The photos of the phone's internal storage (its trash is elsewhere).
    QStringList phoneFiles() const
    {
        QStringList files;
        for (const QString &file : filesBelow(phoneFolder().storagePath()))
            if (!file.startsWith(QLatin1Char('.')))
                files.append(file);
        return files;
    }
    // The phone's own star and rotation of a photo.
    ZVSyncFileMetaDataPtr phoneMetaData(const QString &relative) const
    {
        platform::Error error;
        const ZVFilePtr file =
            m_phone->transport()->fileAtPath(testsupport::SimulatedPhone::phonePath(relative), &error);
        if (!file)
            return nullptr;
        return ZVSyncPhoneDevice::metaDataWithExtDataUniPath(file->extData(), uniPathOf(relative));
    }
    platform::Error setPhoneMetaData(const QString &relative, qint64 starred, quint64 rotation) const
    {
        return syncdevicetest::writeMetaData(ZVSyncPhoneDevice::sharedInstance(),
                                             {metaData(relative, starred, rotation)});
    }

    // ---- The computer library ----

    static ZVSyncMacDevice *library() { return ZVSyncMacDevice::sharedInstance(); }
    static ZVSyncGarbageDevice *bin() { return ZVSyncGarbageDevice::sharedInstance(); }
    static QString libraryFile(const QString &relative)
    {
        return library()->localAbsFilePathWithFile(photoRecord(relative));
    }
    static QString binFile(const QString &relative) { return bin()->localAbsFilePathWithFile(photoRecord(relative)); }
    static void putInLibrary(const QString &relative, const QByteArray &bytes)
    {
        ASSERT_TRUE(syncdevicetest::putPhoto(library(), uniPathOf(relative), bytes));
    }
    // Puts a photo into the library and pushes it to the phone as an import
    // does while real time is on; true once the push has ended.
    static bool pushNewLibraryPhoto(const QString &relative, const QByteArray &bytes)
    {
        putInLibrary(relative, bytes);
        const ZVSyncFilePtr changed = ZVSyncFile::localFileWithLocalAbsPath(libraryFile(relative));
        if (!changed)
            return false;
        changed->setChangedType(ZVSyncFile::ChangedAdded);
        auto push =
            ZVSyncUnequalItem::itemWithDevice1Device2FileType(library(), ZVSyncPhoneDevice::sharedInstance(), 1);
        push->setMasterDevice(library());
        push->setChangedFiles({changed});
        bool ended = false;
        ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
            push, true, [&](const ZVSyncSessionPtr &, const platform::Error &) { ended = true; });
        return testsupport::waitFor([&] { return ended; }, 60000);
    }
    static QByteArray inLibrary(const QString &relative)
    {
        const QString path = libraryFile(relative);
        return QFile::exists(path) ? testsupport::readFile(path) : QByteArray();
    }
    static QByteArray inBin(const QString &relative)
    {
        const QString path = binFile(relative);
        return QFile::exists(path) ? testsupport::readFile(path) : QByteArray();
    }
    static QStringList libraryFiles() { return filesBelow(library()->fileTypeLocalDirPathWithWithFileType(1)); }
    static QStringList binFiles() { return filesBelow(bin()->fileTypeLocalDirPathWithWithFileType(1)); }
    // The user deletes a photo in the library: it goes to the bin with its row.
    static void deleteInLibrary(const QString &relative)
    {
        const ZVSyncFilePtr file = ZVSyncFile::localFileWithLocalAbsPath(libraryFile(relative));
        ASSERT_TRUE(file);
        syncdevicetest::Outcome outcome;
        library()->deleteFileWithFileSuccessFailure(file, outcome.fileSuccess(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        ASSERT_TRUE(outcome.succeeded) << outcome.error.description().toStdString();
    }
    static ZVSyncFileMetaDataPtr rowOf(ZVSyncDevice *device, const QString &relative)
    {
        const auto rows = syncdevicetest::readMetaData(device, uniPathOf(relative));
        if (!rows)
            return nullptr;
        return rows->value(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(relative)));
    }
    static ZVSyncFileMetaDataPtr libraryMetaData(const QString &relative) { return rowOf(library(), relative); }
    static ZVSyncFileMetaDataPtr binMetaData(const QString &relative) { return rowOf(bin(), relative); }
    static platform::Error setLibraryMetaData(const QString &relative, qint64 starred, quint64 rotation)
    {
        return syncdevicetest::writeMetaData(library(), {metaData(relative, starred, rotation)});
    }

    // ---- Runs and records ----

    static ZVSyncItemPtr item()
    {
        return ZVSyncEqualItem::itemWithDevice1Device2FileType(library(), ZVSyncPhoneDevice::sharedInstance(), 1);
    }
    // Runs one two-way sync through the manager and waits for its end.
    // `duringRun` is called after each completed group with the group count
    // so far, on the main thread, while the run goes on.
    RunOutcome runTwoWay(bool realTime = false, const std::function<void(int)> &duringRun = {}) const
    {
        RunOutcome outcome;
        QObject observer;
        int groups = 0;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, ZVSyncSyncCompleteNotification, nullptr,
            [&](const platform::Notification &) { ++outcome.completeNotifications; });
        platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncInProcessNotification, nullptr,
                                                                  [&](const platform::Notification &) {
                                                                      ++groups;
                                                                      if (duringRun)
                                                                          duringRun(groups);
                                                                  });
        ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
            item(), realTime, [&](const ZVSyncSessionPtr &session, const platform::Error &error) {
                outcome.session = session;
                outcome.error = error;
                outcome.ended = true;
            });
        EXPECT_TRUE(testsupport::waitFor([&] { return outcome.ended; }, 60000));
        // The complete notification is queued before the completion; let
        // anything queued behind it arrive.
        testsupport::runQueuedEvents();
        return outcome;
    }

#ifdef TANDEMO_SYNC_HARNESS_PROGRAM
    // Runs a two-way sync in a process of its own (the sync harness program)
    // on this phone folder and HOME and kills it (SIGKILL) at the moment
    // `stop` names (a number of groups, "mid-write:…" or "renamed:…"; see
    // the program). The phone is this process's again afterwards.
    void runAndKillAt(const QString &stop)
    {
        disconnectPhone();
        testsupport::TempDir signalDir;
        const QString signalFile = signalDir.filePath(QStringLiteral("stopped"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(testsupport::buildDir() + QStringLiteral("/" TANDEMO_SYNC_HARNESS_PROGRAM),
                      {m_phonePath, QString::fromLatin1(Serial), stop, signalFile});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return QFile::exists(signalFile) || program.state() == QProcess::NotRunning; }, 60000));
        ASSERT_TRUE(QFile::exists(signalFile)) << program.readAllStandardOutput().toStdString();
        program.kill();
        ASSERT_TRUE(program.waitForFinished());
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        connectPhone();
    }
#endif

    static QStringList recordFiles()
    {
        QStringList files = QDir(ZVSynchManager::trackDirPathWithItem(item())).entryList({QStringLiteral("*.db")});
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
            return a.section(QLatin1Char('.'), 0, 0).toLongLong() < b.section(QLatin1Char('.'), 0, 0).toLongLong();
        });
        return files;
    }
    static ZVSyncSessionPtr newestRecord()
    {
        const QStringList files = recordFiles();
        if (files.isEmpty())
            return nullptr;
        return ZVSyncSession::sessionWithArchivedData(
            testsupport::readFile(ZVSynchManager::trackDirPathWithItem(item()) + QLatin1Char('/') + files.last()));
    }
    // The record's keys of one side, in the form of the harness's names
    // ("dcim/camera/a.jpg": the keys are lower-cased below the root).
    static QStringList recordedPaths(const ZVSyncFileMapRef &side)
    {
        QStringList paths;
        for (const QString &key : side->keys())
            paths.append(key.mid(ZVSyncDevice::mockRootDirPath().size()));
        paths.sort();
        return paths;
    }

private:
    static ZVSyncFileMetaDataPtr metaData(const QString &relative, qint64 starred, quint64 rotation)
    {
        auto record = syncdevicetest::record(uniPathOf(relative), starred, rotation);
        // A change the user makes after the last run: later than anything
        // that run wrote, also on the phone, which keeps whole seconds.
        record->setUpdateTime(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + 2.0);
        return record;
    }

    testsupport::TempDir m_dir;
    QString m_phonePath;
    std::unique_ptr<OpenPhone> m_phone;
};

// The library's photo folder.
inline QString libraryFolder()
{
    return SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypePhoto);
}

} // namespace syncharness
