// The device overview page with a simulated phone: figures measured from the
// phone's libraries, what a failed answer leaves, tile clicks selecting rows,
// and a picture of the page for review.

#include "app/content/ContentTestSupport.h"
#include "app/home/HomeTestSupport.h"
#include "home/TDDeviceStorageMeter.h"
#include "home/TDDeviceView.h"
#include "home/TDDeviceViewController.h"
#include "home/TDEntranceView.h"
#include "home/TDHomeToolbarView.h"
#include "platform/Localization.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "window/TDMasterWindowController.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVTextField.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace hometest;

// Counted in KiB, the unit in which the phone's identity gives its disk space and the page keeps
// its totals: 2097152 KiB.
constexpr qint64 kTotalKiB = 2 * 1024 * 1024; // 2 GiB

// Expected figures go through the page's own conversion, so both sides round alike. The tests pass
// the byte sum of a category, not single files: the downloads are 5000 + 2048 = 7048 bytes, which
// makes 7 KiB.
qint64 kib(qint64 bytes)
{
    return TDDeviceStorageMeter::kibibytesForBytes(bytes);
}

// A phone with photos, a video, a song, downloads (one of them a photo) and a
// document, plus a photo on its SD card that internal storage must not count.
class OverviewPhone
{
public:
    OverviewPhone() : phone(true, QStringLiteral("OVERVIEW01"))
    {
        // The identity has to be in place before the client reads the device information at the
        // end of this constructor.
        ZVPhoneFolder(phone.path())
            .updateIdentity({{QStringLiteral("friendlyName"), QStringLiteral("Lena's phone")},
                             {QStringLiteral("totalDiskSpace"), kTotalKiB},
                             {QStringLiteral("batteryPercentage"), 64},
                             {QStringLiteral("isOrvelloDevice"), false}});
        photoBytes += size(phone.writeJpeg(QStringLiteral("DCIM/Camera/a.jpg"), picture(Qt::red)));
        photoBytes += size(phone.writeJpeg(QStringLiteral("DCIM/Camera/b.jpg"), picture(Qt::blue)));
        // Videos share one figure with photos, so the clip is added to photoBytes.
        photoBytes += size(phone.write(QStringLiteral("DCIM/Camera/clip.mp4"), QByteArray(40000, 'v')));
        // A picture in the download folder counts as a photo and is left out of downloadBytes;
        // counting it in both would take it twice from the "other" figure.
        photoBytes += size(phone.writeJpeg(QStringLiteral("Download/saved.jpg"), picture(Qt::green)));
        audioBytes += size(phone.write(QStringLiteral("Music/song.mp3"), QByteArray(3000, 's')));
        downloadBytes += size(phone.write(QStringLiteral("Download/archive.zip"), QByteArray(5000, 'z')));
        downloadBytes += size(phone.write(QStringLiteral("Download/nested/notes.bin"), QByteArray(2048, 'n')));
        // Added to no total: the document belongs to none of the measured categories and must turn
        // up in "other".
        phone.write(QStringLiteral("Documents/report.txt"), QByteArray(70000, 'd'));
        const QString sdPhoto = ZVPhoneFolder(phone.path()).sdcardPath() + QStringLiteral("/DCIM/Camera/far.jpg");
        // QImage::save does not create missing folders, so the one on the card is made first.
        QDir().mkpath(QFileInfo(sdPhoto).absolutePath());
        picture(Qt::yellow).save(sdPhoto, "JPEG");
        // The page reads the device's name and kind as the window has read them.
        bool read = false;
        phone.client()->updateDeviceInfoWithCallback(
            [&read](const QVariantMap &, const platform::Error &) { read = true; });
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(testsupport::waitFor([&read] { return read; }));
    }

    static QImage picture(const QColor &colour) { return contenttest::halves(QSize(64, 48), colour, Qt::white); }
    // A null file counts as 0 bytes, so a failed write shows up as a wrong figure instead of a
    // crash.
    static qint64 size(const ZVFilePtr &file) { return file ? file->size() : 0; }

    contenttest::Phone phone;
    qint64 photoBytes = 0;
    qint64 audioBytes = 0;
    qint64 downloadBytes = 0;
};

class DeviceOverviewPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setMainWindowController(&window);
        page.setClient(phone.phone.client());
        // The tile test works out its rectangles from this size.
        page.view()->resize(828, 620);
    }

    TDDeviceView *summary() const { return page.deviceView(); }
    bool figuresShown() const
    {
        // "Other" is what remains after the measured categories, so it can only be known once they
        // are, which makes it the sign that measuring has ended. The compared text is the
        // placeholder shown while calculating. A field reading "--" counts as shown.
        return summary()->otherSizeField()->stringValue() != platform::L(QStringLiteral("正在计算...")) &&
               !summary()->otherSizeField()->stringValue().isEmpty() &&
               !summary()->storageField()->stringValue().isEmpty();
    }

    // Members are destroyed in reverse order: the page goes first, while the window and the phone
    // it was given still exist.
    OverviewPhone phone;
    TDMasterWindowController window;
    TDDeviceViewController page;
};

TEST_F(DeviceOverviewPageTest, ShowsTheFiguresMeasuredOnThePhone)
{
    page.setDeviceDone();
    // Checked without waiting: the name was read when the phone was set up, while the figures
    // below arrive later.
    EXPECT_EQ(page.navbarView()->toolbarTitle()->stringValue(), QStringLiteral("Lena's phone"));
    ASSERT_TRUE(testsupport::waitFor([this] { return figuresShown(); }));

    const qint64 picVideo = kib(phone.photoBytes);
    const qint64 audio = kib(phone.audioBytes);
    const qint64 downloads = kib(phone.downloadBytes);
    EXPECT_EQ(summary()->picVideoSize(), picVideo);
    EXPECT_EQ(summary()->audioSize(), audio);
    EXPECT_EQ(summary()->downloadSize(), downloads);
    EXPECT_EQ(summary()->picVideoSizeField()->stringValue(), TDDeviceView::revertedSizeString(picVideo));
    EXPECT_EQ(summary()->downloadSizeField()->stringValue(), TDDeviceView::revertedSizeString(downloads));
    // What the phone cannot tell is said so, not guessed.
    EXPECT_EQ(summary()->appSizeField()->stringValue(), QStringLiteral("--"));
    EXPECT_EQ(summary()->cacheSizeField()->stringValue(), QStringLiteral("--"));
    // "Other" is the rest of the used space: here at least the document.
    const qint64 used = summary()->totalSpace() - summary()->freeSpace();
    EXPECT_EQ(summary()->totalSpace(), kTotalKiB);
    // Whatever is used but not measured lands here, so the parts add up to the used space exactly,
    // in KiB.
    EXPECT_EQ(summary()->otherSize(), used - picVideo - audio - downloads);
    // (Each measured category is rounded up to whole KiB.)
    EXPECT_GE(summary()->otherSize(), 70000 / 1024 - 3);
    EXPECT_EQ(summary()->batteryLevel(), 64);
    // The first number is the free space: the files come to far less than 1 MiB, so the used space
    // would read 0.0.
    EXPECT_EQ(summary()->storageField()->stringValue(), QStringLiteral("Storage : 2.0/2 GB"));

    // Unmeasurable categories take no room in the bar; measured ones do.
    const QList<QRectF> frames = summary()->segmentFrames();
    EXPECT_EQ(frames.at(0).width(), 0); // apps
    EXPECT_GT(frames.at(1).width(), 0); // photos and videos
    EXPECT_EQ(frames.at(4).width(), 0); // cache
    // Tag 1001 belongs to the frame at index 1. The segment is polled because it may reach its
    // frame after the figures are shown; toRect rounds to whole pixels as a widget's geometry
    // needs.
    QTRY_COMPARE(summary()->segmentWithTag(1001)->geometry(), frames.at(1).toRect());
}

TEST_F(DeviceOverviewPageTest, ShowingThePageReadsTheFiguresAgain)
{
    page.setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([this] { return figuresShown(); }));
    const qint64 before = summary()->downloadSize();
    // Exactly 300 KiB, so the rounded figure must grow by exactly 300, whatever fraction was
    // rounded up before.
    phone.phone.write(QStringLiteral("Download/more.bin"), QByteArray(300 * 1024, 'm'));
    // Showing the view is the only trigger here; setDeviceDone() is not called a second time.
    page.view()->show();
    ASSERT_TRUE(testsupport::waitFor([this, before] { return summary()->downloadSize() == before + 300; }));
}

// Collects the warnings the page logs.
class WarningLog
{
public:
    // The notes page, when the window makes it, lowers the logger to ERROR.
    WarningLog() : m_level(ZVLogger::minimumLogLevel().trimmed())
    {
        // The logger's level and file are shared by the whole process. The old level is already
        // saved in the initializer, and the destructor puts it back.
        ZVLogger::setMinimumLogLevel(QStringLiteral("WARNING"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("home.log"), m_dir.path());
    }
    ~WarningLog()
    {
        // A destructor's body runs before its members are destroyed, so the logger lets go of the
        // file while the temporary folder still exists.
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
        ZVLogger::setMinimumLogLevel(m_level);
    }
    bool contains(const QString &text) const
    {
        // The file is read afresh on each call, so a test can poll this until a line appears.
        return QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("home.log")))).contains(text);
    }

private:
    QString m_level;
    testsupport::TempDir m_dir;
};

TEST_F(DeviceOverviewPageTest, AFailedAnswerKeepsTheFiguresShown)
{
    page.setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([this] { return figuresShown(); }));
    // The storage line is not part of valueFields(), so it is added by hand, here and in the
    // second list.
    QStringList shown{summary()->storageField()->stringValue()};
    for (const ZVTextField *field : summary()->valueFields())
        shown.append(field->stringValue());
    const qint64 battery = summary()->batteryLevel();

    WarningLog log;
    // Set after the first reading has succeeded, so there are good figures that a failure could
    // wipe out.
    phone.phone.setFault(QStringLiteral("heartbeatLost"), true);
    page.getDeviceInfo();
    // A failure changes nothing on the page, so the log is the sign that the answers have come.
    // Comparing without this wait would pass before they had arrived.
    ASSERT_TRUE(testsupport::waitFor([&log] {
        return log.contains(QStringLiteral("Reading the disk space failed")) &&
               log.contains(QStringLiteral("Measuring the photos failed"));
    }));
    QStringList after{summary()->storageField()->stringValue()};
    for (const ZVTextField *field : summary()->valueFields())
        after.append(field->stringValue());
    EXPECT_EQ(after, shown);
    EXPECT_EQ(summary()->batteryLevel(), battery);
}

TEST_F(DeviceOverviewPageTest, CategoriesThatCannotBeMeasuredAreNotGuessed)
{
    // Set before the first reading, so there are no earlier figures to keep, unlike in the test
    // above.
    phone.phone.setFault(QStringLiteral("storageUnavailable"), QStringLiteral("all"));
    page.setDeviceDone();
    // The wait needs both: the categories have failed, yet the storage line still appears, since
    // the totals are read apart from them.
    ASSERT_TRUE(testsupport::waitFor([this] {
        return summary()->picVideoSizeField()->stringValue() == QStringLiteral("--") &&
               !summary()->storageField()->stringValue().isEmpty();
    }));
    EXPECT_EQ(summary()->downloadSizeField()->stringValue(), QStringLiteral("--"));
    // With parts of the used space unknown the remainder cannot be worked out, so it is marked as
    // unknown too.
    EXPECT_EQ(summary()->otherSizeField()->stringValue(), QStringLiteral("--"));
    // Only the totals are shown: the bar holds no segment at all.
    for (const QRectF &frame : summary()->segmentFrames())
        EXPECT_EQ(frame.width(), 0);
}

TEST_F(DeviceOverviewPageTest, APageWithoutPhoneShowsNoFigures)
{
    TDDeviceViewController lonely;
    // No client has been set on this page, so both calls must return without one and leave the
    // storage line empty and the general title in place.
    lonely.setDeviceDone();
    lonely.getDeviceInfo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lonely.deviceView()->storageField()->stringValue().isEmpty());
    EXPECT_EQ(lonely.navbarView()->toolbarTitle()->stringValue(), QStringLiteral("Android Phone"));
}

TEST_F(DeviceOverviewPageTest, AnswersAfterThePageIsGoneAreDropped)
{
    auto *shortLived = new TDDeviceViewController();
    shortLived->setClient(phone.phone.client());
    shortLived->getDeviceInfo();
    // Deleted right after the request, so the answer finds no page. That is why it is made with
    // new and not as a local that would live to the end of the test.
    delete shortLived;
    // Let the phone answer; nothing may touch the deleted page.
    EXPECT_TRUE(ZVDeviceClient::waitForIdle(5000));
    // Answers may still be queued for this thread once the phone is idle, so the queue is run as
    // well.
    EXPECT_TRUE(testsupport::runQueuedEvents());
}

TEST_F(DeviceOverviewPageTest, ClickingATileSelectsItsRow)
{
    SelectionRecorder selections;
    // The phone's own rows, as the sidebar shows them once the phone is loaded.
    window.sidebarController()->loadDevice(phone.phone.client());
    const Node::Pointer device = window.sidebarController()->entityForUrl(QStringLiteral("SidebarDevice"));
    ASSERT_TRUE(device);
    const auto rows = device->getChildren();
    // The click below goes to index 4, the fifth tile.
    ASSERT_GE(rows.size(), 5);
    // Goes through the Qt property; setProperty returns true only if the class declares "model"
    // and accepts the value.
    ASSERT_TRUE(page.setProperty("model", QVariant::fromValue(device)));
    page.view()->show();
    TDEntranceView *grid = page.entitiesView();
    ASSERT_EQ(grid->tiles().size(), rows.size());
    EXPECT_EQ(grid->tileWidth(), 80);
    // The grid fills the page above the 199-point summary.
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 828, 620 - 199));
    EXPECT_EQ(summary()->geometry(), QRect(0, 620 - 199, 828, 199));

    QTest::mouseClick(grid, Qt::LeftButton, {}, centreOf(grid->tiles().at(4)));
    // last() must not be called on an empty list, so a click that selected nothing ends the test
    // here.
    ASSERT_FALSE(selections.urls.isEmpty());
    EXPECT_EQ(selections.urls.last(), rows.at(4)->urlString());
}

TEST(DeviceOverviewWifiTest, AMakersPhoneOverWifiShowsTheWifiSignAndNoColon)
{
    testsupport::SimulatedPhone::Options options;
    options.serialNumber = QStringLiteral("WIFI01");
    options.identity = {{QStringLiteral("isOrvelloDevice"), true},
                        {QStringLiteral("batteryPercentage"), 100},
                        {QStringLiteral("totalDiskSpace"), kTotalKiB}};
    options.wifi = true;
    const testsupport::SimulatedPhone phone(options);
    // Something used, so that the storage line shows.
    QFile used(phone.local(QStringLiteral("Documents/used.bin")));
    // resize sets the length without writing any data. 1 MiB of 2 GiB leaves 1.999 GiB, which
    // still reads 2.0.
    ASSERT_TRUE(used.open(QIODevice::WriteOnly) && used.resize(1024 * 1024));
    used.close();
    ZVDeviceClient &client = *phone.client();
    bool read = false;
    client.updateDeviceInfoWithCallback([&read](const QVariantMap &, const platform::Error &) { read = true; });
    ASSERT_TRUE(testsupport::waitFor([&read] { return read; }));

    TDDeviceViewController page;
    page.setClient(&client);
    page.setDeviceDone();
    TDDeviceView *summary = page.deviceView();
    // Both come from the device information awaited above, so they are checked at once; the
    // storage line needs its own answer.
    EXPECT_TRUE(summary->drawWifiIcon());
    EXPECT_TRUE(summary->isOrvelloDevice());
    ASSERT_TRUE(testsupport::waitFor([summary] { return !summary->storageField()->stringValue().isEmpty(); }));
    // The phone in the other tests, whose isOrvelloDevice is false, shows "Storage : 2.0/2 GB" for
    // the same space.
    EXPECT_EQ(summary->storageField()->stringValue(), QStringLiteral("Storage 2.0/2 GB"));
    EXPECT_EQ(summary->batterySignImageName(), QStringLiteral("wifisign"));
    // Lets requests still under way finish before the page and the phone are destroyed.
    EXPECT_TRUE(ZVDeviceClient::waitForIdle(5000));
}

// Not a check: draws the page with a simulated phone into build/ for review.
TEST_F(DeviceOverviewPageTest, PictureOfThePageForReview)
{
    const QStringList titles{QStringLiteral("Photos"),    QStringLiteral("Music"), QStringLiteral("Videos"),
                             QStringLiteral("Downloads"), QStringLiteral("Files"), QStringLiteral("Clipboard")};
    // Paired with the titles by index, so both lists must have the same length.
    const QList<QColor> colours{QColor(0xff, 0xb4, 0x00), QColor(0xff, 0x6b, 0x6b), QColor(0x5a, 0xc8, 0xfa),
                                QColor(0x4c, 0xd9, 0x64), QColor(0x8e, 0x8e, 0x93), QColor(0xa7, 0x8b, 0xfa)};
    auto device = Node::modelWithDictionary({{Node::UrlStringKey, QStringLiteral("SidebarDevice")}});
    for (int i = 0; i < titles.size(); ++i) {
        QImage icon(160, 160, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colours.at(i));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(8, 8, 144, 144), 32, 32);
        // Painting has to end before the icon is copied into the QVariant below.
        painter.end();
        device->addChild(Node::modelWithDictionary({{Node::UrlStringKey, QStringLiteral("Sidebar%1").arg(titles.at(i))},
                                                    {Node::NodeTitleKey, titles.at(i)},
                                                    {Node::NodeIconLargeKey, QVariant(icon)}}));
    }
    // Large sparse files, so that every measured category shows in the bar.
    const qint64 MiB = 1024 * 1024;
    // Together 873 MiB of the 2048 on the phone. The photos and videos take about a fifth of the
    // bar, and the backup falls under "other".
    const QList<QPair<QString, qint64>> large{{QStringLiteral("DCIM/Camera/holiday.mp4"), 420 * MiB},
                                              {QStringLiteral("Music/album.mp3"), 3 * MiB},
                                              {QStringLiteral("Download/installer.zip"), 150 * MiB},
                                              {QStringLiteral("Documents/backup.tar"), 300 * MiB}};
    for (const auto &[relative, bytes] : large) {
        QFile file(phone.phone.local(relative));
        // Opening a file for writing does not create its folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes)) << relative.toStdString();
    }
    page.setModel(device);
    page.setDeviceDone();
    page.view()->show();
    ASSERT_TRUE(testsupport::waitFor([this] { return figuresShown(); }, 20000));
    // Wait until the segment has reached its frame, or the picture could catch the bar half drawn.
    QTRY_COMPARE(summary()->segmentWithTag(1001)->geometry(), summary()->segmentFrames().at(1).toRect());

    // 47 points for the toolbar on top and 620 for the page, which is drawn from y = 47.
    QImage picture(828, 620 + 47, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    page.toolbarView()->resize(828, 47);
    page.toolbarView()->render(&painter);
    page.view()->render(&painter, QPoint(0, 47));
    painter.end();
    const QString path = testsupport::buildDir() + QStringLiteral("/home-overview.png");
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

} // namespace
