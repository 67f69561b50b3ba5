// The phone page's album list over a simulated phone: the phone's library
// fetched through the phone provider, then photos written on the phone reach
// the list through the client's photo-library monitor, as the main window
// passes them on: a new folder becomes one new album, a photo in the camera
// folder joins the camera album.
#include "photos/data/ZVPhotoAlbumsViewModel.h"

#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "platform/Dispatch.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"

#include <QColor>
#include <QMutex>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testsupport::waitFor;

bool writePhoto(const testsupport::SimulatedPhone &phone, const QString &relative)
{
    return ZVDemoPhone::writePhoto(phone.local(relative), QSize(64, 48), QDateTime(QDate(2026, 6, 1), QTime(10, 0)),
                                   Qt::green);
}

ZVPhotoAlbumViewModelPtr albumNamed(const ZVPhotoAlbumsViewModelPtr &model, const QString &name)
{
    for (const ZVPhotoAlbumViewModelPtr &album : model->itemlist()) {
        if (album->zvfile() && album->zvfile()->name() == name)
            return album;
    }
    return nullptr;
}

TEST(PhotoAlbumsPhoneChangeTest, PhotosWrittenOnThePhoneReachTheAlbumListThroughTheMonitor)
{
    testsupport::SimulatedPhone phone;
    ASSERT_TRUE(writePhoto(phone, QStringLiteral("DCIM/Camera/first.jpg")));
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const ZVPhotoAlbumsViewModelPtr model = ZVPhotoAlbumsViewModel::initWithProvider(&provider);

    bool fetched = false;
    provider.fetchPhotoLibraryWithIgnoreCacheCallback(true, [&](const ZVFileListMap &library, const platform::Error &) {
        platform::Dispatch::main([&, library] {
            model->parserPhotoLibraryData(library);
            fetched = true;
        });
    });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
    ASSERT_TRUE(model->cameraAlbum());
    ASSERT_EQ(model->cameraAlbum()->itemlist().size(), 1);
    ASSERT_GE(model->indexForItem(model->cameraAlbum()), 0);

    // As the main window does: the monitor's notice applied on the main thread.
    phone.client()->registerPhotoLibraryChangeWithBlock([model](const ZVFileListMap &notice) {
        const ZVFileList added = notice.value(QStringLiteral("added"));
        const ZVFileList deleted = notice.value(QStringLiteral("deleted"));
        platform::Dispatch::main([model, added, deleted] {
            model->addedZVFilesDeletedZVFilesWithGroupType(added, deleted, ZVPhotoAlbumViewModel::GroupMonth);
        });
    });

    ASSERT_TRUE(writePhoto(phone, QStringLiteral("Pictures/Trip/beach.jpg")));
    ASSERT_TRUE(writePhoto(phone, QStringLiteral("DCIM/Camera/second.jpg")));
    ASSERT_TRUE(waitFor([&] {
        const ZVPhotoAlbumViewModelPtr trip = albumNamed(model, QStringLiteral("Trip"));
        return trip && trip->itemlist().size() == 1 && model->cameraAlbum()->itemlist().size() == 2;
    }));
    const ZVPhotoAlbumViewModelPtr trip = albumNamed(model, QStringLiteral("Trip"));
    EXPECT_EQ(model->itemlist().last(), trip) << "a new album goes to the end of the list";
    EXPECT_EQ(trip->groupType(), ZVPhotoAlbumViewModel::GroupMonth);
    EXPECT_EQ(trip->zvfile()->uniPath(), QStringLiteral("/ROOT__DIR/Pictures/Trip"));
    EXPECT_EQ(trip->itemlist().first()->zvfile()->uniPath(), QStringLiteral("/ROOT__DIR/Pictures/Trip/beach.jpg"));
    EXPECT_EQ(model->entireAlbum()->itemlist().size(), 3);
    EXPECT_EQ(model->totalCameraAlbum()->itemlist().size(), 2);

    // A second photo in the new folder joins the same album.
    ASSERT_TRUE(writePhoto(phone, QStringLiteral("Pictures/Trip/dunes.jpg")));
    ASSERT_TRUE(waitFor([&] { return trip->itemlist().size() == 2; }));
    int trips = 0;
    for (const ZVPhotoAlbumViewModelPtr &album : model->itemlist())
        trips += album->zvfile() && album->zvfile()->name() == QLatin1String("Trip") ? 1 : 0;
    EXPECT_EQ(trips, 1);

    // Removing the folder's photos on the phone takes the album out.
    QFile::remove(phone.local(QStringLiteral("Pictures/Trip/beach.jpg")));
    QFile::remove(phone.local(QStringLiteral("Pictures/Trip/dunes.jpg")));
    ASSERT_TRUE(waitFor([&] { return !albumNamed(model, QStringLiteral("Trip")); }));
    EXPECT_EQ(model->entireAlbum()->itemlist().size(), 2);
}

} // namespace
