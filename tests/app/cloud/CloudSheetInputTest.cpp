// A question asked on the preferences keeps the input until it is answered:
// with the application's main window open behind the preferences, the sign
// out question takes Return as its default OK, and while it is open neither
// the preferences nor the main window take a click (so the main window never
// comes up over the question); once answered, both take clicks again. The
// preferences stay above the main window while they are open.
#include "CloudPaneTestSupport.h"

#include "cloud/ZVCloudAccountManager.h"
#include "preferences/ZVPreferenceController.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudPane;
using testsupport::waitFor;

class CloudSheetInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainWindow.resize(900, 560);
        button = new QPushButton(QStringLiteral("Photos"), &mainWindow);
        button->setGeometry(20, 20, 120, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++mainWindowClicks; });
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        ASSERT_TRUE(pane.harness().started()) << qPrintable(pane.harness().error());
        ASSERT_TRUE(pane.loginAsDemo());
        pane.controller();
        ASSERT_NE(pane.preferences(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(prefsWindow()));
    }

    QMainWindow *prefsWindow() { return pane.preferences()->window(); }

    // Asks the sign-out question as the user does, and waits until it shows.
    QDialog *askSignOut()
    {
        pane.controller().cloudConfigView()->exitLoginBtn()->click();
        QDialog *sheet = pane.controller().logoutVC()->logoutWindow();
        EXPECT_TRUE(waitFor([&] { return sheet->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return sheet;
    }

    // A click delivered as the window system delivers it, to a point of a window.
    static void clickThroughTheWindowSystem(QWidget *target)
    {
        QWindow *window = target->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint point = target->mapTo(target->window(), target->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    }

    QMainWindow mainWindow;
    QPushButton *button = nullptr;
    int mainWindowClicks = 0;
    CloudPane pane{CloudPane::Host::PreferencesWindow};
};

} // namespace

TEST_F(CloudSheetInputTest, ReturnGivesTheSignOutQuestionsDefaultOk)
{
    QDialog *sheet = askSignOut();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet->windowHandle() && sheet->windowHandle()->isActive(); }));
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
}

TEST_F(CloudSheetInputTest, WhileTheQuestionIsOpenNeitherWindowTakesAClick)
{
    ASSERT_NE(prefsWindow()->windowHandle(), nullptr);
    EXPECT_EQ(prefsWindow()->windowHandle()->transientParent(), mainWindow.windowHandle())
        << "the preferences stay above the main window";

    QDialog *sheet = askSignOut();
    ASSERT_NE(sheet, nullptr);
    clickThroughTheWindowSystem(button);
    EXPECT_EQ(mainWindowClicks, 0) << "a click on the main window fell through the question";
    QWidget *exit = pane.controller().cloudConfigView()->exitLoginBtn();
    clickThroughTheWindowSystem(exit);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());

    pane.controller().logoutVC()->view()->cancelBtn()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
    clickThroughTheWindowSystem(button);
    EXPECT_EQ(mainWindowClicks, 1);
}

TEST_F(CloudSheetInputTest, FocusGivenToABlockedWindowGoesBackToTheQuestionSoReturnStillAnswersIt)
{
    QDialog *sheet = askSignOut();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == sheet->windowHandle(); }));
    for (QWidget *blocked : {static_cast<QWidget *>(&mainWindow), static_cast<QWidget *>(prefsWindow())}) {
        // As a window system focuses a window the user clicked.
        blocked->activateWindow();
        EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == sheet->windowHandle(); }))
            << qPrintable(blocked->windowTitle());
    }
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
}
