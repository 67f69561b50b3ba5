/*
 * Tests the general preference window: building its toolbar, switching and fitting pages,
 * cross-fading, logging page changes, choosing its place on screen and answering close and quit
 * keys. Small controllers own a few plain widgets and add them in setupToolbar(), which the base
 * class calls whenever the window is shown. A page is then chosen by a toolbar click or by
 * identifier, and the tests read the current view, the geometry and the event list. That list is
 * written in the background, so it is read only after waiting for the writes. Tests that compare
 * results right after a click switch the cross-fade off first.
 */
#include "preferences/VTPrefsWindowController.h"

#include "UsageStatistics/FRLog.h"
#include "platform/PropertyList.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Three pages of different sizes, built anew at every showing like the
// application's own pages.
class ThreePagePrefs : public VTPrefsWindowController
{
public:
    ThreePagePrefs()
    {
        // Widths and heights all differ, so a window fitted to the wrong page is noticed.
        const QSize sizes[] = {{480, 300}, {520, 180}, {400, 420}};
        for (const QSize &size : sizes) {
            auto page = std::make_unique<QWidget>();
            page->resize(size);
            pages.push_back(std::move(page));
        }
    }
    // Runs again at each showing and adds the same widgets, so the base class must drop the
    // earlier items first. It gets plain pointers; the widgets stay owned by this class.
    void setupToolbar() override
    {
        ++setupCount;
        addViewLabel(pages[0].get(), QStringLiteral("General"));
        addViewLabel(pages[1].get(), QStringLiteral("Devices"));
        addViewLabelImage(pages[2].get(), QStringLiteral("Sync"), QIcon());
    }
    void didViewChanged(QWidget *view) override { changedViews.append(view); }

    // Destroyed before the base class part that holds the window. A deleted widget leaves its
    // parent, so the window does not delete it a second time.
    std::vector<std::unique_ptr<QWidget>> pages;
    int setupCount = 0;
    QList<QWidget *> changedViews;
};

class PrefsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A local address that is never contacted: events only wait in the list.
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));
        // Tests of one program may share a process: start with no events.
        FRLog::sharedReporter()->waitForEventListWrites();
        // The order matters: a write still under way would create the file again after it was
        // removed.
        QFile::remove(FRLog::sharedReporter()->eventsFilePath());
    }

    // The "func" values of the logged "A400008" events, oldest first.
    static QList<qint64> pageEvents()
    {
        QList<qint64> result;
        // Without this wait an event just logged might not be in the file yet.
        FRLog::sharedReporter()->waitForEventListWrites();
        // A file that is missing or cannot be read gives an empty list, the normal state before
        // the first event.
        const QVariantList list =
            platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
        for (const QVariant &entry : list) {
            const QVariantMap record = entry.toMap();
            // Other events share the file, so only those of a page change are picked out.
            if (record.value(QStringLiteral("event_id")).toString() == QStringLiteral("A400008"))
                result.append(
                    record.value(QStringLiteral("event_data")).toMap().value(QStringLiteral("func")).toLongLong());
        }
        return result;
    }

    // A toolbar item is an action and cannot be clicked itself; this finds the button the toolbar
    // made for it. The result is null if there is none.
    static QToolButton *buttonFor(ThreePagePrefs &prefs, const QString &identifier)
    {
        return qobject_cast<QToolButton *>(
            prefs.toolbar()->widgetForAction(prefs.toolbarItemForIdentifier(identifier)));
    }
};

} // namespace

TEST_F(PrefsWindowTest, ToolbarClicksSwitchPagesResizeFromTheTopLeftAndLogTheirPlace)
{
    ThreePagePrefs prefs;
    // Without a fade the switch is finished when the click returns, so the checks need no waiting.
    prefs.setCrossFade(false);
    prefs.showWindow();
    prefs.displayViewForDefaultIdentifierAnimate(true);
    QMainWindow *window = prefs.window();
    ASSERT_TRUE(testsupport::waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(prefs.currentView(), prefs.pages[0].get());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));

    struct Step
    {
        QString identifier;
        int page;
    };
    // The order makes the window both grow and shrink in each direction: the heights go 300, 420,
    // 180, 300 and the widths 480, 400, 520, 480.
    const Step steps[] = {{QStringLiteral("Sync"), 2}, {QStringLiteral("Devices"), 1}, {QStringLiteral("General"), 0}};
    for (const Step &step : steps) {
        // Taken anew before each click, so a small drift in one step is not hidden by another.
        const QPoint topLeft = window->geometry().topLeft();
        QToolButton *button = buttonFor(prefs, step.identifier);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *page = prefs.pages[size_t(step.page)].get();
        EXPECT_EQ(prefs.currentView(), page) << step.identifier.toStdString();
        EXPECT_EQ(prefs.selectedIdentifier(), step.identifier);
        EXPECT_EQ(window->geometry().topLeft(), topLeft) << step.identifier.toStdString();
        EXPECT_EQ(window->width(), page->width());
        // The content area is compared and not the window, whose height includes the toolbar.
        EXPECT_EQ(prefs.contentSubview()->height(), page->height()) << step.identifier.toStdString();
        EXPECT_EQ(page->geometry().topLeft(), QPoint(0, 0));
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(window->windowTitle(), step.identifier);
        // Only the shown page is in the window.
        for (const auto &other : prefs.pages) {
            if (other.get() != page) {
                EXPECT_FALSE(other->isVisible());
            }
        }
    }
    // The value is the page's place in the toolbar, counted from one. The first showing logs
    // General as 1, then the clicks log Sync as 3, Devices as 2 and General as 1.
    EXPECT_EQ(pageEvents(), (QList<qint64>{1, 3, 2, 1}));
    // didViewChanged() is called for the first page too, so three clicks give four calls.
    EXPECT_EQ(prefs.changedViews.size(), 4);
}

TEST_F(PrefsWindowTest, ShowingAgainRebuildsThePagesWithoutDuplicates)
{
    ThreePagePrefs prefs;
    prefs.setCrossFade(false);
    for (int i = 0; i < 3; ++i) {
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
    }
    // The toolbar is set up at each of the three showings, so without clearing it would hold nine
    // items.
    EXPECT_EQ(prefs.setupCount, 3);
    EXPECT_EQ(prefs.toolbarIdentifiers(),
              (QStringList{QStringLiteral("General"), QStringLiteral("Devices"), QStringLiteral("Sync")}));
    ASSERT_NE(prefs.toolbar(), nullptr);
    EXPECT_EQ(prefs.toolbar()->actions().size(), 3);
    EXPECT_EQ(prefs.window()->findChildren<QToolBar *>().size(), 1);
    // The pages stay the caller's.
    EXPECT_EQ(prefs.currentView(), prefs.pages[0].get());
}

TEST_F(PrefsWindowTest, ThePageShownAgainWithoutForcingChangesNothing)
{
    ThreePagePrefs prefs;
    prefs.setCrossFade(false);
    prefs.showWindow();
    prefs.displayViewForIdentifierAnimate(QStringLiteral("Devices"), false);
    const QRect frame = prefs.window()->geometry();
    const qsizetype events = pageEvents().size();
    // The page is made 80 pixels taller while shown, so that any refit would change the frame.
    prefs.pages[1]->resize(520, 260);
    // Asking for the page already shown returns without work, even with animation requested: no
    // new size and no event.
    prefs.displayViewForIdentifierAnimate(QStringLiteral("Devices"), true);
    EXPECT_EQ(prefs.window()->geometry(), frame);
    EXPECT_EQ(pageEvents().size(), events);
    // Forced, it reloads and fits the page's new size.
    prefs.displayViewForIdentifier(QStringLiteral("Devices"));
    EXPECT_EQ(prefs.contentSubview()->height(), 260);
    EXPECT_EQ(prefs.window()->geometry().topLeft(), frame.topLeft());
    EXPECT_EQ(pageEvents().size(), events + 1);
}

TEST_F(PrefsWindowTest, RefreshFitsAPageThatChangedItsHeight)
{
    ThreePagePrefs prefs;
    prefs.setCrossFade(false);
    prefs.showWindow();
    prefs.displayViewForIdentifierAnimate(QStringLiteral("Sync"), false);
    const QPoint topLeft = prefs.window()->geometry().topLeft();
    const qsizetype events = pageEvents().size();
    prefs.pages[2]->resize(400, 150);
    // Refreshing fits the window from 420 down to 150 without loading the page, so no page change
    // is logged.
    prefs.refreshFrameForView(prefs.pages[2].get());
    EXPECT_EQ(prefs.contentSubview()->height(), 150);
    EXPECT_EQ(prefs.window()->geometry().topLeft(), topLeft);
    EXPECT_EQ(pageEvents().size(), events);
}

TEST_F(PrefsWindowTest, CrossFadeEndsWithOnlyTheNewPageAndTheFittedWindow)
{
    ThreePagePrefs prefs;
    // The cross-fade is on unless it is switched off, as the other tests do.
    ASSERT_TRUE(prefs.crossFade());
    prefs.showWindow();
    prefs.displayViewForDefaultIdentifierAnimate(true);
    const QPoint topLeft = prefs.window()->geometry().topLeft();
    QTest::mouseClick(buttonFor(prefs, QStringLiteral("Sync")), Qt::LeftButton);
    // The fade has started by the time the click returns. The final state is checked only once it
    // has ended, since both pages take part in it.
    EXPECT_TRUE(prefs.isAnimating());
    ASSERT_TRUE(testsupport::waitFor([&] { return !prefs.isAnimating(); }));
    EXPECT_EQ(prefs.currentView(), prefs.pages[2].get());
    EXPECT_FALSE(prefs.pages[0]->isVisible());
    // The old page must leave the content area and not just be hidden, or it would pile up under
    // later pages.
    EXPECT_EQ(prefs.pages[0]->parentWidget() == prefs.contentSubview(), false);
    EXPECT_EQ(prefs.window()->geometry().topLeft(), topLeft);
    EXPECT_EQ(prefs.contentSubview()->height(), 420);
    // The fade logs the change once, like a plain switch: 1 for General, then 3 for Sync.
    EXPECT_EQ(pageEvents(), (QList<qint64>{1, 3}));
}

TEST_F(PrefsWindowTest, ShiftSlowsTheCrossFadeOnlyWhenAskedTo)
{
    struct Case
    {
        bool shiftSlows;
        Qt::KeyboardModifiers modifiers;
        int duration;
    };
    // The normal fade takes 250 milliseconds. Shift makes it five times as long, 1250, but only
    // with the option on; either condition alone changes nothing.
    const Case cases[] = {
        {false, Qt::ShiftModifier, 250}, {true, Qt::NoModifier, 250}, {true, Qt::ShiftModifier, 1250}};
    for (const Case &c : cases) {
        ThreePagePrefs prefs;
        prefs.setShiftSlowsAnimation(c.shiftSlows);
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
        QTest::mouseClick(buttonFor(prefs, QStringLiteral("Devices")), Qt::LeftButton, c.modifiers);
        // Read while the fade still runs, and asserted because the next line uses it.
        ASSERT_NE(prefs.viewAnimation(), nullptr);
        EXPECT_EQ(prefs.viewAnimation()->totalDuration(), c.duration) << c.shiftSlows << int(c.modifiers);
        // Lets the fade end before the controller goes out of scope.
        ASSERT_TRUE(testsupport::waitFor([&] { return !prefs.isAnimating(); }));
        EXPECT_EQ(prefs.currentView(), prefs.pages[1].get());
    }
}

// Where the preferences open: over the main window (centred on it), or in
// the middle of the screen without one, and wholly on screen either way, even
// when the main window sits at the screen's edge.
struct PlacementCase
{
    const char *name;
    bool withMainWindow;
    QRect mainWindow; // in the screen's available area, from its top-left
};

class PrefsWindowPlacementTest : public PrefsWindowTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(PrefsWindowPlacementTest, OpensOverTheMainWindowAndOnScreen)
{
    const PlacementCase &c = GetParam();
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect visible = screen->availableGeometry();
    QMainWindow mainWindow;
    if (c.withMainWindow) {
        // The case's position counts from the available area, so a panel at the top or left of the
        // screen does not change its meaning.
        mainWindow.setGeometry(c.mainWindow.translated(visible.topLeft()));
        mainWindow.show();
        // The main window must really be on screen before the preferences look for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }
    ThreePagePrefs prefs;
    prefs.setCrossFade(false);
    prefs.showWindow();
    prefs.displayViewForDefaultIdentifierAnimate(false);
    const QRect frame = prefs.window()->geometry();
    // The width is the page's own. The height is 300 plus whatever the frame has beyond the
    // content area: a frame of 360 with 300 of content leaves 60 for the toolbar. The check thus
    // holds for any toolbar height.
    EXPECT_EQ(frame.size(), QSize(480, 300 + frame.height() - prefs.contentSubview()->height()));
    EXPECT_TRUE(visible.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
    const QRect over = c.withMainWindow ? mainWindow.geometry() : visible;
    // A frame-sized rectangle at the origin is moved until its centre meets the target's. With a
    // 480 by 360 frame and the main window at (10, 40), 560 by 520, the centres are (289, 299) and
    // (239, 179), so the corner lands at (50, 120).
    const QRect centred =
        QRect(QPoint(0, 0), frame.size()).translated(over.center() - QRect(QPoint(0, 0), frame.size()).center());
    // The exact place is known only when the centred frame fits. Otherwise the window must be
    // pushed back on screen, which the containment check above covers.
    if (visible.contains(centred)) {
        EXPECT_EQ(frame.topLeft(), centred.topLeft());
    }
    if (c.withMainWindow) {
        ASSERT_NE(prefs.window()->windowHandle(), nullptr);
        // The preferences belong to the main window, so the window system keeps them in front of
        // it.
        EXPECT_EQ(prefs.window()->windowHandle()->transientParent(), mainWindow.windowHandle());
    }
}

// The last case needs the push: a 480 wide frame centred on a 300 wide window at the left edge
// would start at -90.
INSTANTIATE_TEST_SUITE_P(Windows, PrefsWindowPlacementTest,
                         ::testing::Values(PlacementCase{"NoMainWindow", false, {}},
                                           PlacementCase{"MainWindowLeftOfCentre", true, QRect(10, 40, 560, 520)},
                                           PlacementCase{"MainWindowAtTheBottomRightEdge", true,
                                                         QRect(500, 380, 600, 400)},
                                           PlacementCase{"MainWindowAtTheTopLeft", true, QRect(0, 0, 300, 200)}),
                         testsupport::CaseName());

// A page narrower than the toolbar with every page's item (the notes page of
// a plug-in, say) widens the window instead of hiding items behind the
// toolbar's overflow button, shown directly or after a cross-fade.
class ManyPagePrefs : public VTPrefsWindowController
{
public:
    ManyPagePrefs()
    {
        for (int i = 0; i < 6; ++i) {
            auto page = std::make_unique<QWidget>();
            // Only the last page is narrow. The others, at 420, give the window its width before
            // the switch.
            page->resize(i == 5 ? 160 : 420, 200);
            pages.push_back(std::move(page));
        }
    }
    void setupToolbar() override
    {
        // One label for each page, matched by index, so the array must be as long as the
        // constructor's loop.
        const char *labels[] = {"General", "Devices", "Orvello Cloud", "Photo Sync", "Backup Settings", "Quipnotes"};
        for (size_t i = 0; i < pages.size(); ++i)
            addViewLabelImage(pages[i].get(), QString::fromLatin1(labels[i]), QIcon());
    }
    std::vector<std::unique_ptr<QWidget>> pages;
};

TEST_F(PrefsWindowTest, ANarrowPageKeepsEveryToolbarItemVisible)
{
    // The fade fits the window on a separate path from the direct switch, so both are tried.
    for (const bool crossFade : {false, true}) {
        ManyPagePrefs prefs;
        prefs.setCrossFade(crossFade);
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs.window()));
        QToolButton *quipnotes = qobject_cast<QToolButton *>(
            prefs.toolbar()->widgetForAction(prefs.toolbarItemForIdentifier(QStringLiteral("Quipnotes"))));
        ASSERT_NE(quipnotes, nullptr);
        // An item already hidden behind the overflow button could not be clicked, so the wide page
        // has to show them all too.
        ASSERT_TRUE(quipnotes->isVisible());
        QTest::mouseClick(quipnotes, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([&] { return !prefs.isAnimating(); }));
        ASSERT_EQ(prefs.currentView(), prefs.pages[5].get());
        QWidget *window = prefs.window();
        // The toolbar's size hint is the width it needs for all its items, and the window may not
        // go below it.
        EXPECT_GE(window->width(), prefs.toolbar()->sizeHint().width()) << crossFade;
        for (const QString &identifier : prefs.toolbarIdentifiers()) {
            QWidget *item = prefs.toolbar()->widgetForAction(prefs.toolbarItemForIdentifier(identifier));
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isVisible()) << qPrintable(identifier) << " crossFade " << crossFade;
        }
        // The name is the one Qt gives to the toolbar's own overflow button.
        for (QToolButton *button :
             prefs.toolbar()->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(button->isVisible()) << "overflow button shown, crossFade " << crossFade;
        // The narrow page sits in the middle, at the top.
        const QRect page = prefs.pages[5]->geometry();
        EXPECT_EQ(page.top(), 0);
        // One pixel is allowed because centres are whole numbers: a 160 wide page placed at 240 in
        // a 641 wide area has its centre at 319, the area at 320.
        EXPECT_LE(std::abs(page.center().x() - prefs.contentSubview()->rect().center().x()), 1);
    }
}

namespace {

// The window shown on its first page and made the active window.
QMainWindow *showActive(ThreePagePrefs &prefs)
{
    prefs.setCrossFade(false);
    prefs.showWindow();
    prefs.displayViewForDefaultIdentifierAnimate(false);
    QMainWindow *window = prefs.window();
    QApplication::setActiveWindow(window);
    // Shortcuts work only in the active window. If the window does not become active in time the
    // result is null, and the callers stop there.
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

struct CloseKeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

class PrefsWindowCloseKeyTest : public PrefsWindowTest, public ::testing::WithParamInterface<CloseKeyCase>
{
};

TEST_P(PrefsWindowCloseKeyTest, TheKeyClosesTheActiveWindow)
{
    ThreePagePrefs prefs;
    QMainWindow *window = showActive(prefs);
    ASSERT_TRUE(window);
    // Sent to the window and not to a page, so the key must work wherever the focus is.
    QTest::keyClick(window, Qt::Key(GetParam().key), GetParam().modifiers);
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, PrefsWindowCloseKeyTest,
                         ::testing::Values(CloseKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           CloseKeyCase{"ControlW", Qt::Key_W, Qt::ControlModifier}),
                         testsupport::CaseName());

TEST_F(PrefsWindowTest, TheQuitKeyQuitsThroughTheApplicationsQuitItem)
{
    // The main window with its Quit item, as the application's menu has it.
    QMainWindow mainWindow;
    int quits = 0;
    auto *quit = new QAction(&mainWindow);
    // The standard quit key is Ctrl+Q here, the one pressed below.
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, [&] { ++quits; });
    mainWindow.addAction(quit);
    mainWindow.show();

    ThreePagePrefs prefs;
    QMainWindow *window = showActive(prefs);
    ASSERT_TRUE(window);
    // The key goes to the preference window, while the item belongs to the main window. A count of
    // exactly one shows that it was passed on and did not fire twice.
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

} // namespace
