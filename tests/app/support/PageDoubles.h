#pragma once
// The page doubles of the application tests, one set for all of them: a
// status object that records what a page asks of it, a content page whose
// hooks answer from fields and record their calls, the pages the main
// window makes by class name, which also record what the window tells them,
// and a photo page in little for pictures of the window.

#include "content/ZVRightViewController.h"
#include "dialogs/ZVActionPanel.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <atomic>

namespace pagedouble {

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

// A content page whose selection, folder, items and answers are set by the
// test, and which records the menu actions, hooks and openings it receives.
// Every command still does what the page base does.
class TestPage : public ZVRightViewController
{
    Q_OBJECT
public:
    using ZVRightViewController::ZVRightViewController;

    ZVViewModelList selectedViewModelItems() const override { return selection; }
    ZVViewModelList deletingViewModelItems() const override { return selection; }
    ZVViewModelPtr currentDirectory() const override { return directory; }
    ZVViewModelList allViewModelItems() const override { return items; }
    ZVViewModelPtr nextItemAfter(const ZVViewModelPtr &item) const override;
    ZVViewModelPtr previousItemBefore(const ZVViewModelPtr &item) const override;
    void selectItem(const ZVViewModelPtr &item) override { selected = item; }
    bool shouldShowInfoMenuItem() const override { return showInfoItem; }
    // The panel set by the test, else the page base's own question.
    ZVActionPanel *questionPanelOnShow() const override
    {
        return panel ? panel.data() : ZVRightViewController::questionPanelOnShow();
    }

    void openMenuAction(QObject *) override { received.append(QStringLiteral("open")); }
    void exportMenuAction(QObject *) override { received.append(QStringLiteral("export")); }
    void deleteMenuAction(QObject *) override { received.append(QStringLiteral("deleteMenu")); }
    void deleteAction(QObject *sender = nullptr) override
    {
        received.append(QStringLiteral("delete"));
        ZVRightViewController::deleteAction(sender);
    }
    void openwithMenuAction(QObject *sender) override
    {
        auto *item = qobject_cast<QAction *>(sender);
        received.append(QStringLiteral("openwith ") + (item ? item->data().toString() : QString()));
    }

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

    ZVViewModelList selection;
    ZVViewModelPtr directory;
    ZVViewModelList items;
    ZVViewModelPtr selected;
    bool showInfoItem = false;
    QPointer<ZVActionPanel> panel;
    QStringList received;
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

// A page with a New Folder command.
class FolderPage : public TestPage
{
    Q_OBJECT
public:
    Q_INVOKABLE void newfolderMenuAction(QObject *) { received.append(QStringLiteral("newFolder")); }
};

// A page the main window makes by class name; it counts the window's calls,
// and its toolbar holds one ZVTextField and one disabled plain label. Its
// deletions only record the items and take them out of its items.
class RecordingPage : public TestPage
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
    void masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *) override
    {
        calls << QStringLiteral("willDisappear");
    }
    void masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *) override
    {
        calls << QStringLiteral("didAppear");
    }
    Q_INVOKABLE void reachabilityChanged(int status) { reachability << status; }
    void doDeleteCallback(const ZVViewModelList &list, const Completion &callback) override;

    int setDeviceDoneCount = 0;
    int cleanUpCount = 0;
    int layoutCount = 0;
    QStringList calls;
    QList<QVariantMap> deliveries;
    QList<int> reachability;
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

// A photo page in little, for pictures of the window: a toolbar titled
// "Phone Photos" and the JPEG photos of a folder as tiles, named and in name
// order.
class PhotoFolderPage : public ZVRightViewController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit PhotoFolderPage(QObject *parent = nullptr);
    ~PhotoFolderPage() override;

    QWidget *toolbarView() const override { return m_toolbar; }
    // Adds a tile for each JPEG photo in the folder.
    void showFolder(const QString &folder);

private:
    QPointer<QWidget> m_toolbar;
    QListWidget *m_list = nullptr;
};

} // namespace pagedouble
