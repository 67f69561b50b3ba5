/*
 * Records what pages and the window ask for, so that a test can check it afterwards. The status
 * recorder may be called from different threads: its recording calls note whether they came off
 * the main thread, then change the lists under one mutex, and the readers return copies under that
 * same mutex. The pages answer from public fields the test fills in, and own toolbars that are
 * built without a parent.
 */
#include "app/support/PageDoubles.h"

#include "Views/ZVTextField.h"
#include "platform/Dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QVBoxLayout>

namespace pagedouble {

void RecordingStatus::noteThread()
{
    // The flag is only ever set, so one stray call stays visible however many correct ones follow;
    // being atomic, it needs no mutex.
    if (!platform::Dispatch::isMainThread())
        m_offMain = true;
}

void RecordingStatus::updateSpinStatus(bool spinning)
{
    noteThread();
    QMutexLocker locker(&m_mutex);
    m_spins << spinning;
}

void RecordingStatus::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    noteThread();
    QMutexLocker locker(&m_mutex);
    // The time is in milliseconds since this status object was constructed.
    m_begins << Begin{title, fileName, m_clock.elapsed()};
    m_sheetUp = true;
}

void RecordingStatus::updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                                    const QString &speed, double progressValue)
{
    noteThread();
    QMutexLocker locker(&m_mutex);
    m_updates << Update{title, fileName, speed, progressValue};
}

void RecordingStatus::endProgressPanel()
{
    noteThread();
    QMutexLocker locker(&m_mutex);
    // Counts every call, even one without a matching begin, whereas the sheet flag keeps just the
    // latest state.
    ++m_ends;
    m_sheetUp = false;
}

void RecordingStatus::updateStatusLabel(const QString &text)
{
    noteThread();
    QMutexLocker locker(&m_mutex);
    m_labels << text;
}

void RecordingStatus::cancelProgressPanelAction(QObject *sender)
{
    (void)sender;
    // Sets the same atomic flag a test can set directly; it stays set until
    // resetStopProgressPanel().
    stopRequested = true;
}

QList<bool> RecordingStatus::spins() const
{
    QMutexLocker locker(&m_mutex);
    return m_spins;
}

QList<RecordingStatus::Begin> RecordingStatus::begins() const
{
    QMutexLocker locker(&m_mutex);
    return m_begins;
}

QList<RecordingStatus::Update> RecordingStatus::updates() const
{
    QMutexLocker locker(&m_mutex);
    return m_updates;
}

int RecordingStatus::ends() const
{
    QMutexLocker locker(&m_mutex);
    return m_ends;
}

QStringList RecordingStatus::labels() const
{
    QMutexLocker locker(&m_mutex);
    return m_labels;
}

bool RecordingStatus::sheetUp() const
{
    QMutexLocker locker(&m_mutex);
    return m_sheetUp;
}

ZVViewModelPtr TestPage::nextItemAfter(const ZVViewModelPtr &item) const
{
    const qsizetype i = items.indexOf(item);
    // An absent item has index -1 and gives null, as does the last: with three items, index 2
    // fails 2 + 1 < 3.
    return i >= 0 && i + 1 < items.size() ? items.at(i + 1) : ZVViewModelPtr();
}

ZVViewModelPtr TestPage::previousItemBefore(const ZVViewModelPtr &item) const
{
    const qsizetype i = items.indexOf(item);
    // Index 0 has no predecessor and -1 means absent, so both give null.
    return i > 0 ? items.at(i - 1) : ZVViewModelPtr();
}

RecordingPage::RecordingPage(QObject *parent) : TestPage(parent)
{
    m_toolbar = new QWidget();
    auto *title = new ZVTextField(m_toolbar);
    title->setObjectName(QStringLiteral("toolbarTitle"));
    title->setStringValue(QStringLiteral("Page"));
    plainLabel = new QLabel(QStringLiteral("plain"), m_toolbar);
    plainLabel->setEnabled(false);
    plainLabel->setTextInteractionFlags(Qt::NoTextInteraction);
}

RecordingPage::~RecordingPage()
{
    // The QPointer turns null if a parent widget has already destroyed the toolbar, which makes
    // this delete harmless then.
    delete m_toolbar;
}

void RecordingPage::cleanUp()
{
    ++cleanUpCount;
    ZVRightViewController::cleanUp();
}

void RecordingPage::doDeleteCallback(const ZVViewModelList &list, const Completion &callback)
{
    deleted << list;
    for (const ZVViewModelPtr &item : list)
        items.removeAll(item);
    // Runs before this method returns, so the callback already sees the shortened items.
    callback({});
}

PhotoFolderPage::PhotoFolderPage(QObject *parent) : ZVRightViewController(parent)
{
    m_toolbar = new QWidget();
    auto *title = new ZVTextField(m_toolbar);
    title->setStringValue(QStringLiteral("Phone Photos"));
    title->setGeometry(16, 8, 300, 28);
    auto *layout = new QVBoxLayout(view());
    m_list = new QListWidget(view());
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(120, 90));
    // Each cell leaves 20 pixels beside the 120x90 icon and 30 in height for the file name.
    m_list->setGridSize(QSize(140, 120));
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list);
}

PhotoFolderPage::~PhotoFolderPage()
{
    delete m_toolbar;
}

void PhotoFolderPage::showFolder(const QString &folder)
{
    // Qt matches the name filter without regard to case, so "A.JPG" is included but "a.jpeg" is
    // not. The list owns the new tiles, and a second call adds to those present.
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        new QListWidgetItem(QIcon(file.filePath()), file.fileName(), m_list);
}

} // namespace pagedouble
