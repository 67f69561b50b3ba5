// What an album answers after it was filled, read only later: its path index
// names the items under the keys they had when the album was filled (a move
// that rewrites their uniPaths does not re-file them), and the sections made
// with the dates the sort read are the sections a regrouping makes, items
// without a date and album items left out.

#include "app/photos/PhotoAlbumTestSupport.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <gtest/gtest.h>

namespace {

using namespace photoalbumtest;

QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2025, month, dayOfMonth), QTime(12, 0), Qt::UTC);
}

ZVPhotoAlbumViewModelPtr cameraAlbum(qint64 groupType)
{
    auto file = std::make_shared<ZVImageAlbum>(CameraPath);
    file->setUniPath(CameraUni);
    return ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(file, nullptr, groupType);
}

QList<QStringList> sections(const ZVPhotoAlbumViewModel &album)
{
    QList<QStringList> out;
    for (const ZVPhotoTimeGroupModelPtr &group : album.grouplist().value_or(ZVPhotoTimeGroupModelList()))
        out << names(group->list());
    return out;
}

QStringList titles(const ZVPhotoAlbumViewModel &album)
{
    QStringList out;
    for (qint64 section = 0; section < album.sectionNumber(); ++section)
        out << album.titleLabelForSection(section);
    return out;
}

class PhotoAlbumIndexAndDatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
        platform::Clock::setOverride([now] { return now; });
    }
    void TearDown() override { platform::Clock::setOverride({}); }
};

TEST_F(PhotoAlbumIndexAndDatesTest, PathIndexKeepsTheKeysItemsHadWhenTheAlbumWasFilled)
{
    const auto album = cameraAlbum(ZVPhotoAlbumViewModel::GroupNone);
    const ZVViewModelPtr a = model(photo(QStringLiteral("a.jpg"), day(3, 1)));
    const ZVViewModelPtr b = model(photo(QStringLiteral("b.jpg"), day(3, 2)));
    album->setItems({a, b});

    // Moving a rewrites its file's uniPath; the index was not asked yet and
    // still files a under the key it had.
    album->updatePathsOfItemsUniPathLocalAbsPath({a}, QStringLiteral("/ROOT__DIR/Trips/"), QStringLiteral("/tmp/t"));
    ASSERT_EQ(a->zvfile()->uniPath(), QStringLiteral("/ROOT__DIR/Trips/a.jpg"));
    EXPECT_EQ(album->itemForPath(CameraUni + QStringLiteral("a.jpg")), a);
    EXPECT_FALSE(album->itemForPath(QStringLiteral("/ROOT__DIR/Trips/a.jpg")));
    EXPECT_EQ(album->pathDict().size(), 2);
    EXPECT_EQ(album->pathDict().value(CameraUni + QStringLiteral("b.jpg")), b);

    // Filling the album again files the items under their keys of now.
    album->setItems({a, b});
    EXPECT_EQ(album->itemForPath(QStringLiteral("/ROOT__DIR/Trips/a.jpg")), a);
    EXPECT_FALSE(album->itemForPath(CameraUni + QStringLiteral("a.jpg")));
}

struct GroupingCase
{
    const char *name;
    qint64 groupType;
    QList<QStringList> sections;
};

class SortDatesGroupingTest : public PhotoAlbumIndexAndDatesTest, public ::testing::WithParamInterface<GroupingCase>
{
};

TEST_P(SortDatesGroupingTest, SectionsOfTheSortAreThoseOfARegrouping)
{
    const GroupingCase &c = GetParam();
    const auto album = cameraAlbum(c.groupType);
    // An album among the items has a dated file but no date of its own as an
    // item, so like the undated photo it belongs to no section.
    auto folder = std::make_shared<ZVImageAlbum>(CameraPath + QStringLiteral("/Sub"));
    folder->setName(QStringLiteral("Sub"));
    folder->setCreatedDate(day(3, 20));
    album->setItems({model(photo(QStringLiteral("feb.jpg"), day(2, 3))),
                     model(photo(QStringLiteral("undated.jpg"), QDateTime())),
                     model(photo(QStringLiteral("mar10.jpg"), day(3, 10))), model(folder),
                     model(photo(QStringLiteral("mar11.jpg"), day(3, 11)))});
    EXPECT_EQ(album->totalItemNumber(), 5);
    EXPECT_EQ(sections(*album), c.sections);

    const QStringList sortedTitles = titles(*album);
    album->calculateGroup();
    EXPECT_EQ(sections(*album), c.sections);
    EXPECT_EQ(titles(*album), sortedTitles);
}

INSTANTIATE_TEST_SUITE_P(
    Groupings, SortDatesGroupingTest,
    ::testing::Values(
        GroupingCase{"Months", ZVPhotoAlbumViewModel::GroupMonth, {S({"mar11.jpg", "mar10.jpg"}), S({"feb.jpg"})}},
        GroupingCase{"Weeks", ZVPhotoAlbumViewModel::GroupWeek, {S({"mar11.jpg", "mar10.jpg"}), S({"feb.jpg"})}}),
    testsupport::CaseName());

} // namespace
