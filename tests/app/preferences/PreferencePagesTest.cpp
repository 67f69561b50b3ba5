/*
 * Drives the application's preference window through its pages: which ones appear and in what
 * order, how they set the window's height, and what the general settings and the trusted phone
 * list write. Page factories and the prompter are static, so a test sets them before showing a
 * window and the fixture clears them afterwards. The usual path is to make a controller, show the
 * window, switch to a page by identifier and then act on its widgets. Changes to trusted phones
 * are checked by reading the file again with a new store, not by asking the store the page uses.
 */
#include "preferences/ZVPreferenceController.h"

#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceTrustStore.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Lets a test own a controller on the stack, with initToolbar() already run, in place of the
// single shared one.
class TestPreferences : public ZVPreferenceController
{
public:
    TestPreferences() { initToolbar(); }
};

class PreferencePagesTest : public ::testing::Test
{
protected:
    // Alerts go to the scripted prompter, which answers from its queue, so no dialog waits for a
    // user.
    void SetUp() override { platform::Prompter::setCurrent(&prompter); }
    // The factories capture a test's local variables by reference and the prompter is a member of
    // the fixture. Left set, they would point at destroyed objects in the next test.
    void TearDown() override
    {
        platform::Prompter::setCurrent(nullptr);
        ZVPreferenceController::setCloudPageFactory({});
        ZVPreferenceController::setPhotoSyncPageFactory({});
        ZVPreferenceController::setPluginPagesSource({});
        // Only the sandbox case sets this variable, but the environment belongs to the whole
        // process and later tests expect to be outside the sandbox.
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }

    // A trust store file with three phones: two trusted, one not.
    QString writeTrustStore()
    {
        const QString path = dir.filePath(QStringLiteral("ZorviaCore/TrustStore.json"));
        ZVDeviceTrustStore store(path);
        // The third value is the trust type and the fourth the derived key: 5 is a trusted phone,
        // 3 one that is not, which is why SN-B has no key.
        store.updateRecord({QStringLiteral("SN-A"), QStringLiteral("Pixel A"), 5, QStringLiteral("key-a"), 1});
        store.updateRecord({QStringLiteral("SN-B"), QStringLiteral("Galaxy B"), 3, QString(), 2});
        store.updateRecord({QStringLiteral("SN-C"), QStringLiteral("Moto C"), 5, QStringLiteral("key-c"), 3});
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(store.save());
        return path;
    }

    // What a fresh reader of the file sees for one phone.
    static ZVDeviceTrustRecord savedRecord(const QString &path, const QString &deviceId)
    {
        // A new store reads the file itself, so a change held only in the memory of the page's
        // store does not count. An unknown id records a failure and gives back a default record.
        ZVDeviceTrustStore reader(path);
        ZVDeviceTrustRecord record;
        EXPECT_TRUE(reader.recordForDevice(deviceId, &record)) << deviceId.toStdString();
        return record;
    }

    static void showDevices(TestPreferences &prefs)
    {
        prefs.showWindow();
        prefs.displayViewForIdentifierAnimate(QStringLiteral("Devices"), false);
    }

    static void rightClickRow(QTableView *table, int row)
    {
        // A negative row means the empty space under the rows. Three rows of 35 pixels end at 105,
        // so a point at height 200 hits none of them.
        const QPoint point = row >= 0 ? table->visualRect(table->model()->index(row, 0)).center() : QPoint(5, 200);
        // The event is sent straight to the viewport, so its position is given in viewport
        // coordinates, with the matching screen position beside it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table->viewport()->mapToGlobal(point));
        QApplication::sendEvent(table->viewport(), &event);
    }

    platform::ScriptedPrompter prompter;
    testsupport::TempDir dir;
};

} // namespace

TEST_F(PreferencePagesTest, PagesComeInOrderAndFailingPluginPagesAreLeftOut)
{
    // The pages are stack objects declared ahead of the controller, so they outlive it. They must
    // be out of its window when that is destroyed, because Qt deletes child widgets.
    QWidget cloudPage;
    cloudPage.resize(480, 200);
    QWidget syncPage;
    syncPage.resize(480, 260);
    QWidget pluginPage;
    pluginPage.resize(480, 160);
    // Counts the calls of the factory, to tell a page that is kept from one made again at each
    // showing.
    int cloudMade = 0;
    ZVPreferenceController::setCloudPageFactory([&] {
        ++cloudMade;
        return &cloudPage;
    });
    ZVPreferenceController::setPhotoSyncPageFactory([&](std::function<void()>) { return &syncPage; });
    QPixmap iconPixels(16, 16);
    iconPixels.fill(Qt::green);
    const QIcon icon(iconPixels);
    // Four factories, of which three must give no page: one throws, one returns a page without an
    // icon and one returns nothing. Only "Quipnotes" may reach the toolbar, and the first one's
    // exception must not stop the others.
    ZVPreferenceController::setPluginPagesSource([&] {
        return QList<ZVPluginPreferencePageFactory>{
            []() -> std::optional<ZVPluginPreferencePage> { throw std::runtime_error("broken plug-in"); },
            [&]() -> std::optional<ZVPluginPreferencePage> {
                return ZVPluginPreferencePage{QStringLiteral("No Icon"), QIcon(), &pluginPage, nullptr};
            },
            []() -> std::optional<ZVPluginPreferencePage> { return std::nullopt; },
            [&]() -> std::optional<ZVPluginPreferencePage> {
                return ZVPluginPreferencePage{QStringLiteral("Quipnotes"), icon, &pluginPage,
                                              std::make_shared<QObject>()};
            },
        };
    });

    TestPreferences prefs;
    // The second round would show items added twice, as ten actions in place of five.
    for (int i = 0; i < 2; ++i) {
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
        EXPECT_EQ(prefs.toolbarIdentifiers(),
                  (QStringList{QStringLiteral("General"), QStringLiteral("Devices"), QStringLiteral("Orvello Cloud"),
                               QStringLiteral("Photo Sync"), QStringLiteral("Quipnotes")}));
        EXPECT_EQ(prefs.toolbar()->actions().size(), 5);
    }
    // The window was shown twice, so one call means that the page from the first showing was kept.
    EXPECT_EQ(cloudMade, 1);
    // Every built-in page has a toolbar picture.
    for (const QString &identifier : prefs.toolbarIdentifiers())
        EXPECT_FALSE(prefs.toolbarItemForIdentifier(identifier)->icon().isNull()) << identifier.toStdString();
    EXPECT_FALSE(prefs.crossFade());
    // Page changes resize at once, without a fade.
    prefs.displayViewForIdentifierAnimate(QStringLiteral("Quipnotes"), true);
    EXPECT_FALSE(prefs.isAnimating());
    EXPECT_EQ(prefs.currentView(), &pluginPage);
    // 160 is the plug-in page's own height; the content area takes the size of the page it shows.
    EXPECT_EQ(prefs.contentSubview()->height(), 160);
    // Leaving the plug-in page takes it out of the content area, which the check reads from its
    // parent.
    prefs.displayViewForIdentifierAnimate(QStringLiteral("General"), true);
    // The caller's pages go back to their owner when the controller goes.
    EXPECT_EQ(pluginPage.parentWidget() == prefs.contentSubview(), false);
}

TEST_F(PreferencePagesTest, ConnectPhoneOnTheSyncPageClosesTheWindowAndTheCloudPageRefits)
{
    QWidget cloudPage;
    cloudPage.resize(480, 200);
    QWidget syncPage;
    syncPage.resize(480, 260);
    // Receives the close function that the controller hands to the factory, so the test can call
    // it as the page would.
    std::function<void()> connectPhone;
    ZVPreferenceController::setCloudPageFactory([&] { return &cloudPage; });
    ZVPreferenceController::setPhotoSyncPageFactory([&](std::function<void()> close) {
        connectPhone = std::move(close);
        return &syncPage;
    });
    TestPreferences prefs;
    prefs.showWindow();
    prefs.displayViewForIdentifierAnimate(QStringLiteral("Orvello Cloud"), false);
    const QPoint topLeft = prefs.window()->geometry().topLeft();
    // Resizing alone is the page's own affair. The notification that follows, with the page as its
    // object, is what the window answers by growing from 200 to 340.
    cloudPage.resize(480, 340);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVPreferenceRefreshView"), &cloudPage);
    EXPECT_EQ(prefs.contentSubview()->height(), 340);
    // The height changes downwards: the top-left corner must stay where the user put the window.
    EXPECT_EQ(prefs.window()->geometry().topLeft(), topLeft);

    // The test never switches to the sync page, yet its factory has run, because the toolbar is
    // filled from all the pages.
    ASSERT_TRUE(connectPhone);
    EXPECT_TRUE(prefs.window()->isVisible());
    connectPhone();
    EXPECT_FALSE(prefs.window()->isVisible());
}

TEST_F(PreferencePagesTest, GeneralPageOutsideAndInsideTheSandbox)
{
    struct Case
    {
        bool sandbox;
        int height;
        int privacyShift;
    };
    // Inside the sandbox the autokillaft box is hidden and its 30 pixels are closed up: the page
    // shrinks from 250 to 220 and the usage data box moves from 168 to 138.
    for (const Case c : {Case{false, 250, 0}, Case{true, 220, 30}}) {
        if (c.sandbox)
            qputenv("APP_SANDBOX_CONTAINER_ID", "com.tandemo.test");
        TestPreferences prefs;
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
        // Taken before the second showing; a shift applied twice would put the box at 108 in the
        // sandbox.
        const int privacyY = prefs.sendUsageDataButton()->y();
        // A second showing does not move anything again.
        prefs.showWindow();
        EXPECT_EQ(prefs.generalPreferenceView()->height(), c.height) << c.sandbox;
        EXPECT_EQ(prefs.contentSubview()->height(), c.height) << c.sandbox;
        EXPECT_EQ(prefs.autokillaftButton()->isVisible(), !c.sandbox) << c.sandbox;
        EXPECT_EQ(prefs.sendUsageDataButton()->y(), 168 - c.privacyShift) << c.sandbox;
        EXPECT_EQ(prefs.sendUsageDataButton()->y(), privacyY);
        EXPECT_EQ(prefs.sendUsageDataButton()->text(), QStringLiteral("Send anonymous usage data"));
    }
}

TEST_F(PreferencePagesTest, GeneralCheckBoxesShowAndWriteTheirSettings)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // One setting starts on and the other off, so boxes that ignored the stored values could not
    // match both.
    defaults.setBoolForKey(true, QStringLiteral("autokillAFT"));
    defaults.setBoolForKey(false, QStringLiteral("FRAutomaticallySendUsageDataToOrvello"));
    TestPreferences prefs;
    prefs.showWindow();
    prefs.displayViewForDefaultIdentifierAnimate(false);
    EXPECT_TRUE(prefs.autokillaftButton()->isChecked());
    EXPECT_FALSE(prefs.sendUsageDataButton()->isChecked());

    struct Case
    {
        QCheckBox *box;
        QString key;
    };
    for (const Case &c : {Case{prefs.autokillaftButton(), QStringLiteral("autokillAFT")},
                          Case{prefs.sendUsageDataButton(), QStringLiteral("FRAutomaticallySendUsageDataToOrvello")},
                          Case{prefs.autopopButton(), QStringLiteral("launchAtLogin")}}) {
        // The value is read and not assumed, as launchAtLogin was not set above.
        const bool before = defaults.boolForKey(c.key);
        // A check box answers clicks on its indicator and label only. The point sits 8 pixels from
        // the left, on the indicator, because the centre of a wide box may be outside that area.
        QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(8, c.box->height() / 2));
        EXPECT_EQ(defaults.boolForKey(c.key), !before) << c.key.toStdString();
        // A change made elsewhere shows at once.
        defaults.setBoolForKey(before, c.key);
        EXPECT_EQ(c.box->isChecked(), before) << c.key.toStdString();
    }
}

TEST_F(PreferencePagesTest, TrustedPhonesAreListedAndOnlyTrustCanBeWithdrawn)
{
    const QString path = writeTrustStore();
    // The controller gets a plain pointer to this store, so it is declared first and destroyed
    // last.
    ZVDeviceTrustStore store(path);
    TestPreferences prefs;
    prefs.setTrustStore(&store);
    showDevices(prefs);
    QTableView *table = prefs.devicesTableView();
    QAbstractItemModel *model = table->model();
    // Asserted because the rows below are read by index.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device Name"));
    EXPECT_EQ(table->horizontalHeader()->height(), 20);
    EXPECT_EQ(table->rowHeight(0), 35);
    // Grabbing the view makes it paint, so its drawing code runs as well.
    EXPECT_FALSE(prefs.devicesListView()->grab().isNull());

    struct Row
    {
        QString name;
        bool checked;
        bool enabled;
    };
    // The tick follows the trust type, and so does whether the cell is enabled: type 5 can be
    // unticked, type 3 can be neither ticked nor unticked. Column 0 is the name and column 1 the
    // trust.
    const Row rows[] = {{QStringLiteral("Pixel A"), true, true},
                        {QStringLiteral("Galaxy B"), false, false},
                        {QStringLiteral("Moto C"), true, true}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model->index(row, 0).data().toString(), rows[row].name);
        EXPECT_EQ(model->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked, rows[row].checked) << row;
        EXPECT_EQ(model->flags(model->index(row, 1)).testFlag(Qt::ItemIsEnabled), rows[row].enabled) << row;
        EXPECT_FALSE(model->flags(model->index(row, 0)).testFlag(Qt::ItemIsUserCheckable));
    }

    // Space on the trust cell of a phone that is not trusted grants nothing.
    table->setFocus();
    table->setCurrentIndex(model->index(1, 1));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(savedRecord(path, QStringLiteral("SN-B")).trust_type, 3);

    // Unticking a trusted phone withdraws its trust and its key, in the file.
    table->setCurrentIndex(model->index(0, 1));
    QTest::keyClick(table, Qt::Key_Space);
    // Withdrawing moves the type from 5 to 3 and empties the key, which is the state SN-B had from
    // the start.
    const ZVDeviceTrustRecord withdrawn = savedRecord(path, QStringLiteral("SN-A"));
    EXPECT_EQ(withdrawn.trust_type, 3);
    EXPECT_TRUE(withdrawn.derived_key.isEmpty());
    // The other trusted phone keeps its key, so the change touched one record only.
    EXPECT_EQ(savedRecord(path, QStringLiteral("SN-C")).derived_key, QStringLiteral("key-c"));
    // The cell is now disabled like that of Galaxy B, so the page offers no way to grant the trust
    // again.
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(model->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(PreferencePagesTest, ForgetAsksAndRemovesThePhoneFromTheTrustStoreFile)
{
    // The answer is the index of a button in the alert: 0 is "Forget Device", 1 is "Cancel".
    // Cancelling keeps type 5 and three rows. Forgetting leaves the record in the file with type
    // 6, where it no longer counts as visible, so two rows remain.
    struct Case
    {
        int answer;
        qint64 expectedType;
        int rowsAfter;
    };
    for (const Case c : {Case{1, 5, 3}, Case{0, 6, 2}}) {
        // Hides the fixture's prompter, so the count of alerts starts at zero for each case.
        platform::ScriptedPrompter prompter;
        platform::Prompter::setCurrent(&prompter);
        const QString path = writeTrustStore();
        ZVDeviceTrustStore store(path);
        TestPreferences prefs;
        prefs.setTrustStore(&store);
        showDevices(prefs);
        QTableView *table = prefs.devicesTableView();

        // No row selected: no menu, and Forget does nothing.
        rightClickRow(table, -1);
        EXPECT_FALSE(prefs.rightClickMenu() && prefs.rightClickMenu()->isVisible());
        // Called directly, since without a menu there is no item to choose. No selection must mean
        // no question at all.
        prefs.deleteDeviceRecordAction();
        EXPECT_TRUE(prompter.askedAlerts().isEmpty());

        // The row is selected with the left button first, because Forget works on the selected
        // row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(2, 0)).center());
        rightClickRow(table, 2);
        ASSERT_NE(prefs.rightClickMenu(), nullptr);
        ASSERT_TRUE(testsupport::waitFor([&] { return prefs.rightClickMenu()->isVisible(); }));
        QAction *forget = prefs.rightClickMenu()->actions().first();
        EXPECT_EQ(forget->text(), QStringLiteral("Forget"));
        // The menu is closed before its action is triggered from code, so no popup is open while
        // the alert is asked.
        prefs.rightClickMenu()->hide();

        // The answer must be queued first: trigger() runs the whole action, question included,
        // before it returns.
        prompter.queueAlertAnswer(c.answer);
        forget->trigger();
        ASSERT_EQ(prompter.askedAlerts().size(), 1);
        const platform::AlertRequest asked = prompter.askedAlerts().first();
        EXPECT_EQ(asked.title, QStringLiteral("Forget Moto C?"));
        EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Forget Device"), QStringLiteral("Cancel")}));
        EXPECT_EQ(asked.style, QStringLiteral("warning"));

        // Read with savedRecord(), which needs the record to be there still, even after the phone
        // was forgotten.
        EXPECT_EQ(savedRecord(path, QStringLiteral("SN-C")).trust_type, c.expectedType) << c.answer;
        EXPECT_EQ(table->model()->rowCount(), c.rowsAfter) << c.answer;
        EXPECT_EQ(ZVDeviceTrustStore(path).visibleRecords().size(), c.rowsAfter) << c.answer;
        // The other phones are untouched.
        EXPECT_EQ(savedRecord(path, QStringLiteral("SN-A")).trust_type, 5);
        // This prompter is destroyed at the end of the round, so it may not stay the current one.
        platform::Prompter::setCurrent(nullptr);
    }
}

TEST_F(PreferencePagesTest, TheSharedControllerIsMadeOnceAndListensForPageRefits)
{
    ZVPreferenceController *shared = ZVPreferenceController::sharedPrefsWindowController();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ZVPreferenceController::sharedPrefsWindowController(), shared);
    // Asking through the base class leads to the same object, so code that knows only the base
    // class reaches the application's own pages.
    EXPECT_EQ(VTPrefsWindowController::sharedPrefsWindowController(), shared);
    QWidget cloudPage;
    cloudPage.resize(480, 200);
    // Set after the controller was made and still used, because the pages are fetched when the
    // window is shown and not in the constructor.
    ZVPreferenceController::setCloudPageFactory([&] { return &cloudPage; });
    shared->showWindow();
    shared->displayViewForIdentifierAnimate(QStringLiteral("Orvello Cloud"), false);
    cloudPage.resize(480, 310);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVPreferenceRefreshView"), &cloudPage);
    EXPECT_EQ(shared->contentSubview()->height(), 310);
    // The page is the caller's: take it back before it goes.
    shared->displayViewForIdentifierAnimate(QStringLiteral("General"), false);
    // The shared controller outlives this test, so the stack page must not remain a child of its
    // window.
    cloudPage.setParent(nullptr);
}
