// An album's artwork on a simulated phone: the phone's picture first, then
// the same picture from memory, from disk once memory is off, the
// placeholder for an album without one, and the memo that keeps such an
// album from asking the phone again; models of one phone album asking at
// once, a second ask while the phone is asked, and a cancelled ask.

#include "Categories/NSImage+FinderImage.h"
#include "media/ZVAudioAlbumViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/UserDefaults.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDemoSongs.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

QByteArray jpeg(const QColor &color)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

bool isRed(const QImage &image)
{
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

class MusicArtworkTest : public ::testing::Test
{
protected:
    void SetUp() override { ZVAudioAlbumViewModel::clearNoArtworkMemo(); }

    // The phone's one album, with one song; the song carries the picture when asked.
    ZVAudioAlbumViewModelPtr album(const QByteArray &artwork, const QString &name = QStringLiteral("North"))
    {
        const ZVFilePtr entry = phoneAlbum(artwork, name);
        return entry ? ZVAudioAlbumViewModel::initWithAlbumFileWithClient(entry, m_phone.client()) : nullptr;
    }

    // The phone's albums as its library lists them now.
    ZVFileList phoneAlbums()
    {
        bool arrived = false;
        ZVFileList albums;
        m_phone.client()->fetchAudioLibraryWithCallback([&](const ZVFileListMap &library, const platform::Error &) {
            albums = library.value(QStringLiteral("albums"));
            arrived = true;
        });
        EXPECT_TRUE(waitFor([&] { return arrived; }));
        return albums;
    }

    // The phone's album object itself, as the library hands it to every view.
    ZVFilePtr phoneAlbum(const QByteArray &artwork, const QString &name)
    {
        ZVDemoSongs::Tags tags;
        tags.title = QStringLiteral("Song of ") + name;
        tags.artist = QStringLiteral("Ann");
        tags.album = name;
        tags.artwork = artwork;
        m_songPath = m_phone.local(QStringLiteral("Music/%1.wav").arg(name));
        EXPECT_TRUE(ZVDemoSongs::writeSong(m_songPath, 100, tags));
        for (const ZVFilePtr &entry : phoneAlbums())
            if (entry->name() == name)
                return entry;
        return nullptr;
    }

    struct Answer
    {
        QImage image;
        bool arrived = false;
        bool beforeReturn = false;
    };

    // Asks without waiting; the answer fills in when it comes.
    std::shared_ptr<Answer> ask(const ZVAudioAlbumViewModelPtr &model)
    {
        auto answer = std::make_shared<Answer>();
        auto returned = std::make_shared<bool>(false);
        model->loadThumbnailWithCallBack([answer, returned](const QImage &image, bool) {
            answer->image = image;
            answer->arrived = true;
            answer->beforeReturn = !*returned;
        });
        *returned = true;
        return answer;
    }

    // A model of a new album with a red picture, whose first ask has gone to the phone.
    struct Asking
    {
        ZVAudioAlbumViewModelPtr model;
        std::shared_ptr<Answer> answer;
        ZVOperationPtr operation;
    };
    Asking askPhone(const QString &name)
    {
        Asking asking;
        asking.model = album(jpeg(Qt::red), name);
        if (!asking.model)
            return asking;
        asking.answer = ask(asking.model);
        asking.operation = asking.model->loadThumbnailOperation();
        return asking;
    }

    Answer load(const ZVAudioAlbumViewModelPtr &model)
    {
        const std::shared_ptr<Answer> answer = ask(model);
        EXPECT_TRUE(waitFor([&] { return answer->arrived; }));
        return *answer;
    }

    testsupport::SimulatedPhone m_phone;
    QString m_songPath;
};

} // namespace

TEST_F(MusicArtworkTest, ThePhonesPictureComesFirstThenFromMemoryAtOnce)
{
    const ZVAudioAlbumViewModelPtr model = album(jpeg(Qt::red));
    ASSERT_TRUE(model);
    const Answer fromPhone = load(model);
    EXPECT_TRUE(isRed(fromPhone.image));
    EXPECT_FALSE(fromPhone.beforeReturn);
    EXPECT_FALSE(model->loadThumbnailOperation()) << "the finished request is forgotten";
    EXPECT_TRUE(model->zvAlbum()->thumbnailImage().isNull()) << "the phone object does not keep the picture";

    const Answer fromMemory = load(model);
    EXPECT_TRUE(isRed(fromMemory.image));
    EXPECT_TRUE(fromMemory.beforeReturn);
}

TEST_F(MusicArtworkTest, TheDemoPhonesAlbumsShowTheirOwnCoversNotThePlaceholder)
{
    // The demo phone's songs, written as the demo phone writes them.
    const struct
    {
        const char *file, *title, *album;
    } songs[] = {{"Music/Morning Walk.mp3", "Morning Walk", "First Light"},
                 {"Music/Evening Tide.mp3", "Evening Tide", "First Light"},
                 {"Music/City Lights.mp3", "City Lights", "After Hours"}};
    for (const auto &song : songs)
        ASSERT_TRUE(ZVDemoPhone::writeSong(m_phone.local(QString::fromUtf8(song.file)), QString::fromUtf8(song.title),
                                           QStringLiteral("The Demo Band"), QString::fromUtf8(song.album), 2));
    const ZVFileList albums = phoneAlbums();
    ASSERT_EQ(albums.size(), 2);
    const QImage placeholder = NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum"));
    QList<QColor> centres;
    for (const ZVFilePtr &entry : albums) {
        const Answer answer = load(ZVAudioAlbumViewModel::initWithAlbumFileWithClient(entry, m_phone.client()));
        ASSERT_FALSE(answer.image.isNull()) << entry->name().toStdString();
        EXPECT_NE(answer.image.convertToFormat(QImage::Format_RGB32), placeholder.convertToFormat(QImage::Format_RGB32))
            << entry->name().toStdString();
        centres << answer.image.pixelColor(answer.image.width() / 2, answer.image.height() / 4);
    }
    EXPECT_NE(centres.at(0), centres.at(1)) << "each album has a cover of its own";
}

TEST_F(MusicArtworkTest, WithMemoryOffThePictureComesFromDiskWithoutThePhone)
{
    const ZVAudioAlbumViewModelPtr model = album(jpeg(Qt::red));
    ASSERT_TRUE(model);
    EXPECT_TRUE(isRed(load(model).image));
    platform::UserDefaults::standard().setBoolForKey(true, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
    // The phone could no longer give it.
    ASSERT_TRUE(QFile::remove(m_songPath));
    const Answer fromDisk = load(model);
    EXPECT_TRUE(isRed(fromDisk.image));
    EXPECT_FALSE(model->loadThumbnailOperation());
}

TEST_F(MusicArtworkTest, AnAlbumWithoutArtworkGetsThePlaceholderAndIsNotAskedAgain)
{
    const QImage placeholder = NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum"));
    ASSERT_FALSE(placeholder.isNull());
    const ZVAudioAlbumViewModelPtr model = album(QByteArray());
    ASSERT_TRUE(model);
    const Answer first = load(model);
    EXPECT_EQ(first.image, placeholder);
    EXPECT_TRUE(ZVAudioAlbumViewModel::noArtworkMemoContains(model->artworkKey()));
    EXPECT_EQ(model->zvAlbum()->thumbnailImage(), placeholder);

    // A picture the phone has now is not asked for while the memo holds the album.
    m_phone.writeFile(QStringLiteral("Music/cover.jpg"), jpeg(Qt::red));
    const Answer again = load(model);
    EXPECT_TRUE(again.beforeReturn);
    EXPECT_EQ(again.image, placeholder);
    EXPECT_FALSE(model->loadThumbnailOperation());
}

TEST_F(MusicArtworkTest, AnAlbumWithoutSongsGivesNoImage)
{
    auto empty = std::make_shared<ZVAudioAlbum>();
    empty->setName(QStringLiteral("Empty"));
    const auto model = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(empty, m_phone.client());
    const Answer answer = load(model);
    EXPECT_TRUE(answer.image.isNull());
    EXPECT_TRUE(answer.beforeReturn);
}

TEST_F(MusicArtworkTest, AnAlbumThatGoesWhileThePhoneIsAskedHearsNothing)
{
    ZVAudioAlbumViewModelPtr model = album(jpeg(Qt::red));
    ASSERT_TRUE(model);
    bool called = false;
    model->loadThumbnailWithCallBack([&called](const QImage &, bool) { called = true; });
    ASSERT_TRUE(waitFor([&] { return model->loadThumbnailOperation() != nullptr; }));
    const ZVOperationPtr operation = model->loadThumbnailOperation();
    model.reset();
    EXPECT_TRUE(operation->isCancelled());
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(called);
}

TEST_F(MusicArtworkTest, ModelsSharingOnePhoneAlbumEachGetItsPictureWhenTheyAskAtOnce)
{
    // The albums grid and the artists list each hold a model of the same phone album.
    const ZVFilePtr entry = phoneAlbum(jpeg(Qt::red), QStringLiteral("Twin"));
    ASSERT_TRUE(entry);
    const auto grid = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(entry, m_phone.client());
    const auto artist = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(entry, m_phone.client());
    const std::shared_ptr<Answer> gridAnswer = ask(grid);
    const std::shared_ptr<Answer> artistAnswer = ask(artist);
    ASSERT_TRUE(grid->loadThumbnailOperation() && artist->loadThumbnailOperation()) << "both asked the phone";
    // Both requests are answered before either answer is taken.
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    ASSERT_TRUE(waitFor([&] { return gridAnswer->arrived && artistAnswer->arrived; }));
    EXPECT_TRUE(isRed(gridAnswer->image));
    EXPECT_TRUE(isRed(artistAnswer->image));
    EXPECT_FALSE(ZVAudioAlbumViewModel::noArtworkMemoContains(grid->artworkKey()));
    EXPECT_TRUE(grid->zvAlbum()->thumbnailImage().isNull()) << "the phone object does not keep the picture";
}

TEST_F(MusicArtworkTest, AnAskWhileThePhoneIsAskedGetsTheSameAnswer)
{
    // The tile and the player ask one album model one after the other.
    const Asking asking = askPhone(QStringLiteral("Again"));
    ASSERT_TRUE(asking.operation);
    const std::shared_ptr<Answer> player = ask(asking.model);
    EXPECT_FALSE(asking.operation->isCancelled()) << "the first request is not given up";
    ASSERT_TRUE(waitFor([&] { return asking.answer->arrived && player->arrived; }));
    EXPECT_TRUE(isRed(asking.answer->image));
    EXPECT_TRUE(isRed(player->image));
    EXPECT_FALSE(ZVAudioAlbumViewModel::noArtworkMemoContains(asking.model->artworkKey()));
    EXPECT_FALSE(asking.model->loadThumbnailOperation());
}

TEST_F(MusicArtworkTest, ACancelledAskReachesNoOneAndLeavesTheAlbumFreeToAskAgain)
{
    const Asking asking = askPhone(QStringLiteral("Scrolled"));
    ASSERT_TRUE(asking.operation);
    const ZVAudioAlbumViewModelPtr &model = asking.model;
    // The tile scrolled out of sight.
    model->cancelLoadThumbnail();
    EXPECT_TRUE(asking.operation->isCancelled());
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(asking.answer->arrived);
    EXPECT_FALSE(ZVAudioAlbumViewModel::noArtworkMemoContains(model->artworkKey()))
        << "a cancelled request says nothing about the album's artwork";
    EXPECT_TRUE(model->thumbnailError().isEmpty());
    EXPECT_TRUE(isRed(load(model).image));
}
