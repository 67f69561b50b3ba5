#pragma once
// Helpers of the main-window tests: a page that records what the window
// tells it, registered under a class name; a selection as the sidebar posts
// it; and the main window controller under an application delegate that
// watches a folder of simulated phones.

#include "content/ZVRightViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "shell/AppDelegate.h"
#include "sidebar/ZVMasterSidebarViewModel.h"
#include "support/TestSupport.h"
#include "window/TDMasterWindowController.h"

#include <QLabel>
#include <QStringList>
#include <memory>

namespace windowtest {

// A page that counts the window's calls; its toolbar holds one ZVTextField
// and one disabled plain label.
class RecordingPage : public ZVRightViewController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RecordingPage(QObject *parent = nullptr);
    ~RecordingPage() override;

    QWidget *toolbarView() const override { return m_toolbar; }
    void setDeviceDone() override { ++setDeviceDoneCount; }
    void cleanUp() override;
    void layoutSubView() override { ++layoutCount; }
    void deviceLibraryCallback(const QVariantMap &changes) override { deliveries << changes; }
    void sdcardDidAdded() override { calls << QStringLiteral("sdcardDidAdded"); }
    void sdcardDidRemoved() override { calls << QStringLiteral("sdcardDidRemoved"); }
    void masterWindowControllerScheduleChildViewWillDisappear(TDMasterWindowController *) override
    {
        calls << QStringLiteral("willDisappear");
    }
    void masterWindowControllerScheduleChildViewDidAppear(TDMasterWindowController *) override
    {
        calls << QStringLiteral("didAppear");
    }
    Q_INVOKABLE void reachabilityChanged(int status) { reachability << status; }

    // Items for the preview tests.
    ZVViewModelList items;
    ZVViewModelPtr nextItemAfter(const ZVViewModelPtr &item) const override;
    ZVViewModelPtr previousItemBefore(const ZVViewModelPtr &item) const override;
    ZVViewModelList allViewModelItems() const override { return items; }
    void selectItem(const ZVViewModelPtr &item) override { selected = item; }
    void doDeleteCallback(const ZVViewModelList &list, const Completion &callback) override;

    int setDeviceDoneCount = 0;
    int cleanUpCount = 0;
    int layoutCount = 0;
    QStringList calls;
    QList<QVariantMap> deliveries;
    QList<int> reachability;
    ZVViewModelPtr selected;
    ZVViewModelList deleted;

    QLabel *plainLabel = nullptr;
    QPointer<QWidget> m_toolbar;
};

// A recording page that also takes the row model, as the overview pages do.
class ModelPage : public RecordingPage
{
    Q_OBJECT
    Q_PROPERTY(ZVMasterSidebarViewModel::Pointer model READ model WRITE setModel)
public:
    Q_INVOKABLE explicit ModelPage(QObject *parent = nullptr) : RecordingPage(parent) {}
    ZVMasterSidebarViewModel::Pointer model() const { return m_model; }
    void setModel(const ZVMasterSidebarViewModel::Pointer &model)
    {
        m_model = model;
        ++modelSetCount;
    }
    int modelSetCount = 0;

private:
    ZVMasterSidebarViewModel::Pointer m_model;
};

// A file page as the SD-card check recognises it.
class ZVFileViewController : public RecordingPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVFileViewController(QObject *parent = nullptr) : RecordingPage(parent) {}
};

// Registers the test page classes under their names.
void registerTestPages();

// A row as the real sidebar makes it.
ZVMasterSidebarViewModel::Pointer row(const QString &url, const QString &vcClass, ZVDeviceClient *client = nullptr);
// Posts the sidebar's selection notice for the row.
void select(const ZVMasterSidebarViewModel::Pointer &entity);

// The URL of the last row the sidebar was asked to select.
class SelectionRecorder : public QObject
{
public:
    SelectionRecorder();
    QStringList urls;
};

// The application delegate with its main window controller, past the launch
// guards, a scripted prompter, and a folder of simulated phones that the
// device managers watch once startWatching() is called.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    void startWatching();
    // A simulated phone folder; created, plugged in over the transport given.
    QString makePhone(const QString &name, const QString &serial, const QString &transport,
                      const QVariantMap &identity = {});
    // Waits until the phone is open and its first information read.
    bool waitOpened(const QString &serial, int timeoutMs = 10000);
    QString phoneStorage(const QString &name) const;

    testsupport::TempDir phones;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<AppDelegate> delegate;
    TDMasterWindowController *window = nullptr;
    SelectionRecorder selections;
    QObject observer;
    QStringList posted;
};

} // namespace windowtest
