// Where the parts of the cloud page, its sheets and the invalid-login window
// sit, from the bottom left of their parents: the account view, the
// open-service panel, the login-service sheet, the logout sheet and the
// invalid-login window; the open-service button keeping its margins at any
// width; the picture's press shading; long texts wrapping inside their fields.
#include "cloud/ZVCloudConfigView.h"
#include "cloud/ZVCloudLoginServiceView.h"
#include "cloud/ZVCloudLogoutView.h"
#include "cloud/ZVCloudOpenServiceView.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "cloud/ZVInvalidTokenWindow.h"
#include "cloud/ZVPreferenceCloudLoginServiceViewController.h"
#include "cloud/ZVPreferenceCloudLogoutViewController.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ZVCloudPaneSupport::frameBL;

// One row of the table below. It holds functions rather than widgets because the namespace-scope
// constants that fill it are set up before main, while a QWidget needs a running QApplication. The
// test calls make, hands the result to element, and compares the frame of what comes back.
struct FrameCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QWidget *(QWidget *)> element;
    // Measured upwards from the parent's bottom edge, unlike Qt's own top-left geometry. The
    // logout sheet's OK button, 20 up and 25 high in a sheet of 228, has its top edge 228 - 20 -
    // 25 = 183 below the sheet's top.
    QRectF frame;
};

// Returns a factory that keeps its own copy of the size, so it can be stored and called long after
// this function has returned. Each call builds a new view, so no case sees state left by another.
// View must be default constructible.
template <typename View>
std::function<std::unique_ptr<QWidget>()> made(QSize size)
{
    return [size] {
        auto view = std::make_unique<View>();
        view->resize(size);
        // Ownership moves to a base-class pointer; QWidget's virtual destructor still destroys the
        // whole View.
        return std::unique_ptr<QWidget>(std::move(view));
    };
}

// Turns a getter on a concrete view into the untyped form FrameCase stores. The cast is unchecked,
// so a row must pair the type given to part with the factory of that same view: part<C> with
// config, part<O> with openService. The type has to be written out, because it can't be deduced
// from a lambda, and the lambda needs its explicit QWidget * return type to convert to the
// function pointer.
template <typename View>
std::function<QWidget *(QWidget *)> part(QWidget *(*get)(View *))
{
    return [get](QWidget *view) { return get(static_cast<View *>(view)); };
}

// These factories fix the size every expected frame in the table depends on; changing one here
// means working out that view's rows again.
const auto config = made<ZVCloudConfigView>(QSize(460, 250));
const auto openService = made<ZVCloudOpenServiceView>(QSize(460, 220));
const auto loginService = made<ZVCloudLoginServiceView>(QSize(420, 497));
const auto logout = made<ZVCloudLogoutView>(QSize(420, 228));
// This view takes its rectangle in the constructor, so made, which needs a default constructor,
// can't build it.
const auto invalid = [] { return std::unique_ptr<QWidget>(new ZVInvalidTokenView(QRectF(0, 0, 471, 174))); };

using C = ZVCloudConfigView;
using O = ZVCloudOpenServiceView;
using S = ZVCloudLoginServiceView;
using L = ZVCloudLogoutView;
using I = ZVInvalidTokenView;

class CloudPaneFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

} // namespace

// The view stays owned here until the comparison is done, since the element is only borrowed from
// it. A null element ends the case before its frame is read.
TEST_P(CloudPaneFrameTest, EachPartSitsWhereTheLayoutPutsIt)
{
    std::unique_ptr<QWidget> view = GetParam().make();
    QWidget *element = GetParam().element(view.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(frameBL(element), GetParam().frame);
}

// Many of the numbers depend on each other, so one changed size can move several rows. The
// separator starts at the left panel's 160 and is 1 wide, which puts the right panel at 161. The
// picture is centred in the left panel: (160 - 66) / 2 = 47. The details button rests on the
// logout button: 13 + 32 = 45. The wide login-service buttons leave 22 on both sides: 22 + 376 +
// 22 = 420. The lines of the hint bar are measured from the bar, not from the account view.
INSTANTIATE_TEST_SUITE_P(
    Views, CloudPaneFrameTest,
    ::testing::Values(
        // The account view at the page's 460 x 250.
        FrameCase{"AccountLeftPanel", config, part<C>([](C *v) -> QWidget * { return v->leftPanel(); }),
                  QRectF(0, 0, 160, 250)},
        FrameCase{"AccountSeparator", config, part<C>([](C *v) -> QWidget * { return v->separator(); }),
                  QRectF(160, 0, 1, 250)},
        FrameCase{"AccountRightPanel", config, part<C>([](C *v) -> QWidget * { return v->rightPanel(); }),
                  QRectF(161, 0, 300, 250)},
        FrameCase{"AccountDetailsButton", config, part<C>([](C *v) -> QWidget * { return v->changeUserInfoBtn(); }),
                  QRectF(17, 45, 126, 32)},
        FrameCase{"AccountLogoutButton", config, part<C>([](C *v) -> QWidget * { return v->exitLoginBtn(); }),
                  QRectF(17, 13, 126, 32)},
        FrameCase{"AccountPhone", config, part<C>([](C *v) -> QWidget * { return v->phoneTF(); }),
                  QRectF(0, 113, 160, 15)},
        FrameCase{"AccountNick", config, part<C>([](C *v) -> QWidget * { return v->nickTF(); }),
                  QRectF(0, 136, 160, 18)},
        FrameCase{"AccountPicture", config, part<C>([](C *v) -> QWidget * { return v->avatarView(); }),
                  QRectF(47, 162, 66, 66)},
        FrameCase{"AccountSyncTitle", config, part<C>([](C *v) -> QWidget * { return v->syncTitle(); }),
                  QRectF(20, 193, 200, 25)},
        FrameCase{"AccountSyncSwitch", config, part<C>([](C *v) -> QWidget * { return v->syncQuipnoteBtn(); }),
                  QRectF(20, 163, 150, 22)},
        FrameCase{"AccountHintBar", config, part<C>([](C *v) -> QWidget * { return v->quipnoteHintBar(); }),
                  QRectF(38, 125, 280, 36)},
        FrameCase{"AccountNotSynced", config, part<C>([](C *v) -> QWidget * { return v->notSyncedLabel(); }),
                  QRectF(38, 135, 280, 22)},
        FrameCase{"HintSyncing", config, part<C>([](C *v) -> QWidget * { return v->quipnoteHintBar()->syncingHint(); }),
                  QRectF(0, 20, 100, 14)},
        FrameCase{"HintCount", config, part<C>([](C *v) -> QWidget * { return v->quipnoteHintBar()->countLine(); }),
                  QRectF(0, 20, 240, 14)},
        FrameCase{"HintTime", config, part<C>([](C *v) -> QWidget * { return v->quipnoteHintBar()->timeLine(); }),
                  QRectF(0, 0, 240, 14)},
        // The open-service panel at 460 x 220.
        FrameCase{"OpenServiceImage", openService, part<O>([](O *v) -> QWidget * { return v->cloudImage(); }),
                  QRectF(30, 119, 80, 80)},
        FrameCase{"OpenServiceTitle", openService, part<O>([](O *v) -> QWidget * { return v->serviceTitle(); }),
                  QRectF(136, 167, 304, 20)},
        FrameCase{"OpenServiceIntroduction", openService, part<O>([](O *v) -> QWidget * { return v->introduction(); }),
                  QRectF(136, 74, 305, 80)},
        // The login-service sheet at 420 x 497.
        FrameCase{"ServiceIcon", loginService, part<S>([](S *v) -> QWidget * { return v->icon(); }),
                  QRectF(163, 370, 94, 94)},
        FrameCase{"ServiceTitle", loginService, part<S>([](S *v) -> QWidget * { return v->title(); }),
                  QRectF(0, 318, 420, 23)},
        FrameCase{"ServiceSubtitle", loginService, part<S>([](S *v) -> QWidget * { return v->subtitle(); }),
                  QRectF(22, 211, 376, 67)},
        FrameCase{"ServiceRegister", loginService, part<S>([](S *v) -> QWidget * { return v->registerBtn(); }),
                  QRectF(22, 131, 376, 40)},
        FrameCase{"ServiceLogin", loginService, part<S>([](S *v) -> QWidget * { return v->loginBtn(); }),
                  QRectF(22, 81, 376, 40)},
        FrameCase{"ServiceCancel", loginService, part<S>([](S *v) -> QWidget * { return v->cancelBtn(); }),
                  QRectF(300, 17, 89, 24)},
        // The logout sheet at 420 x 228.
        FrameCase{"LogoutIcon", logout, part<L>([](L *v) -> QWidget * { return v->icon(); }), QRectF(18, 130, 59, 45)},
        FrameCase{"LogoutCancel", logout, part<L>([](L *v) -> QWidget * { return v->cancelBtn(); }),
                  QRectF(210, 20, 90, 25)},
        FrameCase{"LogoutOk", logout, part<L>([](L *v) -> QWidget * { return v->okBtn(); }), QRectF(308, 20, 90, 25)},
        FrameCase{"LogoutIntroduction", logout, part<L>([](L *v) -> QWidget * { return v->introduction(); }),
                  QRectF(103, 72, 303, 65)},
        FrameCase{"LogoutTitle", logout, part<L>([](L *v) -> QWidget * { return v->title(); }),
                  QRectF(103, 157, 200, 23)},
        // The invalid-login window's content at 471 x 174.
        FrameCase{"InvalidIcon", invalid, part<I>([](I *v) -> QWidget * { return v->icon(); }),
                  QRectF(33, 103, 59, 45)},
        FrameCase{"InvalidCancel", invalid, part<I>([](I *v) -> QWidget * { return v->cancelBtn(); }),
                  QRectF(257, 20, 93, 25)},
        FrameCase{"InvalidOk", invalid, part<I>([](I *v) -> QWidget * { return v->okBtn(); }), QRectF(358, 20, 93, 25)},
        FrameCase{"InvalidIntroduction", invalid, part<I>([](I *v) -> QWidget * { return v->introduction(); }),
                  QRectF(115, 65, 326, 50)},
        FrameCase{"InvalidTitle", invalid, part<I>([](I *v) -> QWidget * { return v->title(); }),
                  QRectF(115, 135, 326, 16)}),
    testsupport::CaseName());

TEST(CloudPaneLayoutTest, TheOpenServiceButtonFitsItsTitleAndKeepsItsMarginsAtAnyWidth)
{
    ZVCloudOpenServiceView view;
    // Qt holds back the resize event of a hidden widget until it is shown, so the view is shown
    // first and each resize in the loop is laid out at once.
    view.show();
    // The last width is smaller than the ones before it, so the button has to move back to the
    // left as well as follow a growing pane.
    for (int width : {460, 640, 380}) {
        view.resize(width, 220);
        const QRectF button = frameBL(view.openCloudSvrBtn());
        // QRectF::right() is x plus width, without the one-pixel offset of QRect::right(). The
        // expected edges are therefore exactly 436, 616 and 356.
        EXPECT_EQ(button.right(), width - 24) << width;
        EXPECT_EQ(button.y(), 17) << width;
        EXPECT_EQ(button.height(), 30) << width;
        // As wide as its title needs, which is more than the title itself.
        const qreal title =
            QFontMetricsF(view.openCloudSvrBtn()->font()).horizontalAdvance(view.openCloudSvrBtn()->text());
        EXPECT_GT(button.width(), title) << width;
        // The upper bound shows that the button doesn't stretch with the pane: the width follows
        // the title, with less than 40 to spare at all three widths.
        EXPECT_LT(button.width(), title + 40) << width;
    }
}

TEST(CloudPaneLayoutTest, TheSheetWindowsTakeTheSizeTheirPageGivesTheirView)
{
    // Declared before the sheet's controller, so it is destroyed after it and outlives the sheet
    // begun on it.
    QWidget host;
    host.resize(600, 600);
    host.show();
    ZVPreferenceCloudLoginServiceViewController service;
    // The size is given to the view before the sheet begins, and the window has to take it over.
    // The logout sheet below is never begun, so its window must follow the view without being
    // presented.
    service.view()->resize(420, 497);
    service.beginSheetCompletionHandler(&host);
    ZVPreferenceCloudLogoutViewController logoutSheet;
    logoutSheet.view()->resize(420, 228);
    EXPECT_EQ(service.loginServiceWindow()->size(), QSize(420, 497));
    EXPECT_EQ(logoutSheet.logoutWindow()->size(), QSize(420, 228));
    // The origin of the rectangle is not zero on purpose: the view inside must still start at 0, 0
    // and take only the size.
    ZVInvalidTokenWindow window(QRectF(683, 408, 471, 174));
    EXPECT_EQ(window.size(), QSize(471, 174));
    EXPECT_EQ(window.view()->geometry(), QRect(0, 0, 471, 174));
}

TEST(CloudPaneLayoutTest, LongTextsWrapInsideTheirFieldsWithTheirLineSpacing)
{
    ZVInvalidTokenView view(QRectF(0, 0, 471, 174));
    QLabel *introduction = view.introduction();
    EXPECT_TRUE(introduction->wordWrap());
    const QString text = introduction->property("plainText").toString();
    // This string feeds both the metrics and the comparison label. An empty one would measure
    // nothing and make the checks below meaningless, so the test stops here.
    ASSERT_FALSE(text.isEmpty());
    // One line of the text would be wider than the field: it wraps to more lines within 326 points.
    const QFontMetricsF metrics(introduction->font());
    ASSERT_GT(metrics.horizontalAdvance(text), 326);
    const int wrapped = introduction->heightForWidth(326);
    // At least two lines plus 6 of spacing. With a line height of 16 that is 2 * 16 + 6 = 38; a
    // fractional sum is cut down to a whole number.
    EXPECT_GE(wrapped, int(2 * metrics.height() + 6));
    // The spacing adds to the lines: plain wrapped text of the same font is shorter.
    QLabel plain(text);
    // Font, text and width are made equal and wrapping is turned on, so that the extra height can
    // only come from how the introduction sets its lines. Without wrapping, the plain label would
    // be one line high and the comparison would pass for the wrong reason.
    plain.setFont(introduction->font());
    plain.setWordWrap(true);
    EXPECT_GT(wrapped, plain.heightForWidth(326));
}

TEST(CloudPaneLayoutTest, PressingThePictureShadesItUntilReleaseAndCallsBackAtOnce)
{
    ZVAvatarView avatar;
    avatar.resize(66, 66);
    // A white picture of the view's own size gives the centre pixel the most room to darken, so
    // the shading shows clearly in its lightness.
    QImage white(66, 66, QImage::Format_ARGB32);
    white.fill(Qt::white);
    avatar.setImage(white);
    int clicks = 0;
    avatar.setAvatarClickBlk([&] { ++clicks; });
    avatar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&avatar));
    const QColor up = avatar.grab().toImage().pixelColor(33, 33);
    QTest::mousePress(&avatar, Qt::LeftButton, {}, QPoint(33, 33));
    EXPECT_TRUE(avatar.down());
    // The count is already 1 while the button is still held, so the callback belongs to the press.
    // The same count after the release shows that it isn't called twice.
    EXPECT_EQ(clicks, 1);
    const QColor down = avatar.grab().toImage().pixelColor(33, 33);
    // Lightness runs from 0 to 255, so a pixel at 255 has to fall below 175 while pressed.
    EXPECT_LT(down.lightness(), up.lightness() - 80);
    QTest::mouseRelease(&avatar, Qt::LeftButton, {}, QPoint(33, 33));
    EXPECT_FALSE(avatar.down());
    EXPECT_EQ(avatar.grab().toImage().pixelColor(33, 33), up);
    EXPECT_EQ(clicks, 1);
    // The grey border is drawn over the picture's edge.
    EXPECT_EQ(avatar.grab().toImage().pixelColor(33, 0).rgb(), ZVAvatarView::kBorderColor.rgb());
}
