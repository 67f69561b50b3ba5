/*
 * Builds the login form, with a phone number or an e-mail address as the account, and arranges it
 * by hand. Two flags, the login way and whether the captcha is shown, decide which inputs are
 * visible, the tab order and the frames. resizeSubviewsWithOldSize computes the frames from the
 * bottom-left corner and place converts them for Qt; it reads the current widths of the caption
 * and the links, so those must be sized first. The form wires up only the forgotten-password link
 * itself.
 */
#include "cloud/login/ZVCloudLoginView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "network/ZVNetworkConfig.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// A function-local static holds the one opener of the process, made at first use; while it is
// empty, openInBrowser uses the system browser.
std::function<void(const QUrl &)> &browserOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

const QString kLinkStyle = QStringLiteral("QPushButton { border: none; background: transparent; color: #5c85e5; }"
                                          "QPushButton:pressed { color: #4972d2; }");

} // namespace

ZVCloudLoginView::ZVCloudLoginView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_iconView = new QLabel(this);
    m_iconView->setScaledContents(true);
    m_iconView->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("PreferenceCloud"))));
    m_iconView->resize(94, 82);

    m_introTitleTF =
        makeLabel(this, platform::L(QStringLiteral("Preference.Cloud.LogHint")),
                  NSFontTypography::zorviaHugeSmallBoldDataFont(), NSColorTandemoTheme::TDVKFieldInputDarkColor());

    m_phoneTF = new ZVAccountField(this);
    m_phoneTF->setObjectName(QStringLiteral("phoneTF"));
    m_phoneTF->setPlaceholderString(platform::L(QStringLiteral("Preference.Cloud.AccountPhonePlaceHolder")));
    m_phoneTF->setWillBecomeFirstResponder(true);
    m_phoneTF->setLeftIcon(NSImageFinderImage::imageNamed(QStringLiteral("VK_Cloud_Account_Icon")));
    m_countryBtn = rightSelectBtn();
    m_phoneTF->setRightSelBtn(m_countryBtn);
    m_phoneTF->displayAccessoryTF();

    m_captchaTF = new ZVAccountField(this);
    m_captchaTF->setObjectName(QStringLiteral("captchaTF"));
    m_captchaTF->setPlaceholderString(platform::L(QStringLiteral("Preference.Cloud.CaptchaPlaceHolder")));
    m_captchaTF->setWillBecomeFirstResponder(false);
    m_captchaTF->setLeftIcon(NSImageFinderImage::imageNamed(QStringLiteral("Login_Captcha_Icon")));

    m_emailTF = new ZVAccountField(this);
    m_emailTF->setObjectName(QStringLiteral("emailTF"));
    m_emailTF->setPlaceholderString(platform::L(QStringLiteral("Preference.Cloud.AccountMailPlaceHolder")));
    m_emailTF->setWillBecomeFirstResponder(true);
    m_emailTF->setLeftIcon(NSImageFinderImage::imageNamed(QStringLiteral("VK_Cloud_Account_Icon")));
    // The phone and e-mail inputs share one frame, so only one may be visible; hiding this one
    // matches m_isPhoneLoginWay starting as true.
    m_emailTF->hide();

    m_passwordTF = new ZVPasswordField(this);
    m_passwordTF->setObjectName(QStringLiteral("passwordTF"));
    m_passwordTF->setPlaceholderString(platform::L(QStringLiteral("Preference.Cloud.Password")));
    m_passwordTF->setLeftIcon(NSImageFinderImage::imageNamed(QStringLiteral("VK_Login_Input_Left_Key")));

    m_loginBtn = new ZVButton(this);
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setTitle(platform::L(QStringLiteral("Preference.Cloud.Login")));
    m_loginBtn->setBlue(true);

    m_captchaBtn = new ZVCaptchaButton(QRect(0, 0, 82, 30), this);
    m_captchaBtn->setObjectName(QStringLiteral("captchaBtn"));

    m_loginHintTF =
        makeLabel(this, platform::L(QStringLiteral("Preference.Cloud.LogThirdPartHint")),
                  NSFontTypography::zorviaSmallPlusDataFont(), NSColorTandemoTheme::TDVKIntroSubTitleGrayColor());
    // The layout starts the provider icons where this caption ends, so the label needs its real
    // width before the first layout.
    m_loginHintTF->adjustSize();

    m_loginOAuthView = new ZVLoginOAuthView(QRect(0, 0, 96, 17), this);
    m_loginOAuthView->setIconWidth(16);
    m_loginOAuthView->setIconGap(16);

    m_forgetPassword = highlightBtnWithTitle(platform::L(QStringLiteral("Preference.Cloud.ForgetPassword")));
    m_forgetPassword->setObjectName(QStringLiteral("forgetPassword"));
    connect(m_forgetPassword, &QPushButton::clicked, this, &ZVCloudLoginView::forgetPassword);
    m_switchLoginWayBtn = highlightBtnWithTitle(platform::L(QStringLiteral("Preference.Cloud.ChangeToMailLogin")));
    m_switchLoginWayBtn->setObjectName(QStringLiteral("switchLoginWayBtn"));
    m_isPhoneLoginWay = true;

    m_cancelBtn = new ZVButton(this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setTitle(platform::L(QStringLiteral("Cancel")));

    // Needs the login inputs, the captcha controls and m_isPhoneLoginWay in place, because it also
    // rebuilds the tab order from them.
    setShowCaptcha(false);
    resize(420, 540);
    // A form not yet shown gets its resize event only when shown; lay out now.
    resizeSubviewsWithOldSize();
}

QPushButton *ZVCloudLoginView::highlightBtnWithTitle(const QString &title)
{
    auto *button = new QPushButton(this);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kLinkStyle);
    setLinkTitle(button, title);
    return button;
}

// Resizing the link leaves its neighbours where they are, so a new title needs
// resizeSubviewsWithOldSize afterwards. A title 61.3 points wide gives 62 + 10 = 72.
void ZVCloudLoginView::setLinkTitle(QPushButton *button, const QString &title)
{
    button->setText(title);
    // The title's width rounded up to a whole point, and 10 more.
    button->resize(int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(title))) + 10, 17);
}

QPushButton *ZVCloudLoginView::rightSelectBtn()
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("countryBtn"));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setLayoutDirection(Qt::RightToLeft); // the picture to the right of the title
    button->setIcon(
        QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("VK_Cloud_Login_SelectButton")))));
    button->setIconSize(QSize(8, 8));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    setCountryTitle(button, platform::L(QStringLiteral("China")));
    return button;
}

// With the 8-point icon, which must be set beforehand, the text gets 82 - 8 - 12 = 62 points. The
// tooltip keeps the full name, and the two trailing spaces part the text from the picture.
void ZVCloudLoginView::setCountryTitle(QPushButton *button, const QString &title)
{
    // The input gives its button at most 82 points: a long name loses its tail.
    const qreal room = 82 - button->iconSize().width() - 12;
    const QString shown = QFontMetricsF(button->font()).elidedText(title, Qt::ElideRight, room);
    button->setText(QStringLiteral("%1  ").arg(shown));
    button->setToolTip(title);
    button->adjustSize();
}

void ZVCloudLoginView::refreshRightBtnTitle(const QString &title)
{
    setCountryTitle(m_countryBtn, title);
    // Let the input size and place its button again.
    m_phoneTF->setRightSelBtn(m_countryBtn);
    m_phoneTF->resizeSubviewsWithOldSize(m_phoneTF->size());
    m_phoneTF->update();
}

void ZVCloudLoginView::forgetPassword()
{
    openInBrowser(accountWebURL(QStringLiteral("/#/forgotPassword")));
}

// The path must bring its own leading slash, as the three parts are simply joined. Without a
// configured host the middle part is empty, and the result names no host.
QUrl ZVCloudLoginView::accountWebURL(const QString &path)
{
    const QString host = ZVNetworkConfig::sharedConfig().hostNameWithType(2).value_or(QString());
    return QUrl(ZVNetworkConfig::sharedConfig().protocol() + host + path);
}

void ZVCloudLoginView::openInBrowser(const QUrl &url)
{
    if (browserOpener())
        browserOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

// Replaces the opener for every caller of openInBrowser, the login-service sheet included; an
// empty function brings the system browser back.
void ZVCloudLoginView::setBrowserOpener(std::function<void(const QUrl &)> opener)
{
    browserOpener() = std::move(opener);
}

// Changes visibility and tab order only. The frames also depend on the flag, so they follow at the
// next resizeSubviewsWithOldSize.
void ZVCloudLoginView::setShowCaptcha(bool show)
{
    m_showCaptcha = show;
    m_captchaTF->setVisible(show);
    m_captchaBtn->setVisible(show);
    rebuildKeyViewLoop();
}

// The account input of the current login way comes first, then the password; the captcha joins at
// the end only while shown, so the order names no hidden input.
QList<QWidget *> ZVCloudLoginView::keyViewLoop() const
{
    QList<QWidget *> loop;
    loop << (m_isPhoneLoginWay ? m_phoneTF->field1() : m_emailTF->field1()) << m_passwordTF->field1();
    if (m_showCaptcha)
        loop << m_captchaTF->field1();
    return loop;
}

void ZVCloudLoginView::rebuildKeyViewLoop()
{
    // Tab wraps from the last input to the first by itself: hidden inputs and
    // the form's other controls take no focus.
    const QList<QWidget *> loop = keyViewLoop();
    for (qsizetype i = 0; i + 1 < loop.size(); ++i)
        QWidget::setTabOrder(loop.at(i), loop.at(i + 1));
}

void ZVCloudLoginView::switchLoginMethod()
{
    if (m_isPhoneLoginWay)
        switchToMailLogin();
    else
        switchToPhoneLogin();
    // m_isPhoneLoginWay still holds the way being left, so leaving phone login makes the link
    // offer phone login again.
    setLinkTitle(m_switchLoginWayBtn,
                 platform::L(m_isPhoneLoginWay ? QStringLiteral("Preference.Cloud.ChangeToPhoneLogin")
                                               : QStringLiteral("Preference.Cloud.ChangeToMailLogin")));
    m_passwordTF->field1()->clear();
    // Flipped before the tab order is rebuilt, which reads the new value; the layout then runs
    // because the link's width has changed.
    m_isPhoneLoginWay = !m_isPhoneLoginWay;
    rebuildKeyViewLoop();
    resizeSubviewsWithOldSize();
}

void ZVCloudLoginView::switchToMailLogin()
{
    showAccountInput(m_emailTF, m_phoneTF);
}

void ZVCloudLoginView::switchToPhoneLogin()
{
    showAccountInput(m_phoneTF, m_emailTF);
}

// Clearing the input being hidden means it comes back empty at the next switch. The shown one
// loses the error marks of an earlier attempt and takes the focus.
void ZVCloudLoginView::showAccountInput(ZVAccountField *shown, ZVAccountField *hidden)
{
    hidden->hide();
    shown->show();
    hidden->field1()->clear();
    shown->setRedBorder(false);
    shown->setError(QString());
    shown->field1()->setFocus(Qt::OtherFocusReason);
}

QRectF ZVCloudLoginView::frameBL(const QWidget *widget) const
{
    return platform::Geometry::flipped(QRectF(widget->geometry()), height());
}

// Uses the form's present height, so a frame is right only until the height changes. In a form 540
// high, the login button at y 152 and 40 high gets the top edge 540 - 152 - 40 = 348.
void ZVCloudLoginView::place(QWidget *widget, const QRectF &bottomLeft)
{
    widget->setGeometry(platform::Geometry::flipped(bottomLeft, height()).toRect());
}

void ZVCloudLoginView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

// Works downwards from the icon, each row's y taken from the one above. At 420 wide, L is 210 -
// 182 = 28. Without the captcha the rows are title 355, account 275, password 220, login 152. With
// it the icon starts 55 higher, giving 410, 330 and 275, the captcha takes 220, and the login
// button stays at 152, so nothing below it moves.
void ZVCloudLoginView::resizeSubviewsWithOldSize()
{
    const qreal W = width();
    const qreal cx = W / 2;
    const qreal L = cx - 182;
    const QRectF icon(cx - 47, m_showCaptcha ? 462 : 407, 94, 82);
    const QRectF title(0, icon.y() - 29 - 23, W, 23);
    const QRectF account(L, title.y() - 40 - 40, 364, 42);
    // Rows step by 15 + 40 while the inputs are 42 high, so the visible gap is 13.
    const QRectF password(L, account.y() - 15 - 40, 364, 42);
    const QRectF captcha(L, password.y() - 15 - 40, 246, 42);
    const QRectF captchaButton(captcha.x() + captcha.width() + 10, captcha.y(), 110, 42);
    const QRectF login(L, (m_showCaptcha ? captchaButton.y() : password.y()) - 28 - 40, 364, 40);
    const QRectF caption(20, login.y() - 61 - 17, m_loginHintTF->width(), 17);
    const QRectF row(caption.x() + caption.width(), login.y() - 61 - 17, 96, 17);
    // The links are laid from the right edge: a 72-wide forgotten-password link starts at 420 - 20
    // - 72 = 328, and the switch link ends 5 before it.
    const qreal forgetWidth = m_forgetPassword->width();
    const QRectF forget(W - 20 - forgetWidth, row.y(), forgetWidth, 17);
    const qreal switchWidth = m_switchLoginWayBtn->width();
    const QRectF switchLink(forget.x() - switchWidth - 5, row.y(), switchWidth, 17);
    const QRectF cancel(W - 25 - 91, row.y() - 36 - 21, 91, 25);

    place(m_iconView, icon);
    place(m_introTitleTF, title);
    place(m_phoneTF, account);
    place(m_emailTF, account);
    place(m_passwordTF, password);
    place(m_captchaTF, captcha);
    place(m_captchaBtn, captchaButton);
    place(m_loginBtn, login);
    place(m_loginHintTF, caption);
    place(m_loginOAuthView, row);
    place(m_forgetPassword, forget);
    place(m_switchLoginWayBtn, switchLink);
    place(m_cancelBtn, cancel);
}

void ZVCloudLoginView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0, 0, 0, int(0.05 * 255)));
    // The painter counts from the top, so this is 124 above the bottom edge: 416 in a form 540
    // high, between the login button's lower edge at 388 and the caption row at 449.
    const qreal y = height() - 124;
    painter.drawLine(QPointF(25, y), QPointF(width() - 25, y));
}
