#pragma once
// What the video page tests share: a simulated phone (the maker's or
// another, with an SD card) whose folders hold real short clips, the video
// page over it shown offscreen and loaded as after the phone was opened,
// with the phone's video-library change notices passed to the page as the
// main window passes them; a scripted prompter for panels and alerts.

#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "video/ZVVideoViewController.h"
#include "zorviacore/ZVDemoPhone.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace videotest {

// One clip: where below internal storage (or the SD card), its length, and
// how many hours ago it was added.
struct Clip
{
    QString path;
    double seconds = 2;
    int hoursAgo = 0;
    bool onSDCard = false;
};

inline bool writeClip(const testsupport::SimulatedPhone &phone, const Clip &clip)
{
    const QString local = clip.onSDCard ? phone.sdLocal(clip.path) : phone.local(clip.path);
    QDir().mkpath(QFileInfo(local).absolutePath());
    if (!ZVDemoPhone::writeVideo(local, QColor::fromHsv(int(qHash(clip.path) % 360), 150, 200), clip.seconds,
                                 QSize(64, 48)))
        return false;
    QFile file(local);
    const QDateTime when = QDateTime::currentDateTime().addSecs(-3600LL * clip.hoursAgo);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

inline testsupport::SimulatedPhone::Options phoneOptions(bool maker)
{
    testsupport::SimulatedPhone::Options options;
    options.sdcard = true;
    options.identity.insert(QStringLiteral("isOrvelloDevice"), maker);
    return options;
}

// The names the page shows, in grid order: its videos, or its albums.
inline QStringList shownNames(const ZVVideoViewController &page)
{
    QStringList names;
    if (const ZVPhotoAlbumViewModelPtr album = page.currentAlbumModel())
        for (const ZVViewModelPtr &item : album->itemlist())
            names << item->rawfilename();
    else if (page.isShowingAlbumList())
        for (const ZVPhotoAlbumViewModelPtr &listed : *page.pmodelOthers())
            names << listed->rawfilename();
    return names;
}

// The place of the named album in the album list; -1 when not listed.
inline qint64 albumIndex(const ZVVideoViewController &page, const QString &name)
{
    qint64 index = 0;
    for (const ZVPhotoAlbumViewModelPtr &listed : *page.pmodelOthers()) {
        if (listed->rawfilename() == name)
            return index;
        ++index;
    }
    return -1;
}

class VideoPageFixture
{
public:
    explicit VideoPageFixture(const QList<Clip> &clips, bool maker = true) : phone(phoneOptions(maker))
    {
        platform::Prompter::setCurrent(&prompter);
        for (const Clip &clip : clips)
            EXPECT_TRUE(writeClip(phone, clip)) << clip.path.toStdString();
        page = std::make_unique<ZVVideoViewController>();
        page->view()->resize(900, 640);
        page->view()->show();
        QApplication::setActiveWindow(page->view());
        ZVVideoViewController *shown = page.get();
        phone.client()->registerVideoLibraryChangeWithBlock(
            ZVDeviceClient::ChangeBlock(shown, [shown](const ZVFileListMap &notice) {
                QVariantMap changes;
                for (auto it = notice.cbegin(); it != notice.cend(); ++it)
                    changes.insert(it.key(), QVariant::fromValue(it.value()));
                shown->deviceLibraryCallback(changes);
            }));
        // The page reads the maker's flag from the device information, which
        // the main window has read before it makes a page.
        bool informed = false;
        phone.client()->updateDeviceInfoWithCallback(ZVDeviceClient::DeviceInfoCallback(
            [&informed](const QVariantMap &, const platform::Error &) { informed = true; }));
        EXPECT_TRUE(testsupport::waitFor([&] { return informed; }, 20000));
        page->setClient(phone.client());
        page->setDeviceDone();
        EXPECT_TRUE(waitLoaded(1));
    }
    ~VideoPageFixture()
    {
        page.reset();
        QCoreApplication::processEvents();
        platform::Prompter::setCurrent(nullptr);
    }

    bool waitLoaded(quint64 count) const
    {
        return testsupport::waitFor([&] { return page->libraryLoadCount() >= count; }, 20000);
    }
    // Reloads from the phone now, whatever the 1.5 s guard says.
    bool reload() const
    {
        const quint64 before = page->libraryLoadCount();
        testsupport::ClockShift later(5000);
        page->reloadDataFromDevice();
        return waitLoaded(before + 1);
    }
    void selectTag(qint64 tag) const
    {
        ZVSegButton *tabs = page->folderButton();
        for (int segment = 0; segment < tabs->segmentCount(); ++segment) {
            tabs->setSelectedSegment(segment);
            if (tabs->selectedTag() == tag)
                break;
        }
        page->folderAction(tabs);
    }
    QStringList shownNames() const { return videotest::shownNames(*page); }
    qint64 albumIndex(const QString &name) const { return videotest::albumIndex(*page, name); }
    void openAlbumNamed(const QString &name) const
    {
        const qint64 index = albumIndex(name);
        ASSERT_GE(index, 0) << name.toStdString();
        page->collectionViewDidDoubleClickItemView(page->gridView(), IBSectionIndexSet(0, index));
    }
    IBCollectionView *grid() const { return page->gridView(); }

    platform::ScriptedPrompter prompter;
    testsupport::SimulatedPhone phone;
    std::unique_ptr<ZVVideoViewController> page;
};

} // namespace videotest
