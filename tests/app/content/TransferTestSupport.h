#pragma once
// What the transfer tests share: a simulated phone reached over USB or Wi-Fi
// (optionally with a slow deletion), a status object that records what the
// page asks of it, a page whose hooks record their calls, and scopes that
// install a scripted prompter and a recording sound sink.

#include "app/content/ContentTestSupport.h"
#include "content/ZVRightViewController.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace transfertest {

using contenttest::Phone;

// The status object of a page: records every call, with the time since it
// was made; "Cancel" is pressed by setting stopRequested.
class RecordingStatus : public QObject, public ZVUIStatusRightViewProtocol
{
    Q_OBJECT
public:
    struct Begin
    {
        QString title;
        QString fileName;
        qint64 atMs;
    };
    struct Update
    {
        QString title;
        QString fileName;
        QString speed;
        double value;
    };

    RecordingStatus() { m_clock.start(); }

    void updateSpinStatus(bool spinning) override;
    void beginProgressPanelFileName(const QString &title, const QString &fileName) override;
    void updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                       const QString &speed, double progressValue) override;
    void endProgressPanel() override;
    void updateStatusLabel(const QString &text) override;
    void resetStopProgressPanel() override { stopRequested = false; }
    void cancelProgressPanelAction(QObject *sender) override;
    bool shouldStopProgressPanel() const override { return stopRequested; }

    QList<bool> spins() const;
    QList<Begin> begins() const;
    QList<Update> updates() const;
    int ends() const;
    QStringList labels() const;
    bool sheetUp() const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // Every call of the status object must come on the main thread.
    bool calledOffMainThread() const { return m_offMain; }

    std::atomic<bool> stopRequested{false};

private:
    void noteThread();

    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<bool> m_spins;
    QList<Begin> m_begins;
    QList<Update> m_updates;
    int m_ends = 0;
    bool m_sheetUp = false;
    QStringList m_labels;
    std::atomic<bool> m_offMain{false};
};

// A page whose hooks answer from fields and record their calls.
class TestPage : public ZVRightViewController
{
    Q_OBJECT
public:
    using ZVRightViewController::ZVRightViewController;

    ZVViewModelList selectedViewModelItems() const override { return selection; }
    ZVViewModelList deletingViewModelItems() const override { return selection; }
    ZVViewModelPtr currentDirectory() const override { return directory; }
    void reloadCurrentViewData() override { ++reloads; }
    void showImportDoneMessage(quint64 count) override { importDoneMessages << count; }
    void showExportDoneMessage(quint64 count) override { exportDoneMessages << count; }
    void showDeleteDoneMessage(quint64 count) override { deleteDoneMessages << count; }
    void doExportDone(const platform::Error &error) override { exportDone << error; }
    void doDeleteDone(const platform::Error &error) override
    {
        deleteDone << error;
        ZVRightViewController::doDeleteDone(error);
    }
    void doImportDoneWithFiles(const platform::Error &error, const QStringList &paths) override
    {
        importDone << paths;
        ZVRightViewController::doImportDoneWithFiles(error, paths);
    }
    void openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls, const QString &app) override
    {
        opened << urls;
        openedWith << app;
    }

    // The shared progress step, for the speed-text rule.
    using ZVRightViewController::reportTransferProgress;

    ZVViewModelList selection;
    ZVViewModelPtr directory;
    int reloads = 0;
    QList<quint64> importDoneMessages;
    QList<quint64> exportDoneMessages;
    QList<quint64> deleteDoneMessages;
    QList<platform::Error> exportDone;
    QList<platform::Error> deleteDone;
    QList<QStringList> importDone;
    QList<QList<QUrl>> opened;
    QStringList openedWith;
};

// A scripted prompter and a recording sound sink for one test, with the
// sound effects on and the defaults the transfers read at their registered values.
class Environment
{
public:
    Environment();
    ~Environment();
    platform::ScriptedPrompter prompter;
    platform::RecordingSoundSink sounds;
    // The alerts of one kind: conflict questions are the action panel's.
    QList<platform::AlertRequest> conflictQuestions() const;
    QList<platform::AlertRequest> otherAlerts() const;
};

// A page on a phone, with its status object, in the test environment, and a
// folder of this computer to copy to or from.
class PageOnPhone : public ::testing::Test
{
protected:
    explicit PageOnPhone(const Phone::Options &options = {}) : phone(options) {}
    void SetUp() override;
    // Returns once the progress sheet's delay has surely passed.
    static void waitPastSheetDelay();

    Environment env;
    Phone phone;
    testsupport::TempDir computer;
    RecordingStatus status;
    TestPage page;
};

// A model of a phone item for a page.
ZVViewModelPtr modelFor(const ZVFilePtr &file, ZVDeviceClient *client);
// Bytes of a pattern that differs per seed.
QByteArray pattern(int size, int seed);
// The names in a folder (hidden ones included).
QStringList namesIn(const QString &folder);

} // namespace transfertest
