// Where the photo page's transfers may write and what they may take: album
// folders of an export stay inside the chosen folder, preview copies of phone
// photos never share a place, only library photos are copied across, SD-card
// photos go back to the SD card, an export that could not do everything
// says so, and a preview copy is only ever written into a private folder.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoPageTestSupport.h"
#include "app/support/PlantedTemporaryFolder.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "content/ZVUIStatusRightViewProtocol.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVImageFile.h"

#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks the rules the photo page applies to paths, first through its static functions alone, then
// through whole pages on a temporary library or a simulated phone. Tests that raise dialogs
// install a ScriptedPrompter as the current Prompter, with its answers set before the transfer
// starts. Results that arrive later are awaited with waitFor on the main thread, which also lets
// calls handed over by worker threads run. The preview tests share PreviewPage, which joins phone,
// page and preview, and they compare an item's cachedURL with the path previewCopyPathForItem
// computes for it.
struct AlbumNameCase
{
    const char *name;
    QString albumName;
    QString folder; // relative to the destination
};

class PhotoTransferAlbumFolderTest : public ::testing::TestWithParam<AlbumNameCase>
{
};

// The comparison is on path text alone, so the destination need not exist. For "../../etc" each
// slash becomes an underscore, which gives ".._.._etc": one odd but harmless component instead of
// two steps up.
TEST_P(PhotoTransferAlbumFolderTest, AnAlbumNameBecomesOneFolderInsideTheDestination)
{
    const QString destination = QStringLiteral("/home/user/Pictures/Export");
    const QString folder = ZVPhotoViewController::albumFolderPathInDestination(destination, GetParam().albumName);
    EXPECT_EQ(folder, destination + QLatin1Char('/') + GetParam().folder);
    // The parent of the result has to be the destination itself. Had "a/b" kept its slash, the
    // parent would be Export/a and the photos would land one level too deep.
    EXPECT_EQ(QFileInfo(folder).dir().absolutePath(), destination);
}

// The prefix is left empty, so the suite name stands alone in the test names. ".." has no slash to
// replace and would still mean the parent folder, and an empty name would mean the destination
// itself, so both fall back to "Album".
INSTANTIATE_TEST_SUITE_P(
    , PhotoTransferAlbumFolderTest,
    ::testing::Values(AlbumNameCase{"APlainName", QStringLiteral("Travel"), QStringLiteral("Travel")},
                      AlbumNameCase{"ParentSteps", QStringLiteral("../../etc"), QStringLiteral(".._.._etc")},
                      AlbumNameCase{"DotsOnly", QStringLiteral(".."), QStringLiteral("Album")},
                      AlbumNameCase{"ASeparator", QStringLiteral("a/b"), QStringLiteral("a_b")},
                      AlbumNameCase{"AnAbsolutePath", QStringLiteral("/etc"), QStringLiteral("_etc")},
                      AlbumNameCase{"Empty", QString(), QStringLiteral("Album")}),
    testsupport::CaseName());

// Builds an item from values alone: no file is written and the client is null, so the copy path
// has to be computed without asking a phone.
ZVViewModelPtr phonePhoto(const QString &path, const QDateTime &modified)
{
    auto file = std::make_shared<ZVImageFile>(path);
    // The same size for each item, so two copy paths can differ only through the phone path or the
    // date.
    file->setSize(1000);
    file->setModifiedDate(modified);
    return ZVViewModel::initWithZVFileWithClient(file, nullptr);
}

// Travel and family share name and date but not the folder; edited has travel's path and a date 60
// seconds later. Either difference alone must lead to another copy, or the preview would show the
// wrong photo or an outdated one.
TEST(PhotoTransferPreviewCopyTest, APreviewCopyIsKeyedByThePhonePathAndTheDate)
{
    const QDateTime monday(QDate(2026, 4, 6), QTime(9, 0));
    const ZVViewModelPtr travel = phonePhoto(QStringLiteral("/storage/emulated/0/Pictures/Travel/IMG_1.jpg"), monday);
    const ZVViewModelPtr family = phonePhoto(QStringLiteral("/storage/emulated/0/Pictures/Family/IMG_1.jpg"), monday);
    const ZVViewModelPtr edited =
        phonePhoto(QStringLiteral("/storage/emulated/0/Pictures/Travel/IMG_1.jpg"), monday.addSecs(60));
    const QString copy = ZVPhotoViewController::previewCopyPathForItem(travel);
    ASSERT_FALSE(copy.isEmpty());
    // The copy keeps the phone's file name, so whatever tells two copies apart has to be in the
    // folder part of the path.
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("IMG_1.jpg"));
    // A second item built from the same values must get the same path. The key may not depend on
    // the object, or a photo shown again would never find its copy.
    EXPECT_EQ(copy, ZVPhotoViewController::previewCopyPathForItem(
                        phonePhoto(QStringLiteral("/storage/emulated/0/Pictures/Travel/IMG_1.jpg"), monday)));
    EXPECT_NE(copy, ZVPhotoViewController::previewCopyPathForItem(family));
    EXPECT_NE(copy, ZVPhotoViewController::previewCopyPathForItem(edited));
    // Here the last component is "..", which as a file name would lead out of the copy's folder.
    // The answer is an empty path, so callers have to treat empty as "no copy possible".
    EXPECT_TRUE(ZVPhotoViewController::previewCopyPathForItem(
                    phonePhoto(QStringLiteral("/storage/emulated/0/Pictures/.."), monday))
                    .isEmpty());
}

TEST(PhotoTransferLibraryPathTest, OnlyFilesInsideTheLibraryPhotoFolderAreTaken)
{
    // Put in place first because it also creates the folder in which the link below is made;
    // QFile::link does not create missing folders.
    const QString inside =
        localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg"), localphototest::jpeg(20, 20));
    testsupport::TempDir outside;
    const QString stray = outside.path() + QStringLiteral("/b.jpg");
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // The link's own path lies in the library folder while its target lies outside.
    const QString link =
        ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QStringLiteral("/ROOT__DIR/DCIM___Camera/l.jpg");
    ASSERT_TRUE(QFile::link(stray, link));

    EXPECT_TRUE(ZVPhotoViewController::isLibraryPhotoPath(inside));
    EXPECT_FALSE(ZVPhotoViewController::isLibraryPhotoPath(stray));
    // Comparing the start of the path would accept this one. The check has to follow the link to
    // b.jpg in the outside folder.
    EXPECT_FALSE(ZVPhotoViewController::isLibraryPhotoPath(link));
    // The three steps up lead from DCIM___Camera to ROOT__DIR, then to the photo folder, then to
    // its parent, so x.jpg would lie beside the library although the text begins with the
    // library's path.
    EXPECT_FALSE(ZVPhotoViewController::isLibraryPhotoPath(ZVPhotoLocalDataProvider::libraryPhotoDirPath() +
                                                           QStringLiteral("/ROOT__DIR/DCIM___Camera/../../../x.jpg")));
    EXPECT_FALSE(ZVPhotoViewController::isLibraryPhotoPath(QString()));
}

// The first component of the uniPath chooses the storage: /ROOT__DIR stands for the internal root
// and /SDCARD__DIR for the card's. The rest is appended to that root without the file name, so the
// result is a folder ending in a slash.
TEST(PhotoTransferPhoneFolderTest, PhotosGoBackToTheStorageTheyCameFrom)
{
    testsupport::SimulatedPhoneOptions options;
    options.sdcard = true;
    testsupport::SimulatedPhone phone(options);
    ZVDeviceClient *client = phone.client();
    // Both roots have to be known before the comparison. With an empty root, withSlash would
    // return "/" and the expected folder would be "/DCIM/Camera/".
    ASSERT_TRUE(testsupport::waitFor([&] {
        return client->rootDir() && !client->rootDir()->path().isEmpty() && client->sdcardRootDir() &&
               !client->sdcardRootDir()->path().isEmpty();
    }));
    const QString internal = client->rootDir()->path();
    const QString card = client->sdcardRootDir()->path();
    // Makes the expected value independent of whether the client reports a root with or without
    // its final slash.
    const auto withSlash = [](QString path) {
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    };
    EXPECT_EQ(ZVPhotoViewController::phoneFolderForUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), client),
              withSlash(internal) + QStringLiteral("DCIM/Camera/"));
    EXPECT_EQ(ZVPhotoViewController::phoneFolderForUniPath(QStringLiteral("/SDCARD__DIR/DCIM/Camera/a.jpg"), client),
              withSlash(card) + QStringLiteral("DCIM/Camera/"));
    // A step up, an unknown first component and a missing client each give an empty folder.
    // Callers must take that as "nowhere to write" and not append a file name to it.
    EXPECT_TRUE(
        ZVPhotoViewController::phoneFolderForUniPath(QStringLiteral("/ROOT__DIR/../x/a.jpg"), client).isEmpty());
    EXPECT_TRUE(ZVPhotoViewController::phoneFolderForUniPath(QStringLiteral("/elsewhere/a.jpg"), client).isEmpty());
    EXPECT_TRUE(
        ZVPhotoViewController::phoneFolderForUniPath(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"), nullptr).isEmpty());
}

TEST(PhotoTransferExportReportTest, AnExportThatCouldNotReplaceSaysSo)
{
    // Written before the page loads the library. On disk the folder is Pictures___Trip; the
    // album's uniPath has a slash in place of the three underscores, /ROOT__DIR/Pictures/Trip/.
    const QString photo = localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/same.jpg"),
                                                         localphototest::jpeg(30, 30));
    ZVPhotoViewController page(new ZVPhotoLocalDataProvider, std::make_shared<ZVPhotoLocalConfig>());
    page.view()->resize(600, 400);
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    // The albums may arrive after this call has returned, so the album is waited for before it is
    // looked up and opened.
    page.setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] {
        return page.pmodelAlbums() &&
               page.pmodelAlbums()->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Pictures/Trip/"));
    }));
    const ZVPhotoAlbumViewModelPtr trip =
        page.pmodelAlbums()->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Pictures/Trip/"));
    page.openAlbum(trip);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // The folder holds one photo, so it is item 0 of section 0. The queued events have to run
    // first so that the grid shows the opened album.
    page.gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 0)});
    ASSERT_EQ(page.selectedViewModelItems().size(), 1);

    // A folder of the user's holds the name: Replace cannot remove it.
    testsupport::TempDir destination;
    ASSERT_TRUE(QDir(destination.path()).mkdir(QStringLiteral("same.jpg")));
    // Button 0 is Replace. It is queued before the export starts, since the question can come up
    // as soon as the export meets the taken name.
    prompter.queueAlertAnswer(0);
    page.doExportCallback(QUrl::fromLocalFile(destination.path()), {});
    const QString title = platform::L(QStringLiteral("PhotoExportNotComplete"));
    // The conflict question is recorded among the alerts too, so the whole list is searched for
    // the title instead of looking at one position.
    const bool reported = testsupport::waitFor([&] {
        const QList<platform::AlertRequest> asked = prompter.askedAlerts();
        return std::any_of(asked.begin(), asked.end(),
                           [&](const platform::AlertRequest &r) { return r.title == title; });
    });
    // The wait's outcome is held in a variable so that the local prompter is taken out before the
    // results are checked.
    platform::Prompter::setCurrent(nullptr);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(QFileInfo(destination.path() + QStringLiteral("/same.jpg")).isDir());
    // A transfer that ends in a failure has to clear the flag as well, or the program would go on
    // believing that photos are being handled.
    EXPECT_FALSE(ZVPhotoHandlingFlag::shareInstance()->hasHandlingOperation());
    (void)photo;
}

// The worker reads its answer right after the delegate call, so that call has to block until the
// main thread has asked the user and passed the choice back.
TEST(PhotoTransferDelegateTest, AWorkersConflictQuestionIsAskedOnTheMainThreadAndItsAnswerReturned)
{
    ZVPhotoViewController page(new ZVPhotoLocalDataProvider, std::make_shared<ZVPhotoLocalConfig>());
    platform::ScriptedPrompter prompter;
    QThread *askedOn = nullptr;
    prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        askedOn = QThread::currentThread();
        // Button 1 is Keep Both, which must reach the worker as ZVConflictAnswerKeepBoth.
        return platform::AlertAnswer{1, false};
    };
    platform::Prompter::setCurrent(&prompter);
    // Written by the worker and read by the main thread. The answer is stored before done, so
    // whoever sees done set also sees the answer.
    std::atomic<qint64> action{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        qint64 answer = 0;
        page.dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
            page.dataProvider(), 3, QStringLiteral("/tmp/a.jpg"), &answer);
        action = answer;
        done = true;
    });
    // Events have to be handled before the join: the worker is waiting for the main thread, and
    // joining first would leave each waiting for the other.
    const bool answered = testsupport::waitFor([&] { return done.load(); });
    worker.join();
    platform::Prompter::setCurrent(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_EQ(askedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(action.load(), ZVConflictAnswerKeepBoth);
}

TEST(PhotoTransferDelegateTest, AnUpdateWithoutATitleOpensImportingAndHidingClosesThePanel)
{
    // The page talks to a status object that is a QObject, as the window is.
    struct Status : QObject, ZVUIStatusRightViewProtocol
    {
        QStringList begun;
        int ended = 0;
        void updateSpinStatus(bool) override {}
        void beginProgressPanelFileName(const QString &title, const QString &) override { begun << title; }
        void updateProgressPanelFileNameSpeedProgressValue(const QString &, const QString &, const QString &,
                                                           double) override
        {}
        void endProgressPanel() override { ++ended; }
        void updateStatusLabel(const QString &) override {}
        void resetStopProgressPanel() override {}
        void cancelProgressPanelAction(QObject *) override {}
        bool shouldStopProgressPanel() const override { return false; }
    };
    ZVPhotoViewController page(new ZVPhotoLocalDataProvider, std::make_shared<ZVPhotoLocalConfig>());
    Status status;
    page.setZvUIStatusObj(&status);
    bool completed = false;
    std::thread worker([&] {
        page.dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
            page.dataProvider(), true, QString(), QStringLiteral("a.jpg"), QString(), 10, [&] { completed = true; });
    });
    // The main thread handles no events during the join, so this overload has to hand the update
    // over and return; one that waited for the main thread would hang here. The completion is
    // therefore awaited afterwards.
    worker.join();
    ASSERT_TRUE(testsupport::waitFor([&] { return completed; }));
    page.dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
        page.dataProvider(), true, QStringLiteral("Later"), QStringLiteral("b.jpg"), QString(), 50);
    // One entry proves two things: the empty title was replaced by the "Importing..." text, and
    // the second update, titled "Later", changed the open panel instead of beginning another.
    EXPECT_EQ(status.begun, QStringList{platform::L(QStringLiteral("Importing..."))});
    EXPECT_TRUE(page.progressPanelVisable());
    page.dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(page.dataProvider(), false,
                                                                                   QString(), QString(), QString(), 0);
    EXPECT_EQ(status.ended, 1);
    EXPECT_FALSE(page.progressPanelVisable());
    // The status object is declared after the page and so is destroyed before it. The page must
    // let go of it first.
    page.setZvUIStatusObj(nullptr);
}

} // namespace

namespace {

// The photo page of a simulated phone with its in-page preview on a window.
struct PreviewPage
{
    // Members are built in the order of their declaration, so phone, page, preview and window all
    // exist when this body connects them.
    PreviewPage()
    {
        page.setClient(phone.client());
        page.setPhotoPreviewController(&preview);
        window.resize(600, 400);
    }
    // Runs before any member is destroyed. The preview goes before the page, so the page has to
    // drop its pointer to it here.
    ~PreviewPage() { page.setPhotoPreviewController(nullptr); }
    // Shows the phone photo in the preview as a double-click does.
    ZVViewModelPtr show(const QString &relative)
    {
        // A new view model on every call, so showing a photo again has to find the copy by its
        // path and not through the first call's item.
        const ZVViewModelPtr item = ZVViewModel::initWithZVFileWithClient(phone.fileAt(relative), phone.client());
        // The preview gets the item before the page is asked to fetch it, so it is already on this
        // photo when a copy or a failure arrives.
        preview.showInSuperviewFromRectWithViewModel(&window, {}, item);
        page.previewRemotePhotoWithTitle(item, QString());
        return item;
    }

    testsupport::SimulatedPhone phone;
    ZVPhotoViewController page{new ZVPhotoPhoneDataProvider, std::make_shared<ZVPhotoPhoneConfig>()};
    ZVPhotoPreviewController preview{std::make_shared<ZVPhotoPreviewPhoneConfig>()};
    QWidget window;
};

TEST(PhotoTransferPreviewDownloadTest, APhonePhotoIsFetchedOnceIntoItsOwnCopyAndShown)
{
    PreviewPage p;
    ASSERT_FALSE(p.phone.writeFile(QStringLiteral("Pictures/Travel/same.jpg"), localphototest::jpeg(40, 30)).isEmpty());
    ASSERT_FALSE(
        p.phone.writeFile(QStringLiteral("Pictures/Family/same.jpg"), localphototest::jpeg(40, 30, QColor(10, 200, 30)))
            .isEmpty());
    ZVPhotoViewController &page = p.page;
    ZVPhotoPreviewController &preview = p.preview;
    const auto show = [&](const QString &relative) { return p.show(relative); };
    const ZVViewModelPtr travel = show(QStringLiteral("Pictures/Travel/same.jpg"));
    // Both conditions are needed: the URL tells that the copy is known, the end of loading that
    // the preview has finished with it.
    ASSERT_TRUE(testsupport::waitFor([&] { return travel->cachedURL().isValid() && !preview.isLoading(); }));
    EXPECT_FALSE(preview.isShowingBrokenImage());
    EXPECT_EQ(travel->cachedURL().toLocalFile(), ZVPhotoViewController::previewCopyPathForItem(travel));
    EXPECT_TRUE(QFileInfo(travel->cachedURL().toLocalFile()).isFile());
    EXPECT_EQ(page.photoPreviewDownloadOperation(), nullptr);

    // The other album's photo of the same name gets a copy of its own.
    const ZVViewModelPtr family = show(QStringLiteral("Pictures/Family/same.jpg"));
    ASSERT_TRUE(testsupport::waitFor([&] { return family->cachedURL().isValid() && !preview.isLoading(); }));
    EXPECT_NE(family->cachedURL(), travel->cachedURL());

    // Shown again: the copy at once, nothing fetched.
    const ZVViewModelPtr again = show(QStringLiteral("Pictures/Travel/same.jpg"));
    // Checked without waiting, so an existing copy has to be found within the call itself. No
    // download operation may be started for it.
    EXPECT_EQ(again->cachedURL(), travel->cachedURL());
    EXPECT_FALSE(preview.isLoading());
    EXPECT_EQ(page.photoPreviewDownloadOperation(), nullptr);
}

// After an eject removed the temporary folder, the preview's copy is fetched
// only into a private folder of the user's own: a link planted in its place
// is refused (the broken image, nothing written through it), a folder left
// open to others is closed first.
class PhotoTransferPreviewFolderTest : public ::testing::TestWithParam<apptest::PlantedTemporaryFolder::Kind>
{
};

TEST_P(PhotoTransferPreviewFolderTest, TheCopysFolderIsMadeOnlyPrivate)
{
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    // Locals go in reverse order: the page first, then this guard, then the prompter. The page can
    // thus still reach a live prompter while it is torn down, and a failed ASSERT also passes
    // through here.
    const auto restore = qScopeGuard([] { platform::Prompter::setCurrent(nullptr); });
    PreviewPage p;
    ASSERT_FALSE(p.phone.writeFile(QStringLiteral("Pictures/Travel/a.jpg"), localphototest::jpeg(40, 30)).isEmpty());
    // Planted once the page exists but before the preview asks for a copy, so the folder check
    // made for that copy meets the planted one.
    apptest::PlantedTemporaryFolder planted(GetParam());
    ASSERT_TRUE(planted.planted());

    const ZVViewModelPtr item = p.show(QStringLiteral("Pictures/Travel/a.jpg"));
    ZVPhotoViewController &page = p.page;
    ZVPhotoPreviewController &preview = p.preview;
    // Either outcome ends the wait, so a wrong one fails at the checks below, where the reason can
    // be seen, and not as a timeout.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return preview.isShowingBrokenImage() || (item->cachedURL().isValid() && !preview.isLoading()); }));

    const QString copy = ZVPhotoViewController::previewCopyPathForItem(item);
    if (apptest::PlantedTemporaryFolder::isRefused(GetParam())) {
        EXPECT_TRUE(preview.isShowingBrokenImage());
        EXPECT_EQ(page.photoPreviewDownloadOperation(), nullptr);
        EXPECT_TRUE(planted.elsewhereUntouched());
        // The broken picture is explained: what could not be shown, and why.
        ASSERT_EQ(prompter.askedAlerts().size(), 1);
        EXPECT_EQ(prompter.askedAlerts().first().title, QStringLiteral("“a.jpg” could not be previewed."));
        // The explanation has to name the planted path, so the user can find what stands in the
        // way.
        EXPECT_TRUE(prompter.askedAlerts().first().informative.contains(QStringLiteral("“%1”").arg(planted.at())))
            << prompter.askedAlerts().first().informative.toStdString();
    } else {
        EXPECT_TRUE(prompter.askedAlerts().isEmpty());
        EXPECT_FALSE(preview.isShowingBrokenImage());
        EXPECT_TRUE(QFileInfo(copy).isFile());
        // The temporary folder and the folder holding the copy are checked separately, since
        // closing one says nothing about the permissions of the other.
        EXPECT_TRUE(apptest::PlantedTemporaryFolder::isPrivate(apptest::PlantedTemporaryFolder::folder()));
        EXPECT_TRUE(apptest::PlantedTemporaryFolder::isPrivate(QFileInfo(copy).absolutePath()));
    }
}

// The dangling link is a case of its own because a plain existence test follows links and reports
// such a path as missing, which could lead code to create the folder through it.
INSTANTIATE_TEST_SUITE_P(Planted, PhotoTransferPreviewFolderTest,
                         ::testing::Values(apptest::PlantedTemporaryFolder::Link,
                                           apptest::PlantedTemporaryFolder::DanglingLink,
                                           apptest::PlantedTemporaryFolder::OpenFolder),
                         testsupport::CaseName());

} // namespace
