// The login form's geometry in its 420-point-wide sheet, bottom-left as the
// form is laid out: both layouts (without and with the captcha row), the
// provider icons in their row, the Tab order of the inputs in both, and the
// hover looks of the provider icons and the captcha button.
#include "CloudLoginTestSheet.h"

#include "cloud/login/ZVCloudLoginView.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the login form without a server and inspects its geometry, focus chain and reaction to
// events. The table-driven test puts the form into one of its two layouts and compares one
// element's frame per case. The other tests each create their own form to check the provider row,
// the Tab order, hovering and a click, so no state passes between them.
struct FrameCase
{
    const char *name;
    bool captcha;
    // A function rather than a pointer, because the form does not exist until the test body
    // creates it.
    std::function<QWidget *(ZVCloudLoginView &)> element;
    QRectF frame;
};

class CloudLoginLayoutTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(CloudLoginLayoutTest, ElementSitsAtItsFrame)
{
    const FrameCase &c = GetParam();
    ZVCloudLoginView view;
    view.setShowCaptcha(c.captcha);
    // The height has to match the layout, since frames are measured from the bottom edge. The
    // captcha row adds 55 points, 540 + 55 = 595: an input of 42 plus the gap of 13 between
    // inputs.
    view.resize(420, c.captcha ? 595 : 540);
    view.show();
    EXPECT_EQ(view.frameBL(c.element(view)), c.frame);
}

// The captcha row takes the password's old place at 220, and what lies above moves up by 55:
// password 220 to 275, phone 275 to 330, icon 407 to 462. Login and Cancel lie below the row and
// stay put. Phone and mail share a frame because they take turns. The captcha input ends at 28 +
// 246 = 274, ten points before its button.
INSTANTIATE_TEST_SUITE_P(
    Frames, CloudLoginLayoutTest,
    ::testing::Values(
        FrameCase{"Icon", false, [](ZVCloudLoginView &v) { return v.iconView(); }, QRectF(163, 407, 94, 82)},
        FrameCase{"Title", false, [](ZVCloudLoginView &v) { return v.introTitleTF(); }, QRectF(0, 355, 420, 23)},
        FrameCase{"Phone", false, [](ZVCloudLoginView &v) { return v.phoneTF(); }, QRectF(28, 275, 364, 42)},
        FrameCase{"Mail", false, [](ZVCloudLoginView &v) { return v.emailTF(); }, QRectF(28, 275, 364, 42)},
        FrameCase{"Password", false, [](ZVCloudLoginView &v) { return v.passwordTF(); }, QRectF(28, 220, 364, 42)},
        FrameCase{"Login", false, [](ZVCloudLoginView &v) { return v.loginBtn(); }, QRectF(28, 152, 364, 40)},
        FrameCase{"Cancel", false, [](ZVCloudLoginView &v) { return v.cancelBtn(); }, QRectF(304, 17, 91, 25)},
        FrameCase{"IconWithCaptcha", true, [](ZVCloudLoginView &v) { return v.iconView(); }, QRectF(163, 462, 94, 82)},
        FrameCase{"PhoneWithCaptcha", true, [](ZVCloudLoginView &v) { return v.phoneTF(); }, QRectF(28, 330, 364, 42)},
        FrameCase{"PasswordWithCaptcha", true, [](ZVCloudLoginView &v) { return v.passwordTF(); },
                  QRectF(28, 275, 364, 42)},
        FrameCase{"CaptchaInput", true, [](ZVCloudLoginView &v) { return v.captchaTF(); }, QRectF(28, 220, 246, 42)},
        FrameCase{"CaptchaButton", true, [](ZVCloudLoginView &v) { return v.captchaBtn(); }, QRectF(284, 220, 110, 42)},
        FrameCase{"LoginWithCaptcha", true, [](ZVCloudLoginView &v) { return v.loginBtn(); }, QRectF(28, 152, 364, 40)},
        FrameCase{"CancelWithCaptcha", true, [](ZVCloudLoginView &v) { return v.cancelBtn(); },
                  QRectF(304, 17, 91, 25)}),
    testsupport::CaseName());

TEST(CloudLoginFormTest, ProviderRowAndLinksLineUpBesideTheCaption)
{
    ZVCloudLoginView view;
    view.show();
    const QRectF caption = view.frameBL(view.loginHintTF());
    const QRectF row = view.frameBL(view.loginOAuthView());
    EXPECT_EQ(caption.x(), 20);
    // The caption's width depends on its text and font, so the row's start is derived from the
    // measured caption instead of a fixed number.
    EXPECT_EQ(row, QRectF(caption.x() + caption.width(), 74, 96, 17));
    const QRectF forget = view.frameBL(view.forgetPasswordBtn());
    const QRectF switchLink = view.frameBL(view.switchLoginWayBtn());
    // The links are aligned from the right: the first ends 20 points inside the 420-point form,
    // and the other ends 5 points before it, whatever the width of their texts.
    EXPECT_EQ(forget.x() + forget.width(), 400);
    EXPECT_EQ(switchLink.x() + switchLink.width(), forget.x() - 5);
    EXPECT_EQ(forget.y(), 74);
    EXPECT_EQ(switchLink.y(), 74);
    // WeChat, Weibo and QQ from left to right in the 96 x 17 row.
    ZVLoginOAuthView *icons = view.loginOAuthView();
    // Icons of 16 points stand 32 apart with 8 left at either end: 8 + 16 + 16 = 40, 40 + 32 = 72,
    // and 72 + 16 + 8 = 96.
    EXPECT_EQ(icons->wechatBtn()->geometry().x(), 8);
    EXPECT_EQ(icons->weiboBtn()->geometry().x(), 40);
    EXPECT_EQ(icons->qqBtn()->geometry().x(), 72);
    for (OAButton *icon : {icons->wechatBtn(), icons->weiboBtn(), icons->qqBtn()})
        EXPECT_EQ(icon->size(), QSize(16, 16));
}

// Where Tab goes from a widget: the next one in the focus chain that takes
// focus by Tab and is not hidden, wrapping around.
QWidget *nextTabStop(QWidget *form, QWidget *from)
{
    // The focus chain is circular, so the walk ends on coming back to the start. It can also run
    // through widgets outside the form, which the ancestor test leaves out.
    for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
        // isVisibleTo() asks whether the widget would show if the form did, so this works on a
        // form that has not been shown, as in the Tab order test.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && w->isEnabled() && form->isAncestorOf(w))
            return w;
    }
    return from;
}

TEST(CloudLoginFormTest, TabOrderRunsThroughTheVisibleInputsOnly)
{
    ZVCloudLoginView view;
    QWidget *phone = view.phoneTF()->field1();
    QWidget *mail = view.emailTF()->field1();
    QWidget *password = view.passwordTF()->field1();
    QWidget *captcha = view.captchaTF()->field1();
    EXPECT_EQ(nextTabStop(&view, phone), password);
    // With two inputs in use the order wraps straight back, skipping the hidden mail and captcha
    // inputs.
    EXPECT_EQ(nextTabStop(&view, password), phone);

    view.setShowCaptcha(true);
    EXPECT_EQ(nextTabStop(&view, password), captcha);
    EXPECT_EQ(nextTabStop(&view, captcha), phone);
    EXPECT_EQ(nextTabStop(&view, phone), password);

    // Switching to mail must swap the first stop from phone to mail and leave the captcha row in
    // the order.
    view.switchLoginMethod();
    EXPECT_EQ(nextTabStop(&view, mail), password);
    EXPECT_EQ(nextTabStop(&view, password), captcha);
    EXPECT_EQ(nextTabStop(&view, captcha), mail);
}

TEST(CloudLoginFormTest, HoverShowsTheProviderHoverPictureAndTheCaptchaRefresh)
{
    ZVCloudLoginView view;
    view.resize(420, 595);
    view.setShowCaptcha(true);
    view.show();
    OAButton *wechat = view.loginOAuthView()->wechatBtn();
    // If the hover picture were missing, the comparison after the enter event could pass with two
    // null images.
    ASSERT_FALSE(wechat->hoverImage().isNull());
    EXPECT_EQ(wechat->shownImage(), wechat->normalImage());
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    // The events are delivered directly, so the result does not depend on where the real pointer
    // is.
    QCoreApplication::sendEvent(wechat, &enter);
    EXPECT_EQ(wechat->shownImage(), wechat->hoverImage());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(wechat, &leave);
    EXPECT_EQ(wechat->shownImage(), wechat->normalImage());

    ZVCaptchaButton *captcha = view.captchaBtn();
    EXPECT_TRUE(captcha->captchIV()->isHidden());
    QCoreApplication::sendEvent(captcha, &enter);
    EXPECT_TRUE(captcha->mouseIn());
    EXPECT_FALSE(captcha->captchIV()->isHidden());
    QCoreApplication::sendEvent(captcha, &leave);
    EXPECT_TRUE(captcha->captchIV()->isHidden());
}

TEST(CloudLoginFormTest, MouseUpOnAProviderIconRunsItsCallback)
{
    ZVCloudLoginView view;
    view.show();
    int clicks = 0;
    view.loginOAuthView()->qqBtn()->setClickBlk([&clicks] { ++clicks; });
    // The click is a press followed by a release, and the count of one shows that the pair runs
    // the callback once.
    QTest::mouseClick(view.loginOAuthView()->qqBtn(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
