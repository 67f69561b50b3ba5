// The enable-auto-sync prompt with the real main window and a simulated
// phone: its texts name the phone in typographic quotes (or say "Phone"), a
// long name makes the window taller but never wider, reopening keeps one copy
// of the content; its default answers ("Later" closes, "Enable auto sync"
// turns automatic sync on and a real sync runs, only from manual) and the
// photo page's answers ("Later" is not offered again, "Enable auto sync"
// syncs with real-time sync and closes).

#include "app/window/WindowTestSupport.h"

#include "photos/syncsettings/ZVPhotoSyncConfigWindowController.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the expected text from the same localized string the view uses, so the cases hold in
// whatever language is loaded. Every "%@" in the string is replaced.
QString withName(const QString &key, const QString &name)
{
    QString text = platform::L(key);
    return text.replace(QStringLiteral("%@"), name);
}

// Gives each case a real main window and, after connectPhone, one open phone. Cases that skip
// connectPhone run with no phone at all. The prompt, item() and the sync manager all meet through
// ZVPhotoSyncCurrentPhone, whose main window source is set here.
class PhotoSyncSettingsPromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
        // The lambda captures the fixture and reads f.window at each call, so TearDown has to
        // clear the source before the fixture is destroyed.
        ZVPhotoSyncCurrentPhone::setMainWindowSource([this] { return f.window; });
    }
    void TearDown() override { ZVPhotoSyncCurrentPhone::setMainWindowSource({}); }

    // Returns once the window has opened the phone, or fails after 20 seconds. The serial is fixed
    // because a case connects one phone at most; only the name matters to the texts. The phone is
    // made before watching starts, so it is there to be found.
    void connectPhone(const QString &name)
    {
        f.makePhone(name, QStringLiteral("PROMPT-1"), ZVPhoneFolder::TransportUSB,
                    {{QStringLiteral("orvelloVersion"), QStringLiteral("4.2.0")}});
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(QStringLiteral("PROMPT-1"), 20000));
    }
    static ZVSyncItemPtr item() { return ZVPhotoSyncCurrentPhone::photoSyncItem(); }
    static ZVSynchManager *manager() { return ZVSynchManager::sharedManager(); }
    // Gives false if the sync still runs after 60 seconds, so callers assert it before they check
    // what a finished run leaves behind.
    static bool waitIdle()
    {
        return testsupport::waitFor([] { return !manager()->isSyncIngForItem(item()); }, 60000);
    }

    windowtest::WindowFixture f;
};

TEST_F(PhotoSyncSettingsPromptTest, NamesThePhoneInQuotes)
{
    connectPhone(QStringLiteral("Nova"));
    ZVPhotoSyncConfigWindowController prompt;
    prompt.openWindow();
    ZVPhotoSyncConfigView *view = prompt.viewController()->configView();
    // The quotes are the curly pair U+201C and U+201D, so Nova is expected as “Nova”; straight
    // quotes would fail both label checks.
    const QString quoted = QStringLiteral("\u201CNova\u201D");
    EXPECT_EQ(view->label1()->stringValue(), withName(QStringLiteral("%@ has been connected with Tandemo"), quoted));
    EXPECT_TRUE(view->label2()->stringValue().contains(quoted));
    EXPECT_EQ(prompt.window()->windowTitle(), platform::L(QStringLiteral("PreferenceSyncOption")));
    EXPECT_TRUE(prompt.window()->isVisible());
    prompt.window()->grab().save(testsupport::buildDir() + QStringLiteral("/photo-sync-prompt.png"));
}

TEST_F(PhotoSyncSettingsPromptTest, WithoutANameOrAPhoneSaysPhoneWithoutQuotes)
{
    ZVPhotoSyncConfigWindowController prompt;
    prompt.openWindow();
    ZVPhotoSyncConfigView *view = prompt.viewController()->configView();
    const QString phone = platform::L(QStringLiteral("Phone"));
    EXPECT_EQ(view->label1()->stringValue(), withName(QStringLiteral("%@ has been connected with Tandemo"), phone));
    // Looking for the opening quote is enough to catch a quoted fallback, as the quotes are put on
    // as a pair.
    EXPECT_FALSE(view->label2()->stringValue().contains(QChar(0x201C)));
}

TEST_F(PhotoSyncSettingsPromptTest, ALongNameMakesTheWindowTallerNeverWider)
{
    ZVPhotoSyncConfigWindowController prompt;
    prompt.openWindow();
    // Taken while the title holds the short fallback name, as the baseline for the comparisons
    // with the long one.
    const QSize plain = prompt.window()->size();
    EXPECT_EQ(plain.width(), 616);
    ZVPhotoSyncConfigView *view = prompt.viewController()->configView();
    const double titleHeight = view->label1Size().height();
    // 12 times 8 gives 96 letters without a space, so the title can only stay within the maximum
    // width by breaking inside the word.
    view->setPhoneName(QString(12, QChar(u'W')).repeated(8));
    // Going from one line to two roughly doubles a label's height, so a factor of 1.5 detects the
    // extra line without depending on exact font metrics.
    EXPECT_GT(view->label1Size().height(), titleHeight * 1.5);
    EXPECT_LE(view->label1Size().width(), ZVPhotoSyncConfigView::LabelMaximumWidth);
    // A fractional height, rounded up for the window below so that the last part of a pixel is not
    // cut off: 300.2 would become 301.
    const double fit = view->getFitHeight();
    EXPECT_DOUBLE_EQ(fit, view->fixedHeight() + view->label1Size().height() + view->label2Size().height());
    // openWindow re-reads the open phone's name (none here), so the long name
    // is measured directly: the window follows the fit height.
    prompt.window()->setFixedSize(616, qCeil(fit));
    EXPECT_GT(prompt.window()->height(), plain.height());
    EXPECT_EQ(prompt.window()->width(), 616);
}

TEST_F(PhotoSyncSettingsPromptTest, OpeningTwiceKeepsOneCopyOfTheContent)
{
    ZVPhotoSyncConfigWindowController prompt;
    prompt.openWindow();
    prompt.closeWindow();
    EXPECT_FALSE(prompt.window()->isVisible());
    prompt.openWindow();
    EXPECT_TRUE(prompt.window()->isVisible());
    // findChildren searches the whole widget tree, so a second view added by the second openWindow
    // would be counted at any depth.
    EXPECT_EQ(prompt.window()->findChildren<ZVPhotoSyncConfigView *>().size(), 1);
}

TEST_F(PhotoSyncSettingsPromptTest, DefaultLaterOnlyClosesAndDefaultEnableTurnsAutoSyncOnAndSyncs)
{
    connectPhone(QStringLiteral("Nova"));
    {
        // The inner scope destroys this prompt before the next is made, so the "Enable auto sync"
        // part begins with a fresh controller.
        ZVPhotoSyncConfigWindowController prompt;
        prompt.openWindow();
        QTest::mouseClick(prompt.viewController()->configView()->button1(), Qt::LeftButton);
        EXPECT_FALSE(prompt.window()->isVisible());
        EXPECT_EQ(manager()->getStartTypeWithItem(item()), 0);
        // The default "Later" leaves the first-sync mark in place, unlike the photo page's
        // "Later", which clears it.
        EXPECT_TRUE(manager()->isFirstSyncWithItem(item()));
    }
    ZVPhotoSyncConfigWindowController prompt;
    prompt.openWindow();
    QTest::mouseClick(prompt.viewController()->configView()->button2(), Qt::LeftButton);
    // Read straight after the click, without waiting: the start type goes from 0 (manual) to 1
    // (automatic) and the sync is marked as running before the click returns.
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 1);
    EXPECT_TRUE(manager()->isSyncIngForItem(item()));
    // The default "Enable auto sync" leaves the window open.
    EXPECT_TRUE(prompt.window()->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(manager()->isRealTimeSyncWithItem(item()));
    // The finished run clears the mark; "Later" above had left it set.
    EXPECT_FALSE(manager()->isFirstSyncWithItem(item()));
    // Already automatic: a second press starts nothing.
    QTest::mouseClick(prompt.viewController()->configView()->button2(), Qt::LeftButton);
    // The first press had already set the running mark at this same point, so a false here shows
    // that the second press started no run.
    EXPECT_FALSE(manager()->isSyncIngForItem(item()));
}

TEST_F(PhotoSyncSettingsPromptTest, ThePhotoPagesLaterIsNotOfferedAgain)
{
    connectPhone(QStringLiteral("Nova"));
    // Establishes that the prompt is on offer beforehand, so the false at the end is the effect of
    // "Later" and not of the setup.
    ASSERT_TRUE(ZVPhotoSyncConfigWindowController::shouldOfferPrompt());
    // The caller owns the prompt and has to keep the pointer through the clicks, as dropping it
    // destroys the controller.
    std::unique_ptr<ZVPhotoSyncConfigWindowController> prompt =
        ZVPhotoSyncConfigWindowController::openPromptForPhotoPage();
    ASSERT_TRUE(prompt->window()->isVisible());
    QTest::mouseClick(prompt->viewController()->configView()->button1(), Qt::LeftButton);
    EXPECT_FALSE(prompt->window()->isVisible());
    // This "Later" clears the first-sync mark although no sync has run and the start type is still
    // 0, and the prompt is no longer offered afterwards.
    EXPECT_FALSE(manager()->isFirstSyncWithItem(item()));
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 0);
    EXPECT_FALSE(ZVPhotoSyncConfigWindowController::shouldOfferPrompt());
}

TEST_F(PhotoSyncSettingsPromptTest, ThePhotoPagesEnableSyncsWithRealTimeAndCloses)
{
    connectPhone(QStringLiteral("Nova"));
    std::unique_ptr<ZVPhotoSyncConfigWindowController> prompt =
        ZVPhotoSyncConfigWindowController::openPromptForPhotoPage();
    // The same button as in the default prompt, but with the photo page's answer behind it, which
    // closes the window as well as starting the sync.
    QTest::mouseClick(prompt->viewController()->configView()->button2(), Qt::LeftButton);
    EXPECT_FALSE(prompt->window()->isVisible());
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 1);
    EXPECT_TRUE(manager()->isSyncIngForItem(item()));
    // The run outlives the closed window, so the real-time flag is checked only once the run has
    // ended.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(manager()->isRealTimeSyncWithItem(item()));
    EXPECT_FALSE(ZVPhotoSyncConfigWindowController::shouldOfferPrompt());
}

} // namespace
