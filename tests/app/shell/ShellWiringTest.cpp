// What start-up hands to the parts that live below the shell: the file
// models' services and the preferences window with the plug-ins' pages.
#include "support/TestSupport.h"

#include "content/ZVViewModelServices.h"
#include "preferences/ZVPreferenceController.h"
#include "shell/AppDelegate.h"

#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <gtest/gtest.h>

TEST(ShellWiringTest, FileModelsGetTheConnectionStateAndTheImageDownloader)
{
    ZVViewModelServices::reset();
    EXPECT_FALSE(ZVViewModelServices::connectionOK());
    {
        AppDelegate delegate;
        delegate.installViewModelServices();
        EXPECT_TRUE(ZVViewModelServices::connectionOK());
        // A refused URL is answered at once by the real downloader, so the call
        // shows that a downloader is installed and that it answers.
        bool answered = false;
        EXPECT_TRUE(ZVViewModelServices::downloadImageWithUUIDCallback(
            QUrl(QStringLiteral("file:///etc/hostname")), QStringLiteral("u1"),
            [&](const QUrl &, const QString &, const QByteArray &data) { answered = data.isEmpty(); }));
        EXPECT_TRUE(testsupport::waitFor([&] { return answered; }));
    }
    // The delegate is gone: nothing may call into it any more.
    EXPECT_FALSE(ZVViewModelServices::connectionOK());
}

TEST(ShellWiringTest, PreferencesActionShowsThePreferencesWindow)
{
    AppDelegate delegate;
    delegate.installPluginPreferencePages();
    delegate.preferenceAction();
    QMainWindow *window = ZVPreferenceController::sharedPrefsWindowController()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return window->isVisible(); }));
}

TEST(ShellWiringTest, PreferencesWindowOpensWithItsTitleBarOnTheScreen)
{
    // Over a main window the preferences are placed well above the middle
    // from a tall starting frame; on a short screen that would put the title
    // bar above the top edge, out of the user's reach.
    QMainWindow mainWindow;
    mainWindow.resize(600, 400);
    mainWindow.show();
    AppDelegate delegate;
    delegate.installPluginPreferencePages();
    delegate.preferenceAction();
    QMainWindow *window = ZVPreferenceController::sharedPrefsWindowController()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->screen(), nullptr);
    const QRect available = window->screen()->availableGeometry();
    // Where the window system has not told the frame yet, a title bar's
    // height above the client area must still be on the screen.
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int frameTop = client.top() > frame.top() ? frame.top() : client.top() - titleBar;
    EXPECT_GE(frameTop, available.top());
    EXPECT_GE(frame.left(), available.left());
    EXPECT_LE(frame.right(), available.right());
    window->close();
}

TEST(ShellWiringTest, ShippedAppFolderTableNamesKnownPhoneApps)
{
    AppDelegate delegate;
    const QVariantMap table = delegate.appIcons();
    // Keys are lower-cased root-relative folders, each also with a trailing "/".
    const QVariantMap wechat = table.value(QStringLiteral("tencent/micromsg")).toMap();
    EXPECT_EQ(wechat.value(QStringLiteral("id")).toString(), QStringLiteral("com.tencent.mm"));
    EXPECT_EQ(table.value(QStringLiteral("tencent/micromsg/")).toMap(), wechat);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        EXPECT_EQ(it.key(), it.key().toLower());
        EXPECT_FALSE(it.value().toMap().value(QStringLiteral("id")).toString().isEmpty()) << it.key().toStdString();
    }
}
