// The recycle bin as the computer page shows it: one section under the
// notice that photos are kept for 30 days, whatever the grouping, and on
// each photo the days it has left, or "To delete" once its 30 days are over.
// The bin lies in real folders with its records; time is the injectable clock.

#include "LocalPhotoLibraryTestSupport.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVPieProgressBar.h"
#include "common/ZVCollectionSectionView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace localphototest;

namespace {

const QDateTime Now(QDate(2026, 3, 10), QTime(15, 0));

// The caption a photo trashed that long before now shows, filled in.
QString remain(qint64 left)
{
    return platform::L(left == 1 ? QStringLiteral("Remain %@ day") : QStringLiteral("Remain %@ days"))
        .replace(QStringLiteral("%@"), QString::number(left));
}

struct CaptionCase
{
    const char *name;
    qint64 secondsBeforeNow;
    qint64 daysLeft; // -1: "To delete"
};

class PhotoGridGarbageCaptionTest : public ::testing::TestWithParam<CaptionCase>
{
protected:
    void TearDown() override { platform::Clock::setOverride({}); }
};

TEST_P(PhotoGridGarbageCaptionTest, ThePhotoShowsTheDaysItHasLeft)
{
    platform::Clock::setOverride([] { return Now; });
    const CaptionCase &c = GetParam();
    const QString expected = c.daysLeft < 0 ? platform::L(QStringLiteral("To delete")) : remain(c.daysLeft);
    EXPECT_EQ(ZVPhotoViewController::garbageRemainCaption(Now.toSecsSinceEpoch() - c.secondsBeforeNow), expected);
}

constexpr qint64 Day = 24 * 3600;

INSTANTIATE_TEST_SUITE_P(
    Table, PhotoGridGarbageCaptionTest,
    ::testing::Values(CaptionCase{"TrashedJustNow", 0, 30}, CaptionCase{"TrashedAnHourAgo", 3600, 30},
                      CaptionCase{"TrashedADayAgo", Day, 29}, CaptionCase{"TrashedAlmostTwoDaysAgo", 2 * Day - 60, 29},
                      CaptionCase{"Trashed29DaysAgo", 29 * Day, 1}, CaptionCase{"Trashed30DaysAgo", 30 * Day, -1},
                      CaptionCase{"Trashed45DaysAgo", 45 * Day, -1}, CaptionCase{"TrashedTomorrow", -Day, 30}),
    testsupport::CaseName());

class PhotoGridGarbageTest : public ::testing::Test
{
protected:
    PhotoGridGarbageTest() { setNow(Now); }
    ~PhotoGridGarbageTest() override
    {
        page.reset();
        platform::Clock::setOverride({});
    }

    void setNow(const QDateTime &now)
    {
        *m_now = now;
        platform::Clock::setOverride([current = m_now] { return *current; });
    }

    // A photo lying in the bin since `trashed`, with its record.
    void putTrashed(const QString &uniPath, const QDateTime &trashed)
    {
        putBinFile(ZVSyncFile::libraryRelativePathWithUniPath(uniPath).value_or(QString()), jpeg(24, 24));
        auto dated = record(uniPath, 0, 9999);
        dated->setRelatedFileDelTime(double(trashed.toSecsSinceEpoch()));
        EXPECT_TRUE(writeMetaData(ZVSyncGarbageDevice::sharedInstance(), {dated}).isNull());
    }

    // The computer page, loaded, with the bin opened as a double click on it does.
    void openBin()
    {
        putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/kept.jpg"), jpeg(24, 24));
        page = std::make_unique<ZVPhotoLocalViewController>();
        page->view()->resize(800, 600);
        page->view()->show();
        bool loaded = false;
        QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { loaded = true; });
        page->setDeviceDone();
        ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }, 20000));
        auto *provider = qobject_cast<ZVPhotoLocalDataProvider *>(page->dataProvider());
        ASSERT_NE(provider, nullptr);
        bin = page->pmodelAlbums()->getGarbageAlbumWithPhotoLibraryData(fetchBin(*provider).library);
        ASSERT_NE(bin, nullptr);
        page->pmodelAlbums()->addAlbum(bin);
        page->doubleClickItem(bin);
        QCoreApplication::processEvents();
        ASSERT_EQ(page->currentAlbumModel(), bin);
    }

    // Caption of each photo on screen by its name.
    QMap<QString, QString> captions() const
    {
        QMap<QString, QString> byName;
        for (IBCollectionItemView *view : page->gridView()->visibleItemViews()) {
            const auto *tile = qobject_cast<ZVPhotoItemView *>(view);
            if (tile && tile->representedObject())
                byName.insert(tile->representedObject()->zvfile()->name(), tile->imageLabel());
        }
        return byName;
    }
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (IBCollectionSectionView *view : page->gridView()->visibleSectionViews())
            if (const auto *section = qobject_cast<ZVCollectionSectionView *>(view))
                titles << section->sectionTitle();
        return titles;
    }

    std::unique_ptr<ZVPhotoLocalViewController> page;
    ZVPhotoAlbumViewModelPtr bin;

private:
    std::shared_ptr<QDateTime> m_now = std::make_shared<QDateTime>();
};

TEST_F(PhotoGridGarbageTest, TheBinIsOneSectionUnderItsNoticeAndEachPhotoShowsItsDaysLeft)
{
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/today.jpg"), Now.addSecs(-600));
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/week.jpg"), Now.addDays(-7));
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/old.jpg"), Now.addDays(-29));
    ASSERT_NO_FATAL_FAILURE(openBin());

    EXPECT_EQ(page->gridView()->sectionCount(), 1);
    EXPECT_EQ(sectionTitles(),
              QStringList{platform::L(QStringLiteral(
                  "Photos of the recycle bin will remain for 30 days and will be permanently deleted"))});
    const QMap<QString, QString> shown = captions();
    EXPECT_EQ(shown.value(QStringLiteral("today.jpg")), remain(30));
    EXPECT_EQ(shown.value(QStringLiteral("week.jpg")), remain(23));
    EXPECT_EQ(shown.value(QStringLiteral("old.jpg")), remain(1));

    // A day later the oldest photo's time is up; the next redraw says so.
    setNow(Now.addDays(1));
    page->reloadGrid();
    QCoreApplication::processEvents();
    EXPECT_EQ(captions().value(QStringLiteral("old.jpg")), platform::L(QStringLiteral("To delete")));
    EXPECT_EQ(captions().value(QStringLiteral("week.jpg")), remain(22));
}

TEST_F(PhotoGridGarbageTest, PhotosOutsideTheBinHaveNoCaptionAndTheBinStaysOneSectionWhenGrouped)
{
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/a.jpg"), Now.addDays(-3));
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/b.jpg"), Now.addDays(-40 + 15));
    ASSERT_NO_FATAL_FAILURE(openBin());
    bin->setGroupType(ZVPhotoAlbumViewModel::GroupWeek);
    page->reloadGrid();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->gridView()->sectionCount(), 1);
    EXPECT_EQ(captions().size(), 2);

    page->backButtonAction(page->backButton());
    const ZVPhotoAlbumViewModelPtr all = page->pmodelAlbums()->entireAlbum();
    ASSERT_NE(all, nullptr);
    page->doubleClickItem(page->pmodelAlbums()->itemForIndex(0));
    QCoreApplication::processEvents();
    ASSERT_NE(page->currentAlbumModel(), bin);
    for (const QString &caption : captions())
        EXPECT_TRUE(caption.isEmpty()) << qPrintable(caption);
}

// The page as a re-plug leaves it: the bin was fetched once, then a sync
// ended (which marks the bin as due to be fetched again) and the library is
// read once more. The bin's files stayed where they were throughout.
TEST_F(PhotoGridGarbageTest, TheBinStaysAmongTheAlbumsWhileItIsFetchedAgainAfterASync)
{
    putTrashed(QStringLiteral("/ROOT__DIR/Trip/a.jpg"), Now.addDays(-3));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/kept.jpg"), jpeg(24, 24));
    page = std::make_unique<ZVPhotoLocalViewController>();
    page->view()->resize(800, 600);
    page->view()->show();
    bool binFetched = false;
    QObject::connect(page.get(), &ZVPhotoViewController::garbageLoaded, page.get(), [&] { binFetched = true; });
    page->setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return binFetched; }, 20000));
    const auto binListed = [&] {
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album->zvfile() && album->zvfile()->uniPath() == ZVImageAlbumVirtualAlbum::garbageAlbumUniPath())
                return true;
        return false;
    };
    ASSERT_TRUE(binListed());

    page->detectingSyncEnd({});
    QCoreApplication::processEvents();
    setNow(Now.addSecs(60)); // past the reload throttle
    bool reloaded = false;
    page->reloadDataFromDeviceWithIgnoreCacheCompletion(true, [&] { reloaded = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return reloaded; }, 20000));
    EXPECT_TRUE(binListed());
    EXPECT_FALSE(page->loadGarbageData()); // the fetch is still due
}

} // namespace
