// The real sidebar: its rows and their order without a phone, with a phone
// over USB or Wi-Fi and with plug-ins; selection by URL and by clicks; photo
// drops on the photo rows; and the sync progress on the phone photos row.

#include "app/sidebar/SidebarTestSupport.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarRowView.h"
#include "sidebar/ZVMasterSidebarScrollView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarView.h"
#include "support/CaseName.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSynchManager.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace sidebartest;
using Sidebar = ZVMasterSidebarViewController;

namespace {

// Adds finding and clicking a row by its URL to the fixture, which gives each test a new host and
// a new sidebar of 207 x 700 points without a phone.
class SidebarTest : public SidebarFixture
{
protected:
    // Looks the row number up at the moment of the call, because loading or ejecting a phone and
    // collapsing a group move the rows. Ask again after such a change rather than keep a cell.
    ZVMasterSidebarCellView *cellFor(const QString &url) const
    {
        return sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(url));
    }
    void click(const QString &url) const
    {
        ZVMasterSidebarCellView *cell = cellFor(url);
        // An ASSERT in a helper leaves just the helper: the calling test is marked as failed but
        // carries on with its next line.
        ASSERT_NE(cell, nullptr) << url.toStdString();
        // x 60 falls inside the title, which starts at 52 beside an icon 28 points wide, and half
        // the height keeps the click away from the neighbouring rows.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(60, cell->height() / 2));
    }
};

TEST_F(SidebarTest, WithoutAPhoneTheMacAndConnectPhoneGroupsAreShown)
{
    // The extra parentheses are needed: the commas between the braces would otherwise split the
    // macro's arguments.
    EXPECT_EQ(shownUrls(*sidebar), (QStringList{Sidebar::SidebarMac, Sidebar::SidebarLocalPicture,
                                                Sidebar::SidebarConnectPhone, Sidebar::SidebarTandemo}));
    EXPECT_EQ(sidebar->tableView()->numberOfRows(), 4);
    // Row 0 is a group heading and row 1 a page below it, and the two kinds differ in height: 27
    // against 46 points.
    EXPECT_EQ(sidebar->tableViewHeightOfRow(sidebar->tableView(), 0), 27);
    EXPECT_EQ(sidebar->tableViewHeightOfRow(sidebar->tableView(), 1), 46);
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarTandemo)->vcClass(), QStringLiteral("ZVIntroViewController"));
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->vcClass(),
              QStringLiteral("ZVPhotoLocalViewController"));
    EXPECT_TRUE(sidebar->deviceView()->isHidden());
    EXPECT_EQ(sidebar->client(), nullptr);
    // The table fills the sidebar while no phone is shown.
    EXPECT_EQ(sidebar->baseView()->scrollView()->geometry(), sidebar->view()->rect());
}

// Shows how a saved count is keyed and that a sidebar reads it while it is being built.
TEST_F(SidebarTest, TheLocalPhotosRowStartsWithTheCountSavedWithoutAPhone)
{
    sidebar->saveInfoForKey(QStringLiteral("42"), QStringLiteral("localPhotoBadge"));
    // The key is put together from the phone and the name of the value. Without a phone its part
    // reads "(null)", so this count is kept apart from those saved for a phone.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("dev_(null)_localPhotoBadge")),
              QStringLiteral("42"));
    // The sidebar from SetUp was built before the count was saved, so a second one is needed to
    // show the text "42" coming back as the number 42.
    makeSidebar();
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->badge(), 42);
}

TEST_F(SidebarTest, PluginRowsComeFirstInTheMacGroupAndIncompleteClassesAreSkipped)
{
    // Builds a plug-in class that can lack its title or its large icon. The two are left unset,
    // not set to something empty, because a missing callback is the case under test.
    const auto pluginClass = [](const QString &name, const QString &url, bool title, bool large) {
        TDPluginClass cls;
        cls.name = name;
        cls.superclassName = QStringLiteral("QObject");
        cls.adoptsSidebarProtocol = true;
        // Captures url by value: the callback is called long after this lambda has returned and
        // its parameters are gone.
        cls.sidebarURL = [url] { return url; };
        cls.sidebarIcon = [] {
            QPixmap icon(16, 16);
            icon.fill(Qt::red);
            return icon;
        };
        if (title)
            cls.sidebarTitle = [name] { return QString(name + QStringLiteral(" page")); };
        if (large)
            cls.homeLargeIcon = [] {
                QPixmap icon(64, 64);
                icon.fill(Qt::blue);
                return icon;
            };
        return cls;
    };
    // The three classes cover a complete one, one without a title and one without a large icon.
    // The missing title costs the second its row; the missing large icon leaves the third a row
    // whose large icon is null.
    const QList<TDPluginClass> classes = {
        pluginClass(QStringLiteral("SidebarTreeNotes"), Sidebar::SidebarQuipnotes, true, true),
        pluginClass(QStringLiteral("SidebarTreeUntitled"), QStringLiteral("SidebarUntitled"), false, true),
        pluginClass(QStringLiteral("SidebarTreeVault"), QStringLiteral("SidebarVaultTest"), true, false),
    };
    TDClassRegistry::registerClasses(classes);
    for (const TDPluginClass &cls : classes)
        host.loadPluginByClass(&cls);
    // The sidebar from SetUp was built while the host had no plug-ins, so the rows are checked on
    // a new one.
    makeSidebar();

    // The plug-in rows keep the order in which they were loaded and stand between the Mac heading
    // and the local photos row. "SidebarUntitled" is absent.
    EXPECT_EQ(shownUrls(*sidebar),
              (QStringList{Sidebar::SidebarMac, Sidebar::SidebarQuipnotes, QStringLiteral("SidebarVaultTest"),
                           Sidebar::SidebarLocalPicture, Sidebar::SidebarConnectPhone, Sidebar::SidebarTandemo}));
    const auto notes = sidebar->entityForUrl(Sidebar::SidebarQuipnotes);
    EXPECT_EQ(notes->nodeTitle(), QStringLiteral("SidebarTreeNotes page"));
    // The plug-in's class name becomes the page class of its row, which is how a selection leads
    // to the plug-in's page.
    EXPECT_EQ(notes->vcClass(), QStringLiteral("SidebarTreeNotes"));
    EXPECT_FALSE(notes->nodeIconLarge().isNull());
    EXPECT_TRUE(sidebar->entityForUrl(QStringLiteral("SidebarVaultTest"))->nodeIconLarge().isNull());
}

struct PhoneCase
{
    const char *name;
    bool wifi;
    qint64 productType;
    const char *version;
    // Whether the clipboard row is expected for this product type and system version.
    bool clipboard;
};

// SidebarTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base class.
class SidebarPhoneRowsTest : public SidebarTest, public ::testing::WithParamInterface<PhoneCase>
{
};

TEST_P(SidebarPhoneRowsTest, ThePhoneGroupReplacesConnectPhoneWithItsPages)
{
    const PhoneCase &c = GetParam();
    // The three parts are the connection, the SD card and the identity values laid over the
    // simulated phone's defaults.
    SimPhone phone({c.wifi,
                    false,
                    {{QStringLiteral("productType"), c.productType},
                     {QStringLiteral("orvelloVersion"), QString::fromLatin1(c.version)},
                     {QStringLiteral("friendlyName"), QStringLiteral("Ada's phone")}}});
    sidebar->loadDevice(phone.client());

    // The Mac group stays on top and the phone group follows with its five fixed pages; the
    // clipboard page, where there is one, comes last.
    QStringList expected = {Sidebar::SidebarMac,          Sidebar::SidebarLocalPicture, Sidebar::SidebarDevice,
                            Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio,        Sidebar::SidebarVideo,
                            Sidebar::SidebarDownload,     Sidebar::SidebarFile};
    if (c.clipboard)
        expected.append(Sidebar::SidebarClipboard);
    EXPECT_EQ(shownUrls(*sidebar), expected);
    EXPECT_EQ(sidebar->tableView()->numberOfRows(), expected.size());
    // The page of the replaced group has no row any more, yet its node can still be found. A node
    // from entityForUrl is therefore no proof that the row is shown.
    EXPECT_EQ(sidebar->rowForUrl(Sidebar::SidebarTandemo), ZVMasterSidebarTableView::NotFound);
    EXPECT_NE(sidebar->entityForUrl(Sidebar::SidebarTandemo), nullptr);
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarDevice)->nodeTitle(), QStringLiteral("Ada's phone"));
    EXPECT_EQ(sidebar->client(), phone.client());
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarPhonePicture)->client(), phone.client());
    // The photo rows of both sides carry the client, as photos are dragged between them; the audio
    // row has none.
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarAudio)->client(), nullptr);
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->client(), phone.client());

    ZVLeftDeviceView *view = sidebar->deviceView();
    EXPECT_FALSE(view->isHidden());
    EXPECT_TRUE(view->drawEjectButton());
    EXPECT_EQ(view->drawWifiIcon(), c.wifi);
    EXPECT_EQ(view->ejectText(), c.wifi ? QStringLiteral("Disconnect") : QStringLiteral("Eject"));
    EXPECT_EQ(view->deviceName(), QStringLiteral("Ada's phone"));
    // The maker's phone leaves 145 points for its summary under the table.
    EXPECT_EQ(view->height(), 145);
    // The table gives up just the height of the summary: 700 - 145 = 555.
    EXPECT_EQ(sidebar->baseView()->scrollView()->height(), 700 - 145);
}

// The clipboard depends on two things. The version has to reach a limit above 3.0.9 and no higher
// than 3.1.0, and product type 1 goes without even at 4.0. The connection does not decide it: one
// Wi-Fi phone has the row and the other has not.
INSTANTIATE_TEST_SUITE_P(Phones, SidebarPhoneRowsTest,
                         ::testing::Values(PhoneCase{"UsbWithClipboard", false, 3, "3.2.0", true},
                                           PhoneCase{"UsbOldSystem", false, 3, "3.0.9", false},
                                           PhoneCase{"WifiProductTypeOne", true, 1, "4.0", false},
                                           PhoneCase{"WifiWithClipboard", true, 2, "3.1.0", true}),
                         testsupport::CaseName());

TEST_F(SidebarTest, AnotherBrandsPhoneGetsTheCompactSummaryAndNoPicture)
{
    SimPhone phone({false, false, {{QStringLiteral("isOrvelloDevice"), false}, {QStringLiteral("productType"), 0}}});
    sidebar->loadDevice(phone.client());
    EXPECT_FALSE(sidebar->deviceView()->isOrvelloDevice());
    // 29 points less than the 145 of the maker's phone, and no picture to draw.
    EXPECT_EQ(sidebar->deviceView()->height(), 116);
    EXPECT_TRUE(sidebar->deviceView()->deviceImage().isNull());
}

TEST_F(SidebarTest, EjectingRemovesThePhoneAndSelectsConnectPhone)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // Selects a page of the phone, so ejecting takes away the very row that is selected and the
    // sidebar has to find another.
    sidebar->selectURLSendNotification(Sidebar::SidebarPhonePicture, true);
    // Created after the selection above, so it holds just what ejecting announces.
    SelectionRecorder recorder;

    // The result is false although the phone is removed, as the checks below show, so it cannot be
    // read as "the phone is still there".
    EXPECT_FALSE(sidebar->ejectDevice(phone.device()));

    EXPECT_EQ(shownUrls(*sidebar), (QStringList{Sidebar::SidebarMac, Sidebar::SidebarLocalPicture,
                                                Sidebar::SidebarConnectPhone, Sidebar::SidebarTandemo}));
    EXPECT_EQ(sidebar->client(), nullptr);
    // The local photos row outlives the phone, so its client has to be cleared one by one and does
    // not vanish with the row.
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->client(), nullptr);
    EXPECT_TRUE(sidebar->deviceView()->isHidden());
    // The heading of the connect group has no page of its own, so the selection lands on the page
    // below it.
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarTandemo);
    EXPECT_TRUE(sidebar->entityForUrl(Sidebar::SidebarTandemo)->selected());
    ASSERT_FALSE(recorder.urls().isEmpty());
    // Looks at the last announcement alone, as the number of steps on the way is not part of the
    // rule.
    EXPECT_EQ(recorder.urls().last(), Sidebar::SidebarTandemo);
}

TEST_F(SidebarTest, LoadingThePhoneAgainKeepsOneDeviceGroup)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // The second load has to replace the device group of the first. If it added another, the
    // heading and its pages would be counted twice.
    sidebar->loadDevice(phone.client());
    EXPECT_EQ(shownUrls(*sidebar).count(Sidebar::SidebarDevice), 1);
    EXPECT_EQ(shownUrls(*sidebar).count(Sidebar::SidebarAudio), 1);
}

// ---------------------------------------------------------------- selection

TEST_F(SidebarTest, SelectingByUrlAnnouncesAChangedRowTwiceAndAnUnchangedRowOnce)
{
    SelectionRecorder recorder;
    sidebar->selectURLSendNotification(Sidebar::SidebarLocalPicture, true);
    // Two sources add up: a real change of row announces once, and the flag announces once more.
    // Changed with true gives 2, unchanged with true 1, unchanged with false 0, and changed with
    // false 1, as the steps below go through.
    EXPECT_EQ(recorder.urls(), (QStringList{Sidebar::SidebarLocalPicture, Sidebar::SidebarLocalPicture}));
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarLocalPicture);
    EXPECT_EQ(sidebar->tableView()->selectedRow(), 1);
    EXPECT_TRUE(sidebar->tableView()->rowViewAtRow(1)->isSelected());

    recorder.clear();
    sidebar->selectURLSendNotification(Sidebar::SidebarLocalPicture, true);
    EXPECT_EQ(recorder.urls(), QStringList{Sidebar::SidebarLocalPicture});

    recorder.clear();
    sidebar->selectURLSendNotification(Sidebar::SidebarLocalPicture, false);
    EXPECT_TRUE(recorder.urls().isEmpty());

    sidebar->selectURLSendNotification(Sidebar::SidebarTandemo, false);
    EXPECT_EQ(recorder.urls(), QStringList{Sidebar::SidebarTandemo});
    EXPECT_FALSE(sidebar->entityForUrl(Sidebar::SidebarLocalPicture)->selected());
    // The old row has to lose its mark in the node and in the row view alike; the two are separate
    // states that must agree.
    EXPECT_FALSE(sidebar->tableView()->rowViewAtRow(1)->isSelected());
    EXPECT_TRUE(sidebar->tableView()->rowViewAtRow(3)->isSelected());
}

TEST_F(SidebarTest, SelectingAnUnknownOrHiddenUrlChangesNothing)
{
    LogCapture log;
    sidebar->selectURLSendNotification(Sidebar::SidebarTandemo, false);
    SelectionRecorder recorder;
    // An unknown URL is logged and otherwise ignored, even though the flag asks for an
    // announcement.
    sidebar->selectURLSendNotification(QStringLiteral("SidebarNowhere"), true);
    EXPECT_EQ(log.count(QStringLiteral("selectURL SidebarNowhere model not found")), 1);

    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // Loading the phone may itself move the selection, because the selected page is hidden by it.
    // Clearing here leaves just the effect of the next call.
    recorder.clear();
    sidebar->selectURLSendNotification(Sidebar::SidebarTandemo, true);
    EXPECT_TRUE(recorder.urls().isEmpty());
}

TEST_F(SidebarTest, SelectingARowOfACollapsedGroupExpandsTheGroupFirst)
{
    // The setter merely stores the flag. reloadData then builds the rows from it, and without that
    // call the row would still be shown.
    sidebar->entityForUrl(Sidebar::SidebarConnectPhone)->setExpanded(false);
    sidebar->reloadData();
    ASSERT_EQ(sidebar->rowForUrl(Sidebar::SidebarTandemo), ZVMasterSidebarTableView::NotFound);
    SelectionRecorder recorder;
    sidebar->selectURLSendNotification(Sidebar::SidebarTandemo, true);
    EXPECT_TRUE(sidebar->entityForUrl(Sidebar::SidebarConnectPhone)->expanded());
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarTandemo);
    EXPECT_EQ(recorder.urls().last(), Sidebar::SidebarTandemo);
}

TEST_F(SidebarTest, ClickingAPageRowSelectsItAndClickingAGroupWithoutAPageKeepsTheSelection)
{
    LogCapture log;
    sidebar->selectURLSendNotification(Sidebar::SidebarLocalPicture, true);
    {
        // The inner block ends this recorder before the phone is loaded, so it sees nothing but
        // the click on the heading.
        SelectionRecorder recorder;
        click(Sidebar::SidebarConnectPhone);
        EXPECT_TRUE(recorder.urls().isEmpty());
        EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarLocalPicture);
    }
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    sidebar->selectURLSendNotification(Sidebar::SidebarPhonePicture, true);
    SelectionRecorder recorder;

    click(Sidebar::SidebarAudio);
    // A click announces the new row once, unlike a selection by URL with the flag set, which
    // announces it twice.
    EXPECT_EQ(recorder.urls(), QStringList{Sidebar::SidebarAudio});
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarAudio);
    EXPECT_TRUE(sidebar->entityForUrl(Sidebar::SidebarAudio)->selected());
    EXPECT_FALSE(sidebar->entityForUrl(Sidebar::SidebarPhonePicture)->selected());
    EXPECT_TRUE(sidebar->tableView()->rowViewAtRow(sidebar->rowForUrl(Sidebar::SidebarAudio))->isSelected());
    // The log has run since the start of the test, so a count of 1 also shows that the selections
    // made in code did not report this tab type.
    EXPECT_EQ(log.count(QStringLiteral("Usage event A400007 {\"tab_type\":1}")), 1);

    // A click below the last row keeps the selection.
    recorder.clear();
    ZVMasterSidebarTableView *table = sidebar->tableView();
    // Makes sure there is empty table below the rows: the click lands 10 points above the table's
    // bottom edge, and with less room it could hit the last row and prove nothing.
    ASSERT_GT(table->height(), table->rectOfRow(table->numberOfRows() - 1).bottom() + 20);
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(50, table->height() - 10));
    EXPECT_TRUE(recorder.urls().isEmpty());
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarAudio);
    EXPECT_TRUE(sidebar->tableView()->rowViewAtRow(sidebar->rowForUrl(Sidebar::SidebarAudio))->isSelected());
}

// Unlike the connect group, these two headings have pages, so a click selects them like any page
// row.
TEST_F(SidebarTest, ThePhonesAndTheComputersRowsOpenTheirOverviewAndEntrancePages)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    sidebar->selectURLSendNotification(Sidebar::SidebarPhonePicture, true);
    const QList<QPair<QString, QString>> rows = {{Sidebar::SidebarDevice, Sidebar::DeviceOverviewPageClass},
                                                 {Sidebar::SidebarMac, Sidebar::MacEntrancePageClass}};
    for (const auto &[url, pageClass] : rows) {
        // A new recorder for each round, so the second click is not compared with what the first
        // one announced.
        SelectionRecorder recorder;
        click(url);
        EXPECT_EQ(recorder.urls(), QStringList{url});
        EXPECT_EQ(sidebar->selectedEntity()->urlString(), url);
        EXPECT_EQ(sidebar->selectedEntity()->vcClass(), pageClass);
        EXPECT_TRUE(sidebar->tableView()->rowViewAtRow(sidebar->rowForUrl(url))->isSelected());
        // The photos row was selected by URL beforehand; a click on a heading has to clear its
        // flag too.
        EXPECT_FALSE(sidebar->entityForUrl(Sidebar::SidebarPhonePicture)->selected());
    }
    // The phone's row carries the phone for its overview.
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarDevice)->client(), phone.client());
}

TEST_F(SidebarTest, TheTableCannotSelectARowAgainstItsNode)
{
    // A program change that bypasses the controller is overruled by the node flags.
    ZVMasterSidebarRowView *row = sidebar->tableView()->rowViewAtRow(1);
    // The node of row 1 was not selected, and the row view goes by the node. To select a row, go
    // through the controller, which changes both.
    row->setSelected(true);
    EXPECT_FALSE(row->isSelected());
}

TEST_F(SidebarTest, SelectingARowRepaintsTheSeparatorOfTheRowAbove)
{
    sidebar->selectURLSendNotification(Sidebar::SidebarTandemo, false);
    ZVMasterSidebarTableView *table = sidebar->tableView();
    // The selected page is row 3. The line between rows 2 and 3 belongs to row 2, so that row has
    // to change its colour although its own selection did not change; row 1 keeps the normal line.
    EXPECT_EQ(table->rowViewAtRow(2)->separatorColor(), NSColorTandemoTheme::TDMasterSidebarHighlightLineColor());
    EXPECT_EQ(table->rowViewAtRow(1)->separatorColor(), NSColorTandemoTheme::TDMasterSidebarLineColor());
}

// ---------------------------------------------------------------- drops

void dragOver(QWidget *target, bool drop)
{
    // Declared before the events, which keep a pointer to it, and alive until the last of them has
    // been handled.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"))});
    const QPoint at(40, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    // A drag ends either in a drop or by leaving, never both, so exactly one closing event is
    // sent.
    if (drop) {
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropEvent);
    } else {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
}

TEST_F(SidebarTest, PhotosDroppedOnThePhonePhotosRowFromTheMacPageAreAnnouncedOnce)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // The page shown when the drop comes decides whether it is taken: photos for the phone have to
    // come from the local photos page.
    sidebar->selectURLSendNotification(Sidebar::SidebarLocalPicture, false);
    QObject owner;
    QStringList posted;
    // Watches the notifications of both directions, so one sent for the wrong direction would show
    // up in the list.
    for (const QString &name : {Sidebar::PhonePhotoDragNotification, Sidebar::LocalPhotoDragNotification})
        platform::NotificationCenter::defaultCenter().addObserver(
            &owner, name, nullptr, [&posted](const platform::Notification &note) { posted.append(note.name); });

    ZVMasterSidebarCellView *cell = cellFor(Sidebar::SidebarPhonePicture);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"))});
    QDragEnterEvent enter(QPoint(40, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(cell, &enter);
    // This row gives its cell a block that wants the highlight, so entering is enough to show it.
    EXPECT_TRUE(cell->showsDropHighlight());
    QDropEvent dropEvent(QPointF(40, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(cell, &dropEvent);
    // The row acts on the drop but leaves the event unaccepted; the result travels through the
    // notification, not through the event.
    EXPECT_FALSE(dropEvent.isAccepted());
    EXPECT_FALSE(cell->dragOn());
    // Compares the whole list, which rules out a second posting as well as one for the other
    // direction.
    EXPECT_EQ(posted, QStringList{Sidebar::PhonePhotoDragNotification});

    // A drag that leaves the row before it ends does nothing.
    dragOver(cellFor(Sidebar::SidebarPhonePicture), false);
    EXPECT_EQ(posted.size(), 1);
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
}

TEST_F(SidebarTest, PhotosDroppedFromAnotherPageAreRefusedWithAnAlert)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // The audio page is no source of photos, so the drop below has to be refused whatever files it
    // carries.
    sidebar->selectURLSendNotification(Sidebar::SidebarAudio, false);
    QObject owner;
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&owner, Sidebar::LocalPhotoDragNotification, nullptr,
                                                              [&posted](const platform::Notification &) { ++posted; });

    dragOver(cellFor(Sidebar::SidebarLocalPicture), true);
    // Waits because the alert need not be up when sendEvent returns. The ASSERT keeps first()
    // below from running on an empty list.
    ASSERT_TRUE(testsupport::waitFor([this] { return prompter.askedAlerts().size() == 1; }));
    EXPECT_EQ(prompter.askedAlerts().first().title,
              QStringLiteral("Only photos from the phone album can be dropped here."));
    // Checked after the alert has arrived, when the drop has been dealt with; a refused drop must
    // not be announced as well.
    EXPECT_EQ(posted, 0);

    // Other rows never show the drop highlight.
    ZVMasterSidebarCellView *audio = cellFor(Sidebar::SidebarAudio);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"))});
    QDragEnterEvent enter(QPoint(40, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(audio, &enter);
    EXPECT_FALSE(audio->showsDropHighlight());
}

// ---------------------------------------------------------------- sync progress

TEST_F(SidebarTest, SyncProgressShowsADeterminateSpinnerAndCountsThePhotos)
{
    SimPhone phone;
    // Two photos are in the camera folder before the phone is loaded, so the count that comes back
    // later has to be 2.
    phone.write(QStringLiteral("DCIM/Camera/a.jpg"), jpegPhoto());
    phone.write(QStringLiteral("DCIM/Camera/b.jpg"), jpegPhoto());
    sidebar->loadDevice(phone.client());
    auto &center = platform::NotificationCenter::defaultCenter();
    center.post(ZVSyncSyncStartNotification);
    // The start of a sync need not have been handled when post returns, so the test waits for the
    // flag before it sends any progress.
    ASSERT_TRUE(testsupport::waitFor([this] { return sidebar->isPhotoSyncIng(); }));

    center.post(Sidebar::SyncInProcessNotification, nullptr, {{Sidebar::SyncProcessRatioUserInfoKey, 0.5}});
    const auto photos = sidebar->entityForUrl(Sidebar::SidebarPhonePicture);
    // The exact comparison is sound because 0.5 has an exact binary form; a ratio such as 0.3
    // reaches the node unchanged too, but not if it is computed on the way.
    ASSERT_TRUE(testsupport::waitFor([&] { return photos->progress() == 0.5; }));
    EXPECT_TRUE(photos->loading());
    ZVMasterSidebarCellView *cell = cellFor(Sidebar::SidebarPhonePicture);
    ASSERT_NE(cell->spinner(), nullptr);
    EXPECT_FALSE(cell->isSpinnerIndeterminate());
    // The bar counts in thousandths: 0.5 * 1000 = 500.
    EXPECT_EQ(cell->spinner()->value(), 500);

    // The counting runs beside the sync and saves its result as text, so the saved "2" is the sign
    // that the badge can be checked.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return sidebar->savedInfoForKey(QStringLiteral("phonePhotoBadge")) == QStringLiteral("2"); }));
    EXPECT_EQ(photos->badge(), 2);
    EXPECT_TRUE(photos->loading()); // the sync still runs

    center.post(ZVSyncSyncCompleteNotification);
    // Completion ends the loading state and leaves the count alone: the badge is still 2
    // afterwards.
    ASSERT_TRUE(testsupport::waitFor([&] { return !photos->loading(); }));
    EXPECT_EQ(photos->badge(), 2);
    // Fetches the cell anew instead of using the one from above, which the table may have replaced
    // by now.
    EXPECT_EQ(cellFor(Sidebar::SidebarPhonePicture)->spinner(), nullptr);
}

TEST_F(SidebarTest, SyncProgressWithoutAPhoneChangesNothing)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.post(Sidebar::SyncInProcessNotification, nullptr, {{Sidebar::SyncProcessRatioUserInfoKey, 0.5}});
    // Lets work already queued on the main thread run first. Without it the checks could pass just
    // because the notification had not been handled yet.
    drainMainQueue();
    EXPECT_FALSE(sidebar->isPhotoSyncIng());
    // The same four rows as in a sidebar that never had a phone.
    EXPECT_EQ(shownUrls(*sidebar).size(), 4);
}

} // namespace

namespace {

TEST_F(SidebarTest, RowsPaintTheirBackgroundBySelectionAndKind)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    // Selecting audio gives the picture one row of each kind: a selected page, a page that is not
    // selected, and a heading.
    sidebar->selectURLSendNotification(Sidebar::SidebarAudio, false);
    const QImage shot = sidebar->view()->grab().toImage();
    ZVMasterSidebarTableView *table = sidebar->tableView();
    // Reads one pixel of the row's background. x 3 lies left of the icon, which starts at 12, and
    // the middle of the height stays clear of the separator line. The point is mapped from the
    // table to the whole view because the picture was taken of the view.
    const auto background = [&](const QString &url) {
        const QRect row = table->rectOfRow(sidebar->rowForUrl(url));
        const QPoint at = table->mapTo(sidebar->view(), QPoint(3, row.center().y()));
        return shot.pixelColor(at).rgb();
    };
    using namespace NSColorTandemoTheme;
    EXPECT_EQ(background(Sidebar::SidebarAudio), TDMasterSidebarHighlightBgColor().rgb());
    EXPECT_EQ(background(Sidebar::SidebarVideo), TDMasterSidebarBgColor().rgb());
    EXPECT_EQ(background(Sidebar::SidebarDevice), TDMasterSidebarMainBgColor().rgb());

    // The maker's phone picture fills its place in the summary.
    ZVLeftDeviceView *view = sidebar->deviceView();
    const QImage summary = view->grab().toImage();
    // Counted up from the bottom edge: at a height of 145 the point is at y 70.
    const QColor screen = summary.pixelColor(47, view->height() - 75);
    // The three channels add up to 765 for white, so a sum under 200 means a dark pixel, as
    // expected inside the pictured screen.
    EXPECT_LT(screen.red() + screen.green() + screen.blue(), 200) << screen.name().toStdString();
}

TEST_F(SidebarTest, TheNameTooltipShowsTheWholeName)
{
    const QString name = QStringLiteral("A phone with a name far too long for the sidebar to show whole");
    SimPhone phone({false, false, {{QStringLiteral("friendlyName"), name}}});
    sidebar->loadDevice(phone.client());
    ZVLeftDeviceView *view = sidebar->deviceView();
    const QRectF rect = view->nameRect();
    // nameRect counts y from the bottom while widget events count from the top, so y is turned
    // over: in a view 145 high, a centre at 100 becomes 45.
    const QPoint inside(int(rect.center().x()), int(view->height() - rect.center().y()));
    QHelpEvent help(QEvent::ToolTip, inside, view->mapToGlobal(inside));
    QApplication::sendEvent(view, &help);
    // Compares with the full name, so a text shortened to fit the sidebar would fail here.
    EXPECT_TRUE(testsupport::waitFor([&] { return QToolTip::text() == name; }));
    // The tooltip is shared by the whole application; hiding it keeps it out of the tests that
    // follow.
    QToolTip::hideText();
}

} // namespace

namespace {

TEST_F(SidebarTest, LoadingAPhoneRecordsItsModelAndUsbIdentity)
{
    LogCapture log;
    SimPhone phone({false, false, {{QStringLiteral("productName"), QStringLiteral("  Orvello Three  ")}}});
    // The numbers are given in hexadecimal here but logged in decimal: 0x2a70 is 10864 and 0x4ee7
    // is 20199. They have to be set before loadDevice, which records them.
    phone.device()->setVendorId(0x2a70);
    phone.device()->setProductId(0x4ee7);
    sidebar->loadDevice(phone.client());
    const QString text = log.text();
    const qsizetype properties = text.indexOf(QStringLiteral("Usage tag DEVICE/Properties data="));
    // indexOf gives -1 when the tag is missing, and the cut below would then start at a wrong
    // place, so the test stops here.
    ASSERT_GE(properties, 0);
    // Cuts out the one log line from the tag to its line end, so the two checks below cannot be
    // met by text from another line.
    const QString line = text.mid(properties, text.indexOf(QLatin1Char('\n'), properties) - properties);
    EXPECT_TRUE(line.contains(QStringLiteral("\"ProductType\":\"PHONE_3_1\""))) << line.toStdString();
    // The spaces around the name in the phone's identity are trimmed before it is recorded.
    EXPECT_TRUE(line.contains(QStringLiteral("\"ProductName\":\"Orvello Three\""))) << line.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Usage tag DEVICE/VendorType data={\"vendor\":10864} number=1 type=1")), 1);
    // The key "prodcut" is part of the recorded text and is matched letter by letter, so the test
    // and the code that logs it have to change together.
    EXPECT_EQ(log.count(QStringLiteral(
                  "Usage tag DEVICE/VendorProdcutType data={\"prodcut\":20199,\"vendor\":10864} number=1 type=1")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("sidebar loaded")), 1);
}

} // namespace
