// The preview controller as its host and user see it, with real images in
// real widgets: the zoom slider and label follow the fitted picture and the
// zoom steps; the spinner shows only for loads longer than 0.3 s; Escape and
// the back button close once; a GIF cannot be rotated; the context menu's
// items follow the source, the phone and the loading state; the information
// button opens the panel once.

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVTextField.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoInfoPopverContentView.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "photos/preview/ZVZoomSlider.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVImageFile.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts the calls from the controller and ignores which controller made them. Two previews in one
// test therefore add up: in the Escape test closed goes to 1 for the first preview and to 2 for
// the second.
class Host : public ZVPhotoPreviewControllerDelegate
{
public:
    int closed = 0;
    int previous = 0;
    int next = 0;
    void photoPreviewControllerClosed(ZVPhotoPreviewController *) override { ++closed; }
    void photoPreviewControllerPreviousAction(ZVPhotoPreviewController *) override { ++previous; }
    void photoPreviewControllerNextAction(ZVPhotoPreviewController *) override { ++next; }
};

class PhotoPreviewControllerTest : public ::testing::Test
{
protected:
    // The window has to be on screen, because a Qt child widget reports isVisible only while all
    // its ancestors are shown. The fixed size also gives the fit and the popover position a known
    // frame.
    void SetUp() override
    {
        window.resize(1000, 700);
        window.show();
    }
    // The default argument is evaluated at each call, so each preview gets a local config of its
    // own. A test for the phone's page passes a phone config instead.
    std::unique_ptr<ZVPhotoPreviewController>
    makePreview(std::shared_ptr<ZVPhotoPreviewConfig> config = std::make_shared<ZVPhotoPreviewLocalConfig>())
    {
        auto preview = std::make_unique<ZVPhotoPreviewController>(std::move(config));
        preview->setDelegate(&host);
        return preview;
    }
    // A real image file of the size and format, shown in the preview.
    QString imageFile(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = dir.filePath(name);
        // EXPECT, not ASSERT, because a fatal assertion can only stand in a function that returns
        // void. The format is named outright, so the file is a JPEG whatever its name ends in.
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    // Builds the item the way the preview reads it: the local path is the real file, while the uni
    // path is made up and shares only the file name. For a.jpg it becomes
    // /ROOT__DIR/DCIM/Camera/a.jpg.
    ZVViewModelPtr itemFor(const QString &path)
    {
        auto file = std::make_shared<ZVImageFile>(path);
        file->setLocalAbsPath(path);
        file->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/") + QFileInfo(path).fileName());
        auto item = ZVViewModel::create();
        item->setZvfile(file);
        return item;
    }
    // Shows the preview in the window from an empty rectangle, then hands it the file's URL
    // directly. The tests can check the zoom and the buttons right afterwards without waiting for
    // a load. Each call makes a new item, so a test that needs the item itself has to do both
    // steps on its own.
    void showAndReveal(ZVPhotoPreviewController &preview, const QString &path)
    {
        preview.showInSuperviewFromRectWithViewModel(&window, {}, itemFor(path));
        preview.revealImage(QUrl::fromLocalFile(path));
    }
    // Keeps the order of the menu and includes items that are visible but disabled. Comparing the
    // whole list therefore checks that nothing is missing, added or moved.
    static QStringList visibleTitles(QMenu *menu)
    {
        QStringList titles;
        for (QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                titles << action->text();
        return titles;
    }

    testsupport::TempDir dir;
    // The previews are locals of the test bodies, so they are destroyed before the fixture's
    // members. The window they were shown in and the host they call are still alive at that point.
    QWidget window;
    Host host;
};

} // namespace

TEST_F(PhotoPreviewControllerTest, RevealingABigPhotoSetsTheSliderFromTheFitUpToTwiceTheSize)
{
    auto preview = makePreview();
    showAndReveal(*preview, imageFile(QStringLiteral("big.jpg"), QSize(4000, 3000)));
    ZVZoomSlider *slider = preview->zoomSlider();
    const double fit = preview->imageView()->zoomFactor();
    ASSERT_GT(fit, 0.0);
    // The photo is four times as wide as the window, so it can only fit when scaled down. The
    // check is fatal because the range, the knob and the label below are all compared with this
    // factor.
    ASSERT_LT(fit, 1.0);
    EXPECT_DOUBLE_EQ(slider->minValue(), fit);
    EXPECT_DOUBLE_EQ(slider->maxValue(), 2.0);
    EXPECT_DOUBLE_EQ(slider->currentValue(), fit);
    // The label drops the fraction, and the factor passes through float first. The test has to
    // repeat both steps: a factor of 0.29 gives 29 in float but 28 in double.
    EXPECT_EQ(preview->zoomLabel()->stringValue(), QStringLiteral("%1%").arg(int(float(fit) * 100)));
    EXPECT_FALSE(preview->isShowingBrokenImage());
    EXPECT_TRUE(preview->imageView()->isVisible());
}

TEST_F(PhotoPreviewControllerTest, TheZoomButtonsStepBetweenFitOneAndAHalfAndTwo)
{
    auto preview = makePreview();
    showAndReveal(*preview, imageFile(QStringLiteral("big.jpg"), QSize(4000, 3000)));
    ZVZoomSlider *slider = preview->zoomSlider();
    ZVPhotoImageView1 *image = preview->imageView();
    const double fit = image->zoomFactor();
    // Half of the slider's range, which is not the picture's factor at that step. With a fit of
    // 0.2 the knob would stand at 1.1 while the picture is at 1.5.
    const double middle = fit + (2.0 - fit) / 2;

    struct Step
    {
        bool in;
        double factor;
        double knob;
    };
    // The repeated rows test the ends: a third step in stays at 2.0, and a third step out stays at
    // the fit. The table runs in order on one preview, so each row starts from the result of the
    // row before.
    const Step steps[] = {{true, 1.5, middle},  {true, 2.0, 2.0},  {true, 2.0, 2.0},
                          {false, 1.5, middle}, {false, fit, fit}, {false, fit, fit}};
    for (const Step &step : steps) {
        if (step.in)
            preview->zoomInAction(slider);
        else
            preview->zoomOutAction(slider);
        EXPECT_NEAR(image->zoomFactor(), step.factor, 1e-9) << (step.in ? "in" : "out");
        EXPECT_NEAR(slider->currentValue(), step.knob, 1e-9);
    }
    // Asked apart from the factor, since a picture can have the fitted factor as a number without
    // being in the fitted state.
    EXPECT_TRUE(image->isFit());
    EXPECT_EQ(preview->zoomLabel()->stringValue(), QStringLiteral("%1%").arg(int(float(fit) * 100)));

    // The knob dragged back to its minimum fits the picture again.
    slider->setCurrentValue(1.2);
    // The slider makes this call on its delegate when the knob is dragged, so the test sets the
    // value and then calls it. Here the picture takes the knob's value as it is, unlike the button
    // steps, where knob and factor differ.
    preview->zoomAction(slider);
    EXPECT_NEAR(image->zoomFactor(), 1.2, 1e-9);
    EXPECT_EQ(preview->zoomLabel()->stringValue(), QStringLiteral("120%"));
    slider->setCurrentValue(slider->minValue());
    preview->zoomAction(slider);
    EXPECT_TRUE(image->isFit());
}

TEST_F(PhotoPreviewControllerTest, AQuickLoadShowsNoSpinnerAndASlowOneDoes)
{
    auto preview = makePreview(std::make_shared<ZVPhotoPreviewPhoneConfig>());
    preview->showInSuperviewFromRectWithViewModel(&window, {}, itemFor(imageFile(QStringLiteral("a.jpg"), {60, 40})));
    preview->startLoadingAnimation();
    // Start and stop follow each other without a turn of the event loop, so the delay's timer has
    // no chance to fire between them.
    preview->stopLoadingAnimation();
    // Every timer the start could have set has fired by then.
    ASSERT_TRUE(testsupport::waitBehindTimers(ZVPhotoPreviewController::LoadingDelayMilliseconds));
    // Checked only after the wait. A timer that outlived the stop would have brought up the
    // spinner by now, while a check straight after the stop would pass even then.
    EXPECT_FALSE(preview->isShowingLoadingView());
    EXPECT_FALSE(preview->isLoading());

    // The second start on the same preview also shows that the cancelled load left nothing behind
    // that blocks the next one.
    preview->startLoadingAnimation();
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->isShowingLoadingView(); }));
    // While it spins every menu item is off, "Get Info" too.
    preview->menuWillOpen(preview->rightMenu());
    // Separators are passed over, because their enabled state means nothing to the user. The
    // action's text in the message tells which item was left on.
    for (QAction *action : preview->rightMenu()->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
    preview->stopLoadingAnimation();
    ASSERT_TRUE(testsupport::waitFor([&] { return !preview->isShowingLoadingView(); }));
}

TEST_F(PhotoPreviewControllerTest, EscapeAndTheBackButtonCloseThePreviewOnce)
{
    auto preview = makePreview();
    showAndReveal(*preview, imageFile(QStringLiteral("a.jpg"), {60, 40}));
    // Right and Down both mean next and Left means previous, hence two and one. The host only
    // counts and moves to no other photo, so the preview stays on the same item throughout.
    QTest::keyClick(preview->view(), Qt::Key_Right);
    QTest::keyClick(preview->view(), Qt::Key_Down);
    QTest::keyClick(preview->view(), Qt::Key_Left);
    EXPECT_EQ(host.next, 2);
    EXPECT_EQ(host.previous, 1);

    QTest::keyClick(preview->view(), Qt::Key_Escape);
    EXPECT_EQ(host.closed, 1);
    // Closing lets go of the item and takes the view out of the window, so a closed controller no
    // longer holds on to either.
    EXPECT_EQ(preview->item(), nullptr);
    EXPECT_EQ(preview->view()->parentWidget(), nullptr);

    // The first preview is already closed, so the button gets a new one. The host is shared, and a
    // total of 2 means exactly one more call.
    auto other = makePreview();
    showAndReveal(*other, imageFile(QStringLiteral("b.jpg"), {60, 40}));
    QTest::mouseClick(other->backButton(), Qt::LeftButton);
    EXPECT_EQ(host.closed, 2);
}

TEST_F(PhotoPreviewControllerTest, AGifCannotBeRotatedAndItsButtonSaysNothing)
{
    auto preview = makePreview();
    // Connected before the picture is shown, so that a message sent during the opening would be
    // counted as well.
    QSignalSpy toasts(preview.get(), &ZVPhotoPreviewController::hudShown);
    // The smallest GIF there is (Qt reads GIFs but does not write them).
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    showAndReveal(*preview, dir.writeFile(QStringLiteral("moving.gif"), gif));
    EXPECT_FALSE(preview->rotateButton()->isEnabled());
    EXPECT_TRUE(preview->rotateButton()->disableAction().isEmpty());
    QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
    // A message that is only queued by the click would arrive here. Without this turn of the loop
    // the zero below would prove little.
    testsupport::runQueuedEvents();
    EXPECT_EQ(toasts.size(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<ZVVisualFile>(preview->item()->zvfile())->rotateAngle(), 0);

    // A still photo after it can be rotated again.
    showAndReveal(*preview, imageFile(QStringLiteral("still.jpg"), {60, 40}));
    // The same preview is shown again without being closed, so the button's state has to be worked
    // out for each picture and not just once.
    EXPECT_TRUE(preview->rotateButton()->isEnabled());
}

TEST_F(PhotoPreviewControllerTest, TheContextMenuFollowsTheSourceAndThePhone)
{
    // Declared before the preview that uses it, and so destroyed after it. The phone's provider
    // further down keeps the same order.
    ZVPhotoLocalDataProvider library;
    auto local = makePreview();
    local->setDataProvider(&library);
    showAndReveal(*local, imageFile(QStringLiteral("a.jpg"), {60, 40}));
    // The items are brought up to date when the menu is about to open, so the test makes that call
    // before it reads the titles.
    local->menuWillOpen(local->rightMenu());
    // No phone open: no copy item.
    EXPECT_EQ(visibleTitles(local->rightMenu()),
              (QStringList{platform::L(QStringLiteral("Move to album")), platform::L(QStringLiteral("Save as...")),
                           platform::L(QStringLiteral("Get Info")), platform::L(QStringLiteral("Delete"))}));

    ZVPhotoPhoneDataProvider phone;
    auto fromPhone = makePreview(std::make_shared<ZVPhotoPreviewPhoneConfig>());
    fromPhone->setDataProvider(&phone);
    showAndReveal(*fromPhone, imageFile(QStringLiteral("b.jpg"), {60, 40}));
    fromPhone->menuWillOpen(fromPhone->rightMenu());
    EXPECT_EQ(visibleTitles(fromPhone->rightMenu()),
              (QStringList{platform::L(QStringLiteral("Save as...")), platform::L(QStringLiteral("Get Info")),
                           platform::L(QStringLiteral("Delete"))}));
    // Photos of the phone are copied to this computer's file manager.
    EXPECT_EQ(fromPhone->syncMenuItemTitle(),
              platform::L(QStringLiteral("TransportPhotoToPhone %@"))
                  .replace(QStringLiteral("%@"), platform::L(QStringLiteral("Zorvia File Manager"))));
    // The phone's page shows only the information button at the right.
    EXPECT_TRUE(fromPhone->starButton()->isHidden());
    // isHidden tells whether the button itself was hidden. isVisible would also be false if only a
    // parent were hidden, and would not prove that the page removed the button.
    EXPECT_TRUE(fromPhone->rotateButton()->isHidden());
    EXPECT_TRUE(fromPhone->moveButton()->isHidden());
    EXPECT_FALSE(fromPhone->infoButton()->isHidden());
}

TEST_F(PhotoPreviewControllerTest, TheInformationButtonOpensThePanelOnceAndClosingThePreviewClosesIt)
{
    auto preview = makePreview();
    showAndReveal(*preview, imageFile(QStringLiteral("a.jpg"), {60, 40}));
    QTest::mouseClick(preview->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(preview->isShowingInfoContentView());
    // The pointer is kept so that the second click can be checked for having made no new popover.
    ZVArrowPopover *popover = preview->infoContentView()->infoPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(preview->infoContentView()->imageURL().toLocalFile(), dir.filePath(QStringLiteral("a.jpg")));
    // It hangs from the button, not from the bottom of the window.
    ASSERT_NE(popover->popoverWindow(), nullptr);
    const QRect panel = popover->popoverWindow()->geometry();
    // Mapped to screen coordinates, to be compared with the geometry of the popover's window.
    const QRect button(preview->infoButton()->mapToGlobal(QPoint(0, 0)), preview->infoButton()->size());
    EXPECT_GE(panel.top(), button.bottom());
    // The 60 pixels leave room for a gap between button and panel. If the button's bottom were at
    // 39, the panel's top would have to lie from 39 to 99.
    EXPECT_LE(panel.top(), button.bottom() + 60) << panel.top() << " " << button.bottom();
    // A second click while it is open changes nothing.
    QTest::mouseClick(preview->infoButton(), Qt::LeftButton);
    EXPECT_EQ(preview->infoContentView()->infoPopover(), popover);

    preview->closeAction();
    // Waited for, because the panel does not have to be gone by the time closeAction returns.
    ASSERT_TRUE(testsupport::waitFor([&] { return !preview->isShowingInfoContentView(); }));
}

TEST_F(PhotoPreviewControllerTest, OpeningAndClosingTheInformationLeavesTheWindowItsSize)
{
    // As on the photo page: each opening of the preview is a new controller,
    // and the user opens the information and leaves with Escape.
    const QString path = imageFile(QStringLiteral("a.jpg"), {60, 40});
    // Read before any preview exists, so each later comparison is with the untouched window. A
    // growth of even one pixel in a round would show.
    const QSize size = window.size();
    for (int round = 0; round < 5; ++round) {
        auto preview = makePreview();
        showAndReveal(*preview, path);
        QTest::mouseClick(preview->infoButton(), Qt::LeftButton);
        ASSERT_NE(preview->infoContentView()->infoPopover(), nullptr);
        EXPECT_EQ(window.size(), size) << "round " << round;
        QTest::keyClick(preview->view(), Qt::Key_Escape);
        // The wait comes before the end of the round, where the controller is destroyed, so the
        // popover finishes closing while its preview still exists.
        ASSERT_TRUE(testsupport::waitFor([&] { return !preview->isShowingInfoContentView(); }));
        EXPECT_EQ(window.size(), size) << "round " << round;
    }
    // The same preview asked again after its popover closed.
    auto preview = makePreview();
    showAndReveal(*preview, path);
    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(preview->infoButton(), Qt::LeftButton);
        ASSERT_NE(preview->infoContentView()->infoPopover(), nullptr);
        // Closes the popover alone and leaves the preview open. The next click on the button then
        // has to open a popover again, and the fatal check before this line guards the
        // dereference.
        preview->infoContentView()->infoPopover()->closePopover();
        ASSERT_TRUE(testsupport::waitFor([&] { return !preview->isShowingInfoContentView(); }));
    }
    EXPECT_EQ(window.size(), size);
}

TEST_F(PhotoPreviewControllerTest, TheInformationGivesThePhotosOwnCreationDate)
{
    // The picture shown is a copy made just now; the date is the photo's.
    const QString path = imageFile(QStringLiteral("a.jpg"), {60, 40});
    ZVViewModelPtr item = itemFor(path);
    // Set and shown in local time, so the expected text holds in any time zone.
    item->setCreatedDate(platform::LocalZone::fromLocal(QDate(2018, 2, 3), QTime(17, 45)));
    auto preview = makePreview();
    // The two steps of showAndReveal written out, because that helper would build an item of its
    // own without this date.
    preview->showInSuperviewFromRectWithViewModel(&window, {}, item);
    preview->revealImage(QUrl::fromLocalFile(path));
    QTest::mouseClick(preview->infoButton(), Qt::LeftButton);
    // The value is optional, so the comparison fails for a missing row as well as for a wrong
    // date. The seconds are not part of the text.
    EXPECT_EQ(preview->infoContentView()->valueForKey(QStringLiteral("Info Created:")),
              std::optional<QString>(QStringLiteral("2018-02-03 17:45")));
    preview->closeAction();
}
