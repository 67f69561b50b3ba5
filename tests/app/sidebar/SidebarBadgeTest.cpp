// Badges of the real sidebar: counted from a simulated phone of the maker,
// refreshed when the phone's files change, remembered per phone in the
// defaults, and left alone for other phones or with badges switched off.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/sidebar/SidebarTestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVMasterSidebarBadges.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sync/ZVSyncConstants.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QJsonDocument>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace sidebartest;
using Sidebar = ZVMasterSidebarViewController;

namespace {

class SidebarBadgeTest : public SidebarFixture
{
protected:
    // Reads the row without a check, so the row must exist; waitForBadge is the one to use while
    // rows may still be missing.
    qint64 badge(const QString &url) const { return sidebar->entityForUrl(url)->badge(); }
    bool waitForBadge(const QString &url, qint64 value) const
    {
        return testsupport::waitFor([&] {
            const auto row = sidebar->entityForUrl(url);
            // A row that is still loading does not count as done even when its number fits,
            // because the number may be the previous one.
            return row && row->badge() == value && !row->loading();
        });
    }
    static QString saved(const QString &serial, const QString &key)
    {
        // Builds the key from the phone's serial and the name of the count, for example
        // dev_SIDEBAR01_audioBadge. A count that was not saved comes back as a null string.
        return platform::UserDefaults::standard().stringForKey(QStringLiteral("dev_%1_%2").arg(serial, key));
    }
    // Two photos, a song, a video, two downloads and three clipboard entries.
    static void fill(const SimPhone &phone)
    {
        // The six files written here give 3 pictures (two photos and the video), 1 song, 1 video,
        // 2 downloads and 6 files. A change to this list shifts the numbers in several tests.
        phone.write(QStringLiteral("DCIM/Camera/a.jpg"), jpegPhoto());
        phone.write(QStringLiteral("DCIM/Camera/b.jpg"), jpegPhoto());
        phone.write(QStringLiteral("Music/song.mp3"));
        phone.write(QStringLiteral("Movies/clip.mp4"));
        phone.write(QStringLiteral("Download/one.txt"));
        phone.write(QStringLiteral("Download/two.txt"));
        QVariantList clipboard;
        for (int i = 0; i < 3; ++i)
            clipboard.append(QVariantMap{{QStringLiteral("text"), QStringLiteral("entry %1").arg(i)},
                                         {QStringLiteral("timestamp"), 1000 + i}});
        // The clipboard is a JSON file at the top of the phone's folder. It feeds the clipboard
        // row and is not part of the 6 counted as files.
        ZVPhoneFolder::writeJson(phone.path() + QStringLiteral("/clipboard.json"), clipboard);
    }
};

TEST_F(SidebarBadgeTest, LoadingAMakersPhoneCountsEveryRowAndRecordsTheCounts)
{
    // The capture starts before the load, since the lines checked below are logged while the phone
    // is being loaded and counted.
    LogCapture log;
    SimPhone phone;
    fill(phone);
    sidebar->loadDevice(phone.client());

    // Photo libraries list photos and videos alike.
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarPhonePicture, 3));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarAudio, 1));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarVideo, 1));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarDownload, 2));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarFile, 6));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarClipboard, 3));
    // One load makes one bulk count, however many rows it fills.
    EXPECT_EQ(log.count(QStringLiteral("prepare reload badge")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Usage tag SIDEBAR_EVENT/PICTURE_COUNTS data=(null) number=3 type=2")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Usage tag SIDEBAR_EVENT/FILE_COUNTS data=(null) number=6 type=2")), 1);
    // The bulk count remembers nothing.
    EXPECT_TRUE(saved(QStringLiteral("SIDEBAR01"), QStringLiteral("audioBadge")).isNull());

    // The counts are drawn by the cells, with no spinner left.
    ZVMasterSidebarCellView *cell =
        sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(Sidebar::SidebarDownload));
    EXPECT_EQ(cell->badge(), 2);
    EXPECT_EQ(cell->spinner(), nullptr);
    EXPECT_FALSE(cell->drawnBadgeFrame().isEmpty());
}

// A change on the phone triggers a refresh of single rows. In contrast to the bulk count at
// loading, such a refresh also saves its result under the phone's serial.
TEST_F(SidebarBadgeTest, BadgesFollowFilesAppearingInThePhonesFolder)
{
    SimPhone phone;
    fill(phone);
    sidebar->loadDevice(phone.client());
    // The first counts have to settle before the new photo is written; otherwise a late bulk count
    // could produce the higher numbers without any refresh.
    ASSERT_TRUE(waitForBadge(Sidebar::SidebarPhonePicture, 3));
    ASSERT_TRUE(waitForBadge(Sidebar::SidebarFile, 6));

    // What the window does with the phone's library notices.
    QPointer<Sidebar> target(sidebar.get());
    // The notice moves to the main queue before it touches the sidebar. The guarded pointer is
    // tested there, since the sidebar may be destroyed between the notice and its turn in the
    // queue.
    phone.client()->registerPhotoLibraryChangeWithBlock([target](const ZVFileListMap &) {
        platform::Dispatch::main([target] {
            if (!target)
                return;
            target->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarPhonePicture, false, false, false);
            target->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarFile, false, false, false);
        });
    });
    // One more photo raises two rows at once, pictures from 3 to 4 and files from 6 to 7.
    phone.write(QStringLiteral("DCIM/Camera/c.jpg"), jpegPhoto());

    EXPECT_TRUE(waitForBadge(Sidebar::SidebarPhonePicture, 4));
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarFile, 7));
    EXPECT_TRUE(testsupport::waitFor(
        [] { return saved(QStringLiteral("SIDEBAR01"), QStringLiteral("phonePhotoBadge")) == QStringLiteral("4"); }));
    EXPECT_EQ(saved(QStringLiteral("SIDEBAR01"), QStringLiteral("fileBadge")), QStringLiteral("7"));
}

TEST_F(SidebarBadgeTest, TheFilesRowAddsTheSdCardToInternalStorage)
{
    SimPhone phone({false, true, {}});
    phone.write(QStringLiteral("Documents/a.txt"));
    phone.write(QStringLiteral("Documents/b.txt"));
    phone.writeOnSDCard(QStringLiteral("x.txt"));
    sidebar->loadDevice(phone.client());
    ASSERT_TRUE(waitForBadge(Sidebar::SidebarFile, 3));

    // The row already shows 3, so it is reset to -1; otherwise the wait below could be met by the
    // old number.
    sidebar->entityForUrl(Sidebar::SidebarFile)->setBadge(-1);
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarFile, true, false, false);
    // With animation asked for, the spinner has to be on as soon as the call returns, before the
    // phone has answered.
    EXPECT_TRUE(sidebar->entityForUrl(Sidebar::SidebarFile)->loading());
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarFile, 3));
    EXPECT_EQ(saved(QStringLiteral("SIDEBAR01"), QStringLiteral("fileBadge")), QStringLiteral("3"));
}

// The cache flag decides where the number comes from: with it the saved count is taken at once,
// without it the phone is asked. After an error the row and the saved count may differ.
TEST_F(SidebarBadgeTest, ASavedCountIsShownWithoutAskingThePhone)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    ASSERT_TRUE(waitForBadge(Sidebar::SidebarAudio, 0));
    // Saved under the serial of the phone now loaded. The phone has no songs, so 17 cannot come
    // from a real count.
    sidebar->saveInfoForKey(QStringLiteral("17"), QStringLiteral("audioBadge"));
    EXPECT_EQ(saved(QStringLiteral("SIDEBAR01"), QStringLiteral("audioBadge")), QStringLiteral("17"));

    // A phone that no longer answers: only the saved count can give 17.
    phone.setFault(QStringLiteral("heartbeatLost"), true);
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarAudio, false, true, false);
    EXPECT_EQ(badge(Sidebar::SidebarAudio), 17);

    // Without the cache the phone is asked; its error shows 0 and keeps the saved count.
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarAudio, false, false, false);
    // The row shows 0 after the failed request, but the saved 17 stays, so a later refresh from
    // the cache can still show it.
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarAudio, 0));
    EXPECT_EQ(saved(QStringLiteral("SIDEBAR01"), QStringLiteral("audioBadge")), QStringLiteral("17"));
}

// Downloads treat an error differently from songs: the 0 shown is saved as well and replaces the
// last good count.
TEST_F(SidebarBadgeTest, ADownloadCountErrorStoresZero)
{
    SimPhone phone;
    phone.write(QStringLiteral("Download/one.txt"));
    sidebar->loadDevice(phone.client());
    ASSERT_TRUE(waitForBadge(Sidebar::SidebarDownload, 1));
    // Loading saves nothing, so this single refresh first stores a 1. The 0 found at the end is
    // then a real change of the saved value.
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarDownload, false, false, false);
    ASSERT_TRUE(testsupport::waitFor(
        [] { return saved(QStringLiteral("SIDEBAR01"), QStringLiteral("downloadBadge")) == QStringLiteral("1"); }));

    phone.setFault(QStringLiteral("heartbeatLost"), true);
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarDownload, false, false, false);
    EXPECT_TRUE(waitForBadge(Sidebar::SidebarDownload, 0));
    EXPECT_TRUE(testsupport::waitFor(
        [] { return saved(QStringLiteral("SIDEBAR01"), QStringLiteral("downloadBadge")) == QStringLiteral("0"); }));
}

TEST_F(SidebarBadgeTest, AnotherBrandsPhoneIsNeverCounted)
{
    SimPhone phone({false, false, {{QStringLiteral("isOrvelloDevice"), false}}});
    fill(phone);
    sidebar->loadDevice(phone.client());
    // Even a direct refresh with animation must leave the row alone. The value -1 means not
    // counted, as opposed to a count of 0, and no spinner may be left turning.
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarAudio, true, false, false);
    drainMainQueue();
    for (const QString &url : {Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio, Sidebar::SidebarFile}) {
        EXPECT_EQ(badge(url), -1) << url.toStdString();
        EXPECT_FALSE(sidebar->entityForUrl(url)->loading()) << url.toStdString();
    }
}

TEST_F(SidebarBadgeTest, WithBadgesSwitchedOffNothingIsCountedButSavedCountsStillApply)
{
    // Switched off before the phone is loaded, because loading is what starts the bulk count.
    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("ShowLeftBadge"));
    // No phone is loaded yet, so this 9 is saved under a different serial from the 12 below.
    // Reading 12 later shows that the count belongs to the loaded phone.
    sidebar->saveInfoForKey(QStringLiteral("9"), QStringLiteral("localPhotoBadge"));
    SimPhone phone;
    fill(phone);
    sidebar->loadDevice(phone.client());
    drainMainQueue();
    EXPECT_EQ(badge(Sidebar::SidebarPhonePicture), -1);

    // The local photos row reads the count saved for this phone.
    sidebar->saveInfoForKey(QStringLiteral("12"), QStringLiteral("localPhotoBadge"));
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarLocalPicture, false, true, false);
    EXPECT_EQ(badge(Sidebar::SidebarLocalPicture), 12);
    ZVMasterSidebarCellView *cell =
        sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(Sidebar::SidebarLocalPicture));
    // The row holds 12, yet the cell draws nothing: the switch governs the drawing as well as the
    // counting, not the stored value.
    EXPECT_TRUE(cell->drawnBadgeFrame().isEmpty());
    // The defaults are shared, so the switch is put back for the tests that expect badges.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("ShowLeftBadge"));
}

TEST_F(SidebarBadgeTest, TheNotesCountIsSavedPerPhone)
{
    TDPluginClass notes;
    notes.name = QStringLiteral("SidebarBadgeNotes");
    notes.superclassName = QStringLiteral("QObject");
    notes.adoptsSidebarProtocol = true;
    // This address makes the plugin's row the notes row, which is the one that the count notice
    // and the refresh below refer to.
    notes.sidebarURL = [] { return Sidebar::SidebarQuipnotes; };
    notes.sidebarTitle = [] { return QStringLiteral("Notes"); };
    notes.sidebarIcon = [] {
        QPixmap icon(8, 8);
        icon.fill(Qt::green);
        return icon;
    };
    TDClassRegistry::registerClasses({notes});
    host.loadPluginByClass(&notes);
    // The sidebar is built again after the plugin has been registered and loaded, so that its row
    // is present before the notice is posted.
    makeSidebar();

    platform::NotificationCenter::defaultCenter().post(Sidebar::QuipnotesCountChangedNotification, nullptr,
                                                       {{QStringLiteral("count"), 7}});
    EXPECT_EQ(badge(Sidebar::SidebarQuipnotes), 7);
    // Without a phone the serial part of the key is the text "(null)", so the count has a place of
    // its own beside those of real phones.
    EXPECT_EQ(saved(QStringLiteral("(null)"), QStringLiteral("kQuipSidebarBadgeKey")), QStringLiteral("7"));

    SimPhone phone;
    sidebar->loadDevice(phone.client());
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarQuipnotes, false, true, false);
    // Nothing was saved for this phone, so the cached refresh gives 0. A 7 here would mean that
    // the count of the state without a phone had leaked into it.
    EXPECT_EQ(badge(Sidebar::SidebarQuipnotes), 0);
}

} // namespace

namespace {

// The computer's photo library as the sidebar finds it at start: photos in
// albums, an album kept by its mark file alone, and files a load leaves out.
class SidebarLocalPhotoCountTest : public SidebarFixture
{
protected:
    static QString saved(const QString &serial)
    {
        return platform::UserDefaults::standard().stringForKey(
            QStringLiteral("dev_%1_%2").arg(serial, ZVMasterSidebarBadges::LocalPhotoBadgeKey));
    }
    // Files are named p0.jpg, p1.jpg and so on within the album, so a second call for the same
    // album writes to the same names again and does not add to them.
    static void putPhotos(const QString &album, int count)
    {
        for (int i = 0; i < count; ++i)
            localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/%1/p%2.jpg").arg(album).arg(i),
                                           localphototest::jpeg(8, 8));
    }
    // Looks at the number alone and not at the spinner, so a test that cares about loading has to
    // check it separately.
    bool waitForLocalBadge(qint64 value) const
    {
        return testsupport::waitFor([&] {
            const auto row = sidebar->entityForUrl(Sidebar::SidebarLocalPicture);
            return row && row->badge() == value;
        });
    }
};

TEST_F(SidebarLocalPhotoCountTest, AStartShowsTheLibrarysCountNotTheLastSavedOne)
{
    // The expected count is 5 + 3 = 8. The empty album's mark file and the .DS_Store among the
    // photos are there to show that neither is counted.
    putPhotos(QStringLiteral("DCIM___Camera"), 5);
    putPhotos(QStringLiteral("Pictures___Trip"), 3);
    localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/Empty/.album"), QByteArray());
    localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/.DS_Store"), QByteArray("x"));
    // What an earlier run saved: one photo more than the library holds now.
    sidebar->saveInfoForKey(QStringLiteral("9"), ZVMasterSidebarBadges::LocalPhotoBadgeKey);

    // The library is counted when a sidebar starts, so the one from the fixture is replaced after
    // the files are in place.
    makeSidebar();
    ASSERT_TRUE(waitForLocalBadge(8));
    EXPECT_EQ(saved(QStringLiteral("(null)")), QStringLiteral("8"));
    ZVMasterSidebarCellView *cell =
        sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(Sidebar::SidebarLocalPicture));
    EXPECT_EQ(cell->badge(), 8);

    // The count is saved per phone: a phone loaded gets the library's count too.
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // The count of 8 has to appear under the phone's own serial as well. The saved value is waited
    // for because the row showed 8 before the phone was loaded and proves nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return saved(QStringLiteral("SIDEBAR01")) == QStringLiteral("8"); }));
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->badge(), 8);
}

TEST_F(SidebarLocalPhotoCountTest, AnEmptyOrMissingLibraryCountsNone)
{
    sidebar->saveInfoForKey(QStringLiteral("4"), ZVMasterSidebarBadges::LocalPhotoBadgeKey);
    makeSidebar();
    // The saved 4 has to give way to 0; an empty library is a valid answer and not a reason to
    // keep the old number.
    ASSERT_TRUE(waitForLocalBadge(0));
    EXPECT_EQ(saved(QStringLiteral("(null)")), QStringLiteral("0"));
}

TEST_F(SidebarLocalPhotoCountTest, TheEndOfASyncCountsTheLibraryAgain)
{
    putPhotos(QStringLiteral("DCIM___Camera"), 2);
    makeSidebar();
    ASSERT_TRUE(waitForLocalBadge(2));
    putPhotos(QStringLiteral("Pictures___Synced"), 4);
    // Files put into the library do not change the row by themselves here; the notice is what
    // starts the new count, 2 + 4 = 6.
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification);
    EXPECT_TRUE(waitForLocalBadge(6));
}

// The saved count shows only from the cache; a refresh without it counts the
// library again, showing the last count meanwhile (never 0) and ending the
// spinner when the count answers.
TEST_F(SidebarLocalPhotoCountTest, ARefreshWithoutTheCacheCountsTheLibraryAgain)
{
    putPhotos(QStringLiteral("DCIM___Camera"), 3);
    makeSidebar();
    ASSERT_TRUE(waitForLocalBadge(3));
    // The library holds 3 photos, so a saved 5 makes it visible which source a refresh used.
    sidebar->saveInfoForKey(QStringLiteral("5"), ZVMasterSidebarBadges::LocalPhotoBadgeKey);
    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarLocalPicture, true, true, false);
    const auto row = sidebar->entityForUrl(Sidebar::SidebarLocalPicture);
    EXPECT_EQ(row->badge(), 5);
    // The cached number is shown at once, but the spinner started by the animation flag keeps
    // turning.
    EXPECT_TRUE(row->loading());

    sidebar->reloadBadgeForUrlAnimationUseCacheReloadParent(Sidebar::SidebarLocalPicture, true, false, false);
    // Still the last number right after the call: the new count answers later, and the row does
    // not drop to 0 in between.
    EXPECT_EQ(row->badge(), 5);
    ASSERT_TRUE(waitForLocalBadge(3));
    // The wait above covers the number alone, so this checks that the spinner ended by the time
    // the count arrived.
    EXPECT_FALSE(row->loading());
    EXPECT_EQ(saved(QStringLiteral("(null)")), QStringLiteral("3"));
}

} // namespace
