// What start-up hands to the parts that live below the shell: the file
// models' services and the preferences window with the plug-ins' pages.
#include "support/TestSupport.h"

#include "content/ZVViewModelServices.h"
#include "shell/AppDelegate.h"
#include "shell/ZVPreferenceController.h"

#include <QMainWindow>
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
