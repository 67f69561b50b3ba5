// What the pages read of a file or album model: kinds, the name shown,
// dates, sizes, children, new-folder names, edit rights and copies.

#include "app/content/ContentTestSupport.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelServices.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using contenttest::Phone;

namespace {

const QString Root = QStringLiteral("/storage/emulated/0/");

class ViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Localization::setLanguage(QStringLiteral("en")); }
    void TearDown() override
    {
        ZVViewModelServices::reset();
        platform::Clock::setOverride({});
    }
};

// ------------------------------------------------------------ display names

enum class Kind { Folder, ImageAlbum, VideoAlbum, Album, File };

struct NameCase
{
    const char *what;
    Kind kind;
    QString path;
    QString uniPath;
    QString name;
    QString expected;
    bool withClient = true;
};

ZVFilePtr makeItem(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::Folder:
        return std::make_shared<ZVDirectoryFile>(path);
    case Kind::ImageAlbum:
        return std::make_shared<ZVImageAlbum>(path);
    case Kind::VideoAlbum:
        return std::make_shared<ZVVideoAlbum>(path);
    case Kind::Album:
        return std::make_shared<ZVAlbum>(path);
    case Kind::File:
        return std::make_shared<ZVFile>(path);
    }
    return nullptr;
}

class DisplayNameTest : public ViewModelTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(DisplayNameTest, ShowsTheNameUsersKnow)
{
    const NameCase &c = GetParam();
    Phone phone;
    ZVViewModelServices::setAppFolderTableSource([] {
        return QVariantMap{
            {QStringLiteral("tencent/micromsg"), QVariantMap{{QStringLiteral("name_en"), QStringLiteral("WeChat")},
                                                             {QStringLiteral("name_ch"), QStringLiteral("微信")}}},
            {QStringLiteral("sina/weibo"), QVariantMap{{QStringLiteral("name_ch"), QStringLiteral("微博")}}},
            {QStringLiteral("unnamed"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example")}}},
        };
    });
    ZVFilePtr item = makeItem(c.kind, c.path);
    item->setUniPath(c.uniPath);
    if (!c.name.isEmpty())
        item->setName(c.name);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(item, c.withClient ? phone.client() : nullptr);
    EXPECT_EQ(model->displayname(), c.expected) << c.what;
    EXPECT_EQ(model->previewItemTitle(), c.expected);
}

const QString Mac = ZVImageAlbumVirtualAlbum::selfTokenAlbumName();

INSTANTIATE_TEST_SUITE_P(
    PhonePaths, DisplayNameTest,
    ::testing::Values(
        NameCase{"root folder", Kind::Folder, Root, {}, {}, QStringLiteral("Internal Storage")},
        NameCase{"root folder without slash",
                 Kind::Folder,
                 QStringLiteral("/storage/emulated/0"),
                 {},
                 {},
                 QStringLiteral("Internal Storage")},
        NameCase{"all photos", Kind::Folder, QStringLiteral("AllPhotos/"), {}, {}, QStringLiteral("All Photos")},
        NameCase{"self capture",
                 Kind::ImageAlbum,
                 QStringLiteral("PhotoAlbumSelfCapture/"),
                 {},
                 {},
                 QStringLiteral("Selfies")},
        NameCase{"camera by uniPath",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("DCIM/Camera"),
                 QStringLiteral("/ROOT__DIR/DCIM/Camera"),
                 {},
                 QStringLiteral("Camera Roll")},
        NameCase{"photos from the computer",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("DCIM/FromMac"),
                 QStringLiteral("/ROOT__DIR/DCIM/FromMac/"),
                 {},
                 QStringLiteral("From Computer")},
        NameCase{"videos from the computer",
                 Kind::VideoAlbum,
                 Root + QStringLiteral("DCIM/FromMac"),
                 QStringLiteral("/ROOT__DIR/DCIM/FromMac"),
                 {},
                 QStringLiteral("Videos from Computer")},
        NameCase{"screenshots folder of the phone",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("Pictures/Screenshots"),
                 {},
                 QStringLiteral("Shots"),
                 QStringLiteral("Screenshots")},
        NameCase{"screen recordings",
                 Kind::VideoAlbum,
                 Root + QStringLiteral("Pictures/Screenrecorder/"),
                 {},
                 {},
                 QStringLiteral("Screen Recordings")},
        NameCase{"album name ignoring case",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("WEIBO"),
                 {},
                 {},
                 QStringLiteral("Weibo")},
        NameCase{"new album prefix alone",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("Pictures/NewAlbum"),
                 {},
                 {},
                 QStringLiteral("New Album")},
        NameCase{"new album prefix and digits",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("Pictures/NewAlbum12"),
                 {},
                 {},
                 QStringLiteral("New Album")},
        NameCase{"new album prefix and a letter",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("Pictures/NewAlbuma"),
                 {},
                 {},
                 QStringLiteral("NewAlbuma")},
        NameCase{"self-taken virtual album",
                 Kind::ImageAlbum,
                 Root + QStringLiteral("DCIM/Camera/") + Mac,
                 {},
                 {},
                 QStringLiteral("Selfies")},
        NameCase{"app folder in English",
                 Kind::Folder,
                 Root + QStringLiteral("Tencent/MicroMsg/"),
                 {},
                 {},
                 QStringLiteral("WeChat")},
        NameCase{"app folder with only a Chinese name",
                 Kind::Folder,
                 Root + QStringLiteral("sina/weibo"),
                 {},
                 {},
                 QStringLiteral("微博")},
        NameCase{"app folder without names",
                 Kind::Folder,
                 Root + QStringLiteral("unnamed/"),
                 {},
                 {},
                 QStringLiteral("unnamed")},
        NameCase{"plain folder", Kind::Folder, Root + QStringLiteral("Music/"), {}, {}, QStringLiteral("Music")},
        NameCase{
            "file", Kind::File, Root + QStringLiteral("Download/report.pdf"), {}, {}, QStringLiteral("report.pdf")},
        NameCase{"plain album",
                 Kind::Album,
                 Root + QStringLiteral("Music/Best/"),
                 {},
                 QStringLiteral("Best"),
                 QStringLiteral("Best")},
        NameCase{"album without a client",
                 Kind::ImageAlbum,
                 Root,
                 {},
                 QStringLiteral("Holiday"),
                 QStringLiteral("Holiday"),
                 false}),
    testsupport::CaseName());

// ------------------------------------------------------------ kinds

struct KindCase
{
    const char *what;
    QString path;
    QString uniPath;
    QSize size;
    bool panorama;
    bool selfie;
};

class PhotoKindTest : public ViewModelTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(PhotoKindTest, PanoramaAndSelfTakenFollowNameFolderAndSize)
{
    const KindCase &c = GetParam();
    Phone phone;
    auto photo = std::make_shared<ZVImageFile>(c.path);
    photo->setUniPath(c.uniPath);
    photo->setWidth(c.size.width());
    photo->setHeight(c.size.height());
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(photo, phone.client());
    EXPECT_TRUE(model->isImage());
    EXPECT_FALSE(model->isDir());
    EXPECT_EQ(model->isPanoramaImage(), c.panorama) << c.what;
    EXPECT_EQ(model->isSelfieImage(), c.selfie) << c.what;
}

const QString Camera = Root + QStringLiteral("DCIM/Camera/");

INSTANTIATE_TEST_SUITE_P(
    CameraFolder, PhotoKindTest,
    ::testing::Values(
        KindCase{"wide panorama", Camera + QStringLiteral("PANO_1.jpg"), {}, QSize(4000, 1500), true, false},
        KindCase{"upright panorama", Camera + QStringLiteral("PANO_1.jpg"), {}, QSize(1500, 4000), true, false},
        KindCase{"ratio below 2.5", Camera + QStringLiteral("PANO_1.jpg"), {}, QSize(4000, 1601), false, false},
        KindCase{"sides too short", Camera + QStringLiteral("PANO_1.jpg"), {}, QSize(1040, 300), false, false},
        KindCase{"lower-case name", Camera + QStringLiteral("pano_1.jpg"), {}, QSize(4000, 1500), false, false},
        KindCase{"panorama outside the camera",
                 Root + QStringLiteral("Pictures/PANO_1.jpg"),
                 {},
                 QSize(4000, 1500),
                 false,
                 false},
        KindCase{"panorama by uniPath", QString(), QStringLiteral("/ROOT__DIR/DCIM/Camera/PANO_2.jpg"),
                 QSize(4000, 1500), true, false},
        KindCase{
            "front camera photo", Camera + QStringLiteral("IMG_20160101_120000F.jpg"), {}, QSize(10, 10), false, true},
        KindCase{"short front camera name", Camera + QStringLiteral("imgf.png"), {}, QSize(10, 10), false, true},
        KindCase{"back camera photo", Camera + QStringLiteral("IMG_1234.jpg"), {}, QSize(10, 10), false, false},
        KindCase{"front camera name elsewhere",
                 Root + QStringLiteral("Pictures/IMG_20160101_120000F.jpg"),
                 {},
                 QSize(10, 10),
                 false,
                 false}),
    testsupport::CaseName());

TEST_F(ViewModelTest, KindsFollowTheClassOfTheItem)
{
    struct Case
    {
        const char *what;
        ZVFilePtr item;
        bool dir, album, image, video, audio;
    };
    const QList<Case> cases{
        {"folder", std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Music/")), true, false, false, false,
         false},
        {"image album", std::make_shared<ZVImageAlbum>(Camera), true, true, true, false, false},
        {"video album", std::make_shared<ZVVideoAlbum>(Camera), true, true, false, false, false},
        {"photo", std::make_shared<ZVImageFile>(Camera + QStringLiteral("a.jpg")), false, false, true, false, false},
        {"video", std::make_shared<ZVVideoFile>(Camera + QStringLiteral("a.mp4")), false, false, false, true, false},
        {"song", std::make_shared<ZVAudioFile>(Root + QStringLiteral("Music/a.mp3")), false, false, false, false, true},
        {"document", std::make_shared<ZVFile>(Root + QStringLiteral("a.pdf")), false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(c.item, nullptr);
        EXPECT_EQ(model->isDir(), c.dir);
        EXPECT_EQ(model->isDirectory(), c.dir);
        EXPECT_EQ(model->isAlbum(), c.album);
        EXPECT_EQ(model->isImage(), c.image);
        EXPECT_EQ(model->isVideo(), c.video);
        EXPECT_EQ(model->isAudio(), c.audio);
    }
}

TEST_F(ViewModelTest, SelfTakenKindIsClearedWhenTheFileStopsBeingOne)
{
    Phone phone;
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(
        std::make_shared<ZVImageFile>(Camera + QStringLiteral("IMG_20160101_120000F.jpg")), phone.client());
    ASSERT_TRUE(model->isSelfieImage());
    model->setZvfile(std::make_shared<ZVImageFile>(Camera + QStringLiteral("IMG_1234.jpg")));
    EXPECT_FALSE(model->isSelfieImage());
    model->setZvfile(std::make_shared<ZVImageFile>(Camera + QStringLiteral("imgf.jpg")));
    EXPECT_TRUE(model->isSelfieImage());
    model->setZvfile(std::make_shared<ZVVideoFile>(Camera + QStringLiteral("VID_1.mp4")));
    EXPECT_FALSE(model->isSelfieImage());
}

TEST_F(ViewModelTest, StarFollowsThePhotoAndRootRelativePathIsTheLowerCasedTail)
{
    Phone phone;
    auto photo = std::make_shared<ZVImageFile>(Root + QStringLiteral("Tencent/MicroMsg/a.jpg"));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(photo, phone.client());
    EXPECT_FALSE(model->isStarImage());
    photo->setStarred(true);
    EXPECT_TRUE(model->isStarImage());
    EXPECT_EQ(model->rootRelativePath(), QStringLiteral("tencent/micromsg/a.jpg"));

    const ZVViewModelPtr folder =
        ZVViewModel::initWithFolderPathWithClient(Root + QStringLiteral("Tencent/MicroMsg/"), phone.client());
    EXPECT_EQ(folder->rootRelativePath(), QStringLiteral("tencent/micromsg"));
    EXPECT_TRUE(folder->isDir());
}

// ------------------------------------------------------------ sizes and dates

TEST_F(ViewModelTest, AlbumsHaveNoSizeNoDatesAndEmptyDateTexts)
{
    auto album = std::make_shared<ZVImageAlbum>(Camera);
    album->setSize(1234);
    album->setModifiedDate(QDateTime::currentDateTime());
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(album, nullptr);
    EXPECT_EQ(model->filesize(), 0u);
    EXPECT_FALSE(model->createdDate().isValid());
    EXPECT_FALSE(model->modifiedDate().isValid());
    EXPECT_TRUE(model->createdDateLocalized().isEmpty());
    EXPECT_TRUE(model->modifiedDateLocalized().isEmpty());
    model->setCreatedDate(QDateTime::currentDateTime());
    EXPECT_FALSE(album->createdDate().isValid());
}

TEST_F(ViewModelTest, DateTextsSayTodayAndYesterday)
{
    const QDateTime now(QDate(2024, 3, 10), QTime(15, 30));
    platform::Clock::setOverride([now] { return now; });
    auto file = std::make_shared<ZVFile>(Root + QStringLiteral("a.txt"));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, nullptr);

    file->setModifiedDate(QDateTime(QDate(2024, 3, 10), QTime(9, 5)));
    EXPECT_TRUE(model->modifiedDateLocalized().startsWith(QStringLiteral("Today, ")));
    file->setModifiedDate(QDateTime(QDate(2024, 3, 9), QTime(23, 59)));
    EXPECT_TRUE(model->modifiedDateLocalized().startsWith(QStringLiteral("Yesterday, ")));
    file->setCreatedDate(QDateTime(QDate(2023, 12, 25), QTime(8, 0)));
    EXPECT_TRUE(model->createdDateLocalized().contains(QStringLiteral("2023")));
    EXPECT_FALSE(model->createdDateLocalized().contains(QStringLiteral("Today")));
}

TEST_F(ViewModelTest, AlbumIdDurationAndSizeByKind)
{
    auto photo = std::make_shared<ZVImageFile>(Camera + QStringLiteral("a.jpg"));
    photo->setAlbumId(7);
    photo->setSize(2048);
    auto video = std::make_shared<ZVVideoFile>(Camera + QStringLiteral("a.mp4"));
    video->setAlbumId(8);
    video->setDuration(12.5);
    auto songAlbum = std::make_shared<ZVAlbum>(Root + QStringLiteral("Music/"));
    songAlbum->setAlbumId(9);
    auto song = std::make_shared<ZVAudioFile>(Root + QStringLiteral("Music/a.mp3"));
    song->setAlbum(songAlbum);
    song->setDuration(180);

    EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(photo, nullptr)->albumId(), 7);
    EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(photo, nullptr)->filesize(), 2048u);
    EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(video, nullptr)->albumId(), -1);
    EXPECT_DOUBLE_EQ(ZVViewModel::initWithZVFileWithClient(video, nullptr)->duration(), 12.5);
    EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(song, nullptr)->albumId(), 9);
    EXPECT_DOUBLE_EQ(ZVViewModel::initWithZVFileWithClient(song, nullptr)->duration(), 180);
    EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(songAlbum, nullptr)->albumId(), 9);

    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(video, nullptr);
    model->setDateTrashedIfIsZVVisualFile(1700000000);
    EXPECT_EQ(video->dateTrashed(), 1700000000);
    EXPECT_FALSE(model->fileKind().isEmpty());
}

// ------------------------------------------------------------ children

TEST_F(ViewModelTest, HiddenFilesLeaveBothListsUnlessShown)
{
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "shown" : "hidden");
        platform::UserDefaults::standard().setBoolForKey(show, ZVViewModel::ShowHiddenFilesKey);
        auto folder = std::make_shared<ZVDirectoryFile>(Camera);
        const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(folder, nullptr);
        model->setZVFileChildren({std::make_shared<ZVFile>(Camera + QStringLiteral(".nomedia")),
                                  std::make_shared<ZVImageFile>(Camera + QStringLiteral("a.jpg"))});
        const int expected = show ? 2 : 1;
        EXPECT_EQ(model->childrenViewModels().size(), expected);
        EXPECT_EQ(folder->children().size(), expected);
        EXPECT_EQ(model->children().last()->rawfilename(), QStringLiteral("a.jpg"));
    }
    platform::UserDefaults::standard().removeObjectForKey(ZVViewModel::ShowHiddenFilesKey);
}

TEST_F(ViewModelTest, ChildrenAreBuiltOnceFromTheFileObject)
{
    auto album = std::make_shared<ZVImageAlbum>(Camera);
    album->setChildren({std::make_shared<ZVImageFile>(Camera + QStringLiteral("a.jpg")),
                        std::make_shared<ZVImageFile>(Camera + QStringLiteral(".b.jpg"))});
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(album, nullptr);
    const ZVViewModelList first = model->children();
    ASSERT_EQ(first.size(), 2) << "no hidden filter when built lazily";
    EXPECT_EQ(model->children().first(), first.first()) << "built once";

    const ZVViewModelPtr added =
        model->addZVFileChildAndCreateViewModel(std::make_shared<ZVImageFile>(Camera + QStringLiteral("c.jpg")));
    EXPECT_EQ(model->children().size(), 3);
    EXPECT_EQ(model->children().last(), added);
    EXPECT_EQ(album->children().size(), 3);

    // A model that never built its list builds the whole list afterwards.
    auto other = std::make_shared<ZVImageAlbum>(Camera);
    other->setChildren({std::make_shared<ZVImageFile>(Camera + QStringLiteral("a.jpg"))});
    const ZVViewModelPtr fresh = ZVViewModel::initWithZVFileWithClient(other, nullptr);
    fresh->addZVFileChildAndCreateViewModel(std::make_shared<ZVImageFile>(Camera + QStringLiteral("b.jpg")));
    EXPECT_EQ(fresh->children().size(), 2);
}

TEST_F(ViewModelTest, FetchingChildrenListsTheFolderOnThePhone)
{
    Phone phone;
    phone.write(QStringLiteral("Download/a.txt"), "a");
    phone.write(QStringLiteral("Download/b.txt"), "bb");
    const ZVViewModelPtr folder =
        ZVViewModel::initWithFolderPathWithClient(Root + QStringLiteral("Download/"), phone.client());
    ZVFileList listed;
    bool answered = false;
    folder->fetchChildrenCallback(phone.client(), [&](const ZVFileList &files, const platform::Error &error) {
        EXPECT_FALSE(error);
        listed = files;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }));
    EXPECT_EQ(listed.size(), 2);

    auto album = std::make_shared<ZVImageAlbum>(Camera);
    album->setChildren({std::make_shared<ZVImageFile>(Camera + QStringLiteral("x.jpg"))});
    bool immediate = false;
    ZVViewModel::initWithZVFileWithClient(album, phone.client())
        ->fetchChildrenCallback(
            phone.client(), [&](const ZVFileList &files, const platform::Error &) { immediate = files.size() == 1; });
    EXPECT_TRUE(immediate);
}

TEST_F(ViewModelTest, NewFolderNameSkipsTakenFolderNamesOnly)
{
    auto folder = std::make_shared<ZVDirectoryFile>(Root);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(folder, nullptr);
    EXPECT_EQ(model->newFolderName(), QStringLiteral("untitled folder"));
    model->setZVFileChildren({std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Untitled Folder/")),
                              std::make_shared<ZVFile>(Root + QStringLiteral("untitled folder 2"))});
    EXPECT_EQ(model->newFolderName(), QStringLiteral("untitled folder 2"));
    model->setZVFileChildren({std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("untitled folder/")),
                              std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("UNTITLED FOLDER 2/"))});
    EXPECT_EQ(model->newFolderName(), QStringLiteral("untitled folder 3"));
}

// ------------------------------------------------------------ rename and edit rights

TEST_F(ViewModelTest, RenameChangesTheFileOnThePhoneAndTheModelsPath)
{
    Phone phone;
    const ZVFilePtr file = phone.write(QStringLiteral("Download/Old.txt"), "x");
    ASSERT_TRUE(file);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, phone.client());

    bool sameName = false;
    model->renameToCallback(phone.client(), QStringLiteral("Old.txt"),
                            [&](const platform::Error &error) { sameName = !error; });
    EXPECT_TRUE(sameName) << "answered at once";

    std::optional<platform::Error> result;
    model->renameToCallback(phone.client(), QStringLiteral("New.txt"),
                            [&](const platform::Error &error) { result = error; });
    ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Download/New.txt"))));
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("Download/Old.txt"))));
    EXPECT_EQ(model->path(), Root + QStringLiteral("Download/New.txt"));
    EXPECT_EQ(model->rootRelativePath(), QStringLiteral("download/new.txt"));
}

TEST_F(ViewModelTest, RefusedRenamesOnTheSDCardExplainThemselves)
{
    Phone phone(true);
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    struct Case
    {
        const char *what;
        QString path;
        bool alert;
    };
    const QList<Case> cases{
        {"system folder on the card", QStringLiteral("/storage/sdcard1/Android/"), true},
        {"system folder in internal storage", Root + QStringLiteral("Android/"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int asked = int(prompter.askedAlerts().size());
        const ZVViewModelPtr model = ZVViewModel::initWithFolderPathWithClient(c.path, phone.client());
        std::optional<platform::Error> result;
        model->renameToCallback(phone.client(), QStringLiteral("Renamed"),
                                [&](const platform::Error &error) { result = error; });
        ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
        EXPECT_TRUE(bool(*result)) << "the framework's error reaches the page";
        EXPECT_EQ(model->path(), c.path);
        EXPECT_EQ(int(prompter.askedAlerts().size()) - asked, c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(prompter.askedAlerts().last().informative,
                      platform::L(QStringLiteral("SD Card Permission Alert")));
        }
    }
    platform::Prompter::setCurrent(nullptr);
}

TEST_F(ViewModelTest, EditRightsOfSystemFilesAppFoldersAndTheRest)
{
    Phone phone;
    ZVViewModelServices::setAppFolderTableSource([] {
        return QVariantMap{{QStringLiteral("tencent"), QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}}};
    });
    struct Case
    {
        const char *what;
        ZVFilePtr item;
        bool editable;
    };
    const QList<Case> cases{
        {"system folder", std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Android/")), false},
        {"app folder", std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Tencent/")), false},
        {"plain folder", std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Music/")), true},
        {"file in an app folder", std::make_shared<ZVFile>(Root + QStringLiteral("Tencent")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(c.item, phone.client())->canEditName(), c.editable);
    }
}

TEST_F(ViewModelTest, ACopySharesFileAndChildrenButHasNoClient)
{
    Phone phone;
    auto folder = std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Music/"));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(folder, phone.client());
    model->setZVFileChildren({std::make_shared<ZVFile>(Root + QStringLiteral("Music/a.mp3"))});
    model->setCachedURL(QUrl::fromLocalFile(QStringLiteral("/tmp/x")));
    const ZVViewModelPtr copy = model->copy();
    EXPECT_EQ(copy->zvfile(), folder);
    EXPECT_EQ(copy->childrenViewModels(), model->childrenViewModels());
    EXPECT_EQ(copy->cachedURL(), model->cachedURL());
    EXPECT_EQ(copy->client(), nullptr);
    EXPECT_EQ(model->rootRelativePath(), QStringLiteral("music"));
    EXPECT_TRUE(copy->rootRelativePath().isEmpty());
    EXPECT_TRUE(copy->description().startsWith(QStringLiteral("<ZVViewModel: 0x")));
}

TEST_F(ViewModelTest, PreviewDownloadsOnlyForMediaAndTextKinds)
{
    struct Case
    {
        ZVFilePtr item;
        bool allowed;
    };
    const QList<Case> cases{
        {std::make_shared<ZVImageFile>(Root + QStringLiteral("a.heic")), true},
        {std::make_shared<ZVVideoFile>(Root + QStringLiteral("a.mkv")), true},
        {std::make_shared<ZVFile>(Root + QStringLiteral("notes.TXT")), true},
        {std::make_shared<ZVFile>(Root + QStringLiteral("a.plist")), true},
        {std::make_shared<ZVAudioFile>(Root + QStringLiteral("a.mp3")), true},
        {std::make_shared<ZVAudioFile>(Root + QStringLiteral("a.flac")), false},
        {std::make_shared<ZVFile>(Root + QStringLiteral("a.pdf")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item->path().toStdString());
        EXPECT_EQ(ZVViewModel::initWithZVFileWithClient(c.item, nullptr)->canDownloadPreview(), c.allowed);
    }
}

} // namespace
