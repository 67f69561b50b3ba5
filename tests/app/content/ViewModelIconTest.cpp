// File, folder and app-folder icons, and the preview placeholder.

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "app/content/ContentTestSupport.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelServices.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

using contenttest::Phone;

namespace {

// Ends in a slash because the tests append relative paths to it directly.
const QString Root = QStringLiteral("/storage/emulated/0/");

// Serves as the bytes a server sends and as the bytes expected back, so the same colour must give
// the same encoding each time.
QByteArray pngOf(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colour);
    return NSImageDrawing::pngData(image);
}

// Gives each test its own phone and a small table of app folders, which decides what loadIcon
// finds for a folder name.
class IconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keys are lower case while tests ask for "Pictured/" or "Download/": the lookup has
        // to ignore case and a closing slash. An entry with "imagename" leads to a picture of the
        // application, one with "id" to an app icon from the cache or the server, and "named" has
        // neither.
        ZVViewModelServices::setAppFolderTableSource([] {
            return QVariantMap{
                {QStringLiteral("pictured"), QVariantMap{{QStringLiteral("imagename"), QStringLiteral("icon_pdf")}}},
                {QStringLiteral("unpictured"),
                 QVariantMap{{QStringLiteral("imagename"), QStringLiteral("no_such_picture")}}},
                {QStringLiteral("tencent"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.tencent.mm")}}},
                {QStringLiteral("named"), QVariantMap{{QStringLiteral("name_en"), QStringLiteral("Named")}}},
                {QStringLiteral("download"),
                 QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example.download")}}},
                {QStringLiteral("offline"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example.offline")}}},
                {QStringLiteral("junk"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example.junk")}}},
                {QStringLiteral("empty"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example.empty")}}},
                {QStringLiteral("cancel"), QVariantMap{{QStringLiteral("id"), QStringLiteral("com.example.cancel")}}},
            };
        });
    }
    // The services are shared by the program, and several tests install callbacks that refer to
    // their own local variables, so these must not stay for the next test.
    void TearDown() override { ZVViewModelServices::reset(); }

    ZVViewModelPtr folder(const QString &relative)
    {
        return ZVViewModel::initWithFolderPathWithClient(Root + relative, m_phone.client());
    }
    Phone m_phone;
};

TEST_F(IconTest, FilesAndFoldersGetTheirTypeIcons)
{
    const ZVViewModelPtr pdf = ZVViewModel::initWithZVFileWithClient(
        std::make_shared<ZVFile>(Root + QStringLiteral("Download/a.pdf")), m_phone.client());
    EXPECT_EQ(pdf->icon(), NSImageFinderImage::iconForFileType(QStringLiteral("pdf")));
    EXPECT_EQ(pdf->smallIcon(), NSImageFinderImage::finderIconForFileType(QStringLiteral("pdf")));

    // "music" is not in the table, so this is a plain folder, with one picture for each of the two
    // sizes.
    const ZVViewModelPtr music = folder(QStringLiteral("Music/"));
    EXPECT_EQ(music->icon(), NSImageFinderImage::finderIconForLargeFolder());
    EXPECT_EQ(music->smallIcon(), NSImageFinderImage::finderIconForSmallFolder());
    EXPECT_FALSE(music->hasAppIcon());

    // An album gets a null image, not the folder picture.
    EXPECT_TRUE(
        ZVViewModel::initWithZVFileWithClient(std::make_shared<ZVImageAlbum>(Root), m_phone.client())->icon().isNull());
}

TEST_F(IconTest, FoldersWithAPictureShowItOnTheFolder)
{
    const ZVViewModelPtr model = folder(QStringLiteral("Pictured/"));
    EXPECT_TRUE(model->hasAppIcon());
    // Attached before loadIcon, because a picture that needs no download is announced before that
    // call returns; the count is checked without waiting.
    QSignalSpy spy(model->notifier(), &ZVViewModelNotifier::gotAppIconChanged);
    model->loadIcon(m_phone.client());
    EXPECT_TRUE(model->gotAppIcon());
    ASSERT_EQ(spy.count(), 1);
    const QImage folderPicture = NSImageFinderImage::imageNamed(QStringLiteral("icon_folder"));
    EXPECT_EQ(model->icon().size(), folderPicture.size());
    // Images of different formats compare as unequal, so without the conversion this check could
    // pass on the format alone and say nothing of the drawn picture.
    EXPECT_NE(model->icon().convertToFormat(QImage::Format_ARGB32),
              folderPicture.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(model->appIconName(), QStringLiteral("icon_pdf"));

    // A picture name that names nothing gives the plain folder picture.
    const ZVViewModelPtr plain = folder(QStringLiteral("unpictured"));
    plain->loadIcon(m_phone.client());
    EXPECT_TRUE(plain->gotAppIcon());
    EXPECT_EQ(plain->icon().convertToFormat(QImage::Format_ARGB32),
              folderPicture.convertToFormat(QImage::Format_ARGB32));

    // Cleaning up drops the composed picture and brings back the icon of a folder that has none.
    model->cleanupAppIcon();
    EXPECT_EQ(model->icon(), NSImageFinderImage::finderIconForLargeFolder());
}

TEST_F(IconTest, KnownAppIconsComeFromTheCacheWithoutDownloading)
{
    QImage cached;
    cached.loadFromData(pngOf(Qt::green));
    // Stored under the id the table gives for "tencent", before the model asks for it.
    ASSERT_TRUE(ZVThumbnailCacheCenter::sharedInstance().cacheIconWithAppId(cached, QStringLiteral("com.tencent.mm")));
    int downloads = 0;
    // The connection is reported as up, so that a count of zero downloads is owed to the cache and
    // not to being offline.
    ZVViewModelServices::setConnectionSource([] { return true; });
    ZVViewModelServices::setImageDownloader(
        [&](const QUrl &, const QString &, const ZVViewModelServices::DownloadCompletion &) { ++downloads; }, {});
    const ZVViewModelPtr model = folder(QStringLiteral("Tencent"));
    model->loadIcon(m_phone.client());
    EXPECT_TRUE(model->gotAppIcon());
    EXPECT_EQ(model->appIconName(), QStringLiteral("appicon_com.tencent.mm"));
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(model->canEditName());
}

TEST_F(IconTest, MissingAppIconsAreDownloadedFromTheIconServerAndCached)
{
    QHttpServer server;
    QStringList asked;
    // The id takes the place of <arg> in the path, and noting it shows both which icon was asked
    // for and how often.
    server.route(QStringLiteral("/drawable/<arg>/icon_provided_by_orvello.png"), [&](const QString &id) {
        asked << id;
        return QHttpServerResponse(QByteArrayLiteral("image/png"), pngOf(Qt::red));
    });
    // Port 0 lets the system pick a free one, so the server's address can only be set after this
    // call.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    ZVViewModelServices::setAppIconServer(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    ZVViewModelServices::setConnectionSource([] { return true; });

    // The downloader the application installs fetches over HTTP; this one does too.
    QNetworkAccessManager network;
    ZVViewModelServices::setImageDownloader(
        [&](const QUrl &url, const QString &uuid, const ZVViewModelServices::DownloadCompletion &completion) {
            QNetworkReply *reply = network.get(QNetworkRequest(url));
            // The completion is copied into the lambda because the parameter is a reference and
            // the reply finishes after this function has returned.
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, uuid, completion] {
                // A failed request is passed on as empty bytes, which the model treats as no icon.
                completion(url, uuid, reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray());
                // The reply is still sending its signal here, so it may not be deleted at once.
                reply->deleteLater();
            });
        },
        {});

    const ZVViewModelPtr model = folder(QStringLiteral("Download/"));
    QSignalSpy spy(model->notifier(), &ZVViewModelNotifier::gotAppIconChanged);
    model->loadIcon(m_phone.client());
    EXPECT_FALSE(model->iconDownloadUUID().isEmpty()) << "a download runs";
    // The server and the request both work through this thread's events, so the wait has to keep
    // them running.
    ASSERT_TRUE(testsupport::waitFor([&] { return spy.count() == 1; }));
    EXPECT_TRUE(model->gotAppIcon());
    EXPECT_TRUE(model->iconDownloadUUID().isEmpty());
    EXPECT_EQ(asked, QStringList{QStringLiteral("com.example.download")});
    const QImage stored =
        ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(QStringLiteral("com.example.download"));
    EXPECT_EQ(stored.size(), QSize(64, 64));
    // The cache file holds the very bytes the server sent.
    EXPECT_EQ(testsupport::readFile(
                  ZVThumbnailCacheCenter::sharedInstance().iconFilePath(QStringLiteral("com.example.download"))),
              pngOf(Qt::red));
}

TEST_F(IconTest, NoAppIconOfflineOrFromBadData)
{
    struct Case
    {
        const char *what;
        QString folder;
        bool online;
        QByteArray data;
        // Whether the downloader is expected to be called at all: offline it must not be, while
        // bad data is only noticed after a download.
        bool downloads;
    };
    for (const Case &c :
         QList<Case>{{"offline", QStringLiteral("offline"), false, {}, false},
                     {"bytes that are no picture", QStringLiteral("junk"), true, QByteArray("<html>"), true},
                     {"no bytes", QStringLiteral("empty"), true, {}, true}}) {
        SCOPED_TRACE(c.what);
        int downloads = 0;
        ZVViewModelServices::setConnectionSource([&] { return c.online; });
        ZVViewModelServices::setImageDownloader(
            [&](const QUrl &url, const QString &uuid, const ZVViewModelServices::DownloadCompletion &completion) {
                ++downloads;
                // Answers inside the call, so the whole attempt is over when loadIcon returns and
                // the checks below need no wait.
                completion(url, uuid, c.data);
            },
            {});
        const ZVViewModelPtr model = folder(c.folder);
        QSignalSpy spy(model->notifier(), &ZVViewModelNotifier::gotAppIconChanged);
        model->loadIcon(m_phone.client());
        EXPECT_FALSE(model->gotAppIcon());
        // The signal comes for a failed attempt too, so a listener hears that it has ended and has
        // to ask gotAppIcon how.
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(downloads > 0, c.downloads);
        EXPECT_EQ(model->icon(), NSImageFinderImage::finderIconForLargeFolder());
    }
    // A folder whose entry has neither a picture nor an id.
    const ZVViewModelPtr named = folder(QStringLiteral("named"));
    named->loadIcon(m_phone.client());
    EXPECT_FALSE(named->gotAppIcon());
}

TEST_F(IconTest, CancellingStopsTheRunningDownload)
{
    QStringList cancelled;
    ZVViewModelServices::setConnectionSource([] { return true; });
    // This downloader never answers, which keeps the download running until it is cancelled. The
    // second function is the one that receives the UUID to cancel.
    ZVViewModelServices::setImageDownloader([](const QUrl &, const QString &, const auto &) {},
                                            [&](const QString &uuid) { cancelled << uuid; });
    const ZVViewModelPtr model = folder(QStringLiteral("cancel"));
    model->loadIcon(m_phone.client());
    const QString first = model->iconDownloadUUID();
    ASSERT_FALSE(first.isEmpty());
    // Asking again while a download runs cancels it and starts another under a new UUID, so a late
    // answer can be told from the current one.
    model->loadIcon(m_phone.client());
    EXPECT_EQ(cancelled, QStringList{first}) << "a second request replaces the first";
    const QString second = model->iconDownloadUUID();
    model->cancelLoadIcon();
    EXPECT_EQ(cancelled, (QStringList{first, second}));
    EXPECT_TRUE(model->iconDownloadUUID().isEmpty());
    // With no download running, cancelling must not reach the canceller again.
    model->cancelLoadIcon();
    EXPECT_EQ(cancelled.size(), 2);
}

TEST_F(IconTest, ThePreviewPlaceholderHasTheSizeDatesAndThumbnailOfTheFile)
{
    auto photo = std::make_shared<ZVImageFile>(Root + QStringLiteral("DCIM/Camera/IMG_9.jpg"));
    photo->setSize(5 * 1024 * 1024);
    // Whole seconds, since the date is later compared exactly with the one read back from a file.
    const QDateTime modified(QDate(2020, 5, 6), QTime(7, 8, 9));
    photo->setModifiedDate(modified);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(photo, m_phone.client());

    QImage thumbnail(150, 150, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    // Serial number, path and date together identify the thumbnail; they have to be those of the
    // model, or createQLPreviewItem would not find it.
    ASSERT_TRUE(ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
        NSImageDrawing::jpegData(thumbnail), m_phone.serialNumber(), model->path(), modified));

    model->createQLPreviewItem();
    const QString placeholder = model->previewItemURL().toLocalFile();
    EXPECT_EQ(placeholder, NSApplicationZorvia::applicationTemporaryFolder() + QStringLiteral("/IMG_9.jpg.tmp"));
    const QFileInfo info(placeholder);
    ASSERT_TRUE(info.exists());
    // The placeholder reports the 5242880 bytes of the photo on the phone, though none of its
    // content has been copied.
    EXPECT_EQ(info.size(), 5 * 1024 * 1024);
    EXPECT_EQ(info.lastModified(), modified);
    const QImage icon = model->previewPlaceholderIcon();
    ASSERT_EQ(icon.size(), QSize(270, 270));
    // The middle of 270 is 135. The thumbnail went through JPEG, which does not keep colours
    // exactly, hence a threshold instead of equality.
    EXPECT_EQ(QColor(icon.pixel(135, 135)).red() > 200, true) << "the thumbnail in the middle";
    // Twelve pixels from the left edge at half height lies outside the thumbnail, on the card,
    // whose white is compared exactly.
    EXPECT_EQ(QColor(icon.pixel(12, 135)), QColor(Qt::white)) << "the white card around it";
    EXPECT_TRUE(QFileInfo::exists(ZVViewModel::desktopThumbnailPathForFile(placeholder)));

    // A downloaded copy takes the placeholder's place; cleaning removes both.
    const testsupport::TempDir downloads;
    const QString copy = downloads.writeFile(QStringLiteral("copy.jpg"), "jpeg");
    model->setCachedURL(QUrl::fromLocalFile(copy));
    EXPECT_EQ(model->previewItemURL(), QUrl::fromLocalFile(copy));
    // Deletes the downloaded copy as well as the placeholder and its desktop thumbnail: a file
    // given to setCachedURL must be one the model may remove.
    model->cleanQLPreviewItem();
    EXPECT_FALSE(QFileInfo::exists(placeholder));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(ZVViewModel::desktopThumbnailPathForFile(placeholder)));
    EXPECT_FALSE(model->previewItemURL().isValid());
}

} // namespace
