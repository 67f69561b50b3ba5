#pragma once
// Helpers of the main-window tests: the page doubles the window makes,
// registered under their class names; a selection as the sidebar posts it;
// and the main window controller under an application delegate that watches
// a folder of simulated phones, which the shared phone builder lays out.

#include "app/support/PageDoubles.h"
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

using pagedouble::ModelPage;
using pagedouble::PhotoFolderPage;
using pagedouble::RecordingPage;
using pagedouble::ZVFileViewController;

// Registers the test page classes under their names.
void registerTestPages();

// A row as the real sidebar makes it.
ZVMasterSidebarViewModel::Pointer row(const QString &url, const QString &vcClass, ZVDeviceClient *client = nullptr);
// Posts the sidebar's selection notice for the row.
void select(const ZVMasterSidebarViewModel::Pointer &entity);
// Clicks the window's sidebar row of the URL as the user does; false when the row is not shown.
bool clickSidebarRow(TDMasterWindowController *window, const QString &url);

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
