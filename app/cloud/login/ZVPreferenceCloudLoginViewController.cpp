/*
 * Runs the login form and the dialog around it, from typed text to the end of the sheet. Field
 * delegate methods clear or set the hints and refresh the login button; login() disables that
 * button and hands the account to the manager, and handleLoginResult() enables it again and either
 * ends the sheet or shows what went wrong. The captcha address from a result is kept in
 * m_captchaURL and reused by later fetches. A country choice arrives as a notification and changes
 * the prefix used both for checking and for sending a phone number. The form exists from the
 * constructor on, while the dialog is made on demand and then owns the form.
 */
#include "cloud/login/ZVPreferenceCloudLoginViewController.h"

#include "Categories/NSString+RegularExpression.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVWindowPlacement.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "network/ZVNetworkErrorManager.h"
#include "network/ZVNetworkUtil.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"

#include <QNetworkInformation>
#include <QNetworkReply>
#include <QVBoxLayout>

namespace {

// Returned by reference, so the setter and networkReachable() work on the same object. Being a
// local static, it is constructed on first use and can be set at any time. An empty function tests
// false, which brings back the QNetworkInformation answer.
std::function<bool()> &reachabilitySource()
{
    static std::function<bool()> source;
    return source;
}

} // namespace

ZVPreferenceCloudLoginViewController::ZVPreferenceCloudLoginViewController(QObject *parent) : QObject(parent)
{
    m_countryCode = QStringLiteral("+86");
    m_view = new ZVCloudLoginView;
    m_view->phoneTF()->setDelegate(this);
    m_view->emailTF()->setDelegate(this);
    m_view->passwordTF()->setDelegate(this);
    m_view->captchaTF()->setDelegate(this);
    m_view->phoneTF()->leftAccessoryTF()->setText(m_countryCode);
    m_view->phoneTF()->resizeSubviewsWithOldSize(m_view->phoneTF()->size());
    connect(m_view->cancelBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginViewController::cancel);
    connect(m_view->loginBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginViewController::login);
    // Nothing has been typed yet; refreshLoginBtnState() enables the button once account and
    // password pass their checks.
    m_view->loginBtn()->setEnabled(false);
    // As the dialog's default button it is also what Enter presses when no other button takes the
    // key.
    m_view->loginBtn()->setDefault(true);
    connect(m_view->countryBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginViewController::chooseCountry);
    connect(m_view->captchaBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginViewController::refreshCaptcha);
    // The click blocks are plain functions held by the buttons and, unlike the connections above,
    // are not dropped when this object dies, so they check a weak pointer before each call.
    const QPointer<ZVPreferenceCloudLoginViewController> weak(this);
    m_view->loginOAuthView()->weiboBtn()->setClickBlk([weak] {
        if (weak)
            weak->weiboLogin();
    });
    m_view->loginOAuthView()->wechatBtn()->setClickBlk([weak] {
        if (weak)
            weak->wechatLogin();
    });
    m_view->loginOAuthView()->qqBtn()->setClickBlk([weak] {
        if (weak)
            weak->qqLogin();
    });
    connect(m_view->switchLoginWayBtn(), &QPushButton::clicked, this,
            &ZVPreferenceCloudLoginViewController::switchLoginMethod);
    m_netAgent = &ZVNetworkAgent::sharedNetworkAgent();
    // A network session of this controller's own for the captcha pictures; as a child object it is
    // deleted with the controller.
    m_session = new QNetworkAccessManager(this);
    // The block captures this, so the destructor has to remove the observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ZVCloudLoginCountryChanged, nullptr,
        [this](const platform::Notification &notification) { changeCountry(notification.object); });
}

// Takes down the web login windows and then the form, either through the dialog that owns it or
// directly if no dialog was ever made. If the main window was deleted first and took the sheet
// with it, both pointers are already null and the delete does nothing.
ZVPreferenceCloudLoginViewController::~ZVPreferenceCloudLoginViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (QPointer<QWidget> &window : m_oauthWindows)
        delete window;
    if (m_loginWindow)
        delete m_loginWindow;
    else
        delete m_view;
}

QDialog *ZVPreferenceCloudLoginViewController::loginWindow()
{
    if (!m_loginWindow) {
        m_loginWindow = new QDialog;
        m_loginWindow->setObjectName(QStringLiteral("ZVCloudLoginWindow"));
        auto *layout = new QVBoxLayout(m_loginWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Read before the form goes into the layout, which takes over its geometry from then on.
        const QSize size = m_view->size();
        layout->addWidget(m_view);
        m_loginWindow->resize(size);
        // Connected once, when the dialog is made, so a rejection posts one notification however
        // often the sheet is begun.
        connect(m_loginWindow, &QDialog::rejected, this,
                [] { platform::NotificationCenter::defaultCenter().post(ZVCloudCancelLogin); });
    }
    return m_loginWindow;
}

// Returns as soon as the sheet is shown; the outcome comes later through the handler. The handler
// is called for rejection as well as acceptance, with the dialog's result code.
void ZVPreferenceCloudLoginViewController::beginSheetCompletionHandler(QWidget *window,
                                                                       std::function<void(int)> completionHandler)
{
    m_mainWindow = window;
    QDialog *sheet = loginWindow();
    if (window)
        sheet->setParent(window->window(), sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    if (completionHandler)
        connect(sheet, &QDialog::finished, this,
                [handler = std::move(completionHandler)](int result) { handler(result); });
    ZVWindowPlacement::placeOver(sheet, window);
    ZVCloudPaneSupport::keepInputWhileOpen(sheet);
    sheet->open();
}

// Does nothing once the sheet is hidden, since done() would emit finished again and call the
// completion handler a second time.
void ZVPreferenceCloudLoginViewController::endSheet()
{
    if (m_loginWindow && m_loginWindow->isVisible())
        m_loginWindow->done(QDialog::Accepted);
}

void ZVPreferenceCloudLoginViewController::cancel()
{
    // Ending as rejected posts "ZVCloudCancelLogin" (also for Escape and the close button).
    if (m_loginWindow && m_loginWindow->isVisible())
        m_loginWindow->reject();
    else
        platform::NotificationCenter::defaultCenter().post(ZVCloudCancelLogin);
}

// Puts the focus into the account field of the current login way, phone or e-mail. It leaves
// things alone when the form is not inside the dialog, or when the focus is already somewhere in
// the form, so the user's place is not lost.
void ZVPreferenceCloudLoginViewController::makeFirstResponder()
{
    if (!m_loginWindow || !m_loginWindow->isAncestorOf(m_view))
        return;
    if (m_loginWindow->focusWidget() && m_view->isAncestorOf(m_loginWindow->focusWidget()))
        return;
    QWidget *account = m_view->isPhoneLoginWay() ? m_view->phoneTF()->field1() : m_view->emailTF()->field1();
    account->setFocus(Qt::OtherFocusReason);
}

void ZVPreferenceCloudLoginViewController::switchLoginMethod()
{
    m_view->switchLoginMethod();
}

void ZVPreferenceCloudLoginViewController::setReachabilitySource(std::function<bool()> source)
{
    reachabilitySource() = std::move(source);
}

bool ZVPreferenceCloudLoginViewController::networkReachable()
{
    if (reachabilitySource())
        return reachabilitySource()();
    // The shell's watcher is the process-wide one; none or an unknown answer counts as reachable.
    const QNetworkInformation *information = QNetworkInformation::instance();
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void ZVPreferenceCloudLoginViewController::markField(ZVOneLineInputField *input, const QString &key)
{
    input->setRedBorder(true);
    input->setError(platform::L(key));
}

// Gathers the form into one request. A phone goes out with its prefix and a space, so "+86" and
// "123" become "+86 123" with accountType true. If an e-mail is filled in as well, it replaces the
// phone and accountType becomes false.
void ZVPreferenceCloudLoginViewController::login()
{
    if (!networkReachable()) {
        markField(m_view->passwordTF(), QStringLiteral("Preference.Cloud.NoNetwork"));
        return;
    }
    const QString phone = m_view->phoneTF()->field1()->text();
    const QString mail = m_view->emailTF()->field1()->text();
    QString userName;
    if (!phone.isEmpty())
        userName = QStringLiteral("%1 %2").arg(m_countryCode, phone);
    bool accountType = true;
    if (!mail.isEmpty()) {
        userName = mail;
        accountType = false;
    }
    QString captcha;
    // The captcha is sent only while its row is shown; otherwise the string stays empty.
    if (m_view->showCaptcha() && !m_view->captchaTF()->field1()->text().isEmpty())
        captcha = m_view->captchaTF()->field1()->text();
    // Disabled before the request is handed over, so that neither a click nor Enter can start a
    // second one while it runs.
    m_view->loginBtn()->setEnabled(false);
    const QString password = m_view->passwordTF()->field1()->text();
    ZVCloudAccountManager::shareInstance()->loginWithUserNamePasswordCaptchaAccountTypeAndEndBlk(
        userName, password, captcha, accountType,
        {this, [this](const QVariantMap &result) { handleLoginResult(result); }});
}

void ZVPreferenceCloudLoginViewController::handleLoginResult(const QVariantMap &result)
{
    // Comes before any branch, so the button is given back whatever the result was.
    m_view->loginBtn()->setEnabled(true);
    if (result.value(QStringLiteral("success")).toBool()) {
        endSheet();
        return;
    }
    // A result without an errcode reads as 0, matches no case and ends in the general alert.
    const qint64 errorNumber = result.value(QStringLiteral("errcode")).toLongLong();
    switch (errorNumber) {
    case 1205:
        markField(m_view->phoneTF(), QStringLiteral("Preference.Cloud.VKHint.UnregisterPhone"));
        return;
    case 1208:
        markField(m_view->emailTF(), QStringLiteral("Preference.Cloud.VKHint.UnregisterMail"));
        return;
    case 1107:
        markField(m_view->passwordTF(), QStringLiteral("Preference.Cloud.VKHint.InvalidPassword"));
        return;
    case 1502:
        // Three situations: the row is shown, so the input is marked; an address is known but the
        // row is hidden, so the picture is fetched again; or no address is known yet, so it is
        // taken from the result.
        if (!m_captchaURL.isEmpty() && m_view->showCaptcha()) {
            markField(m_view->captchaTF(), QStringLiteral("Preference.Cloud.VKHint.PlsInputCaptcha"));
        } else if (!m_captchaURL.isEmpty()) {
            // The first picture never arrived, so the row is still hidden:
            // fetch it again rather than mark an input the user cannot see.
            showCaptchaWithUrl(m_captchaURL);
        } else {
            // A missing level in response, data, captcha turns into an empty map and finally an
            // empty string, so an incomplete answer just shows no captcha.
            const QString url = result.value(QStringLiteral("response"))
                                    .toMap()
                                    .value(QStringLiteral("data"))
                                    .toMap()
                                    .value(QStringLiteral("captcha"))
                                    .toString();
            if (!url.isEmpty()) {
                // Kept before the fetch starts, so if the picture fails to arrive, the next 1502
                // finds the address and tries again.
                m_captchaURL = url;
                showCaptchaWithUrl(url);
            }
        }
        return;
    case 1301:
        markField(m_view->captchaTF(), QStringLiteral("Preference.Cloud.VKHint.CaptchaBadFormat"));
        return;
    case 1302:
        markField(m_view->captchaTF(), QStringLiteral("Preference.Cloud.VKHint.InvalidCaptcha"));
        return;
    case 1303:
        // The fetch runs in the background, so the hint appears first and the new picture follows.
        refreshCaptcha();
        markField(m_view->captchaTF(), QStringLiteral("Preference.Cloud.VKHint.RefreshCaptcha"));
        return;
    case 901:
        ZVNetworkErrorManager::showErrorAlertWithHostTypeErrorCode(2, 901);
        return;
    default:
        break;
    }
    // A cloud that never answered has no error number to show: the user is
    // told it cannot be reached instead of "error code:0".
    const QString text = result.value(QStringLiteral("unreachable")).toBool()
                             ? platform::L(QStringLiteral("Preference.Cloud.VKHint.CloudUnreachable"))
                             : QStringLiteral("%1 %2:%3")
                                   .arg(platform::L(QStringLiteral("Preference.Cloud.VKHint.BadRequest")),
                                        platform::L(QStringLiteral("Preference.Cloud.ErrorCode")))
                                   .arg(errorNumber);
    // Reached by error numbers without a case of their own. An errcode of 1999, for example, gives
    // the two localized texts followed by ":1999".
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Preference.Cloud.VKHint.LoginFailed"));
    alert.informative = text;
    alert.buttons = {QStringLiteral("OK")};
    platform::Prompter::current().runAlert(alert);
}

// Calls done with false before returning if the address is refused, and otherwise later, from the
// event loop, so callers must not count on either order. If the controller is destroyed before the
// reply finishes, done is not called.
void ZVPreferenceCloudLoginViewController::fetchCaptcha(const QString &url,
                                                        std::function<void(bool ok, const QByteArray &body)> done)
{
    const QUrl address(url);
    if (address.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 || address.host().isEmpty()) {
        ZVLogger::warning(
            QStringLiteral("captcha not fetched: not an https address (%1)").arg(ZVNetworkAgent::loggableURL(address)));
        done(false, {});
        return;
    }
    QNetworkRequest request(address);
    request.setRawHeader("Device-Id", ZVNetworkUtil::getDeviceID().toUtf8());
    // Counts time without any data moving, so a slow picture that keeps arriving may take longer
    // than this.
    request.setTransferTimeout(kCaptchaTimeoutMilliseconds);
    request.setSslConfiguration(ZVNetworkConfig::sslConfiguration());
    // Redirects may not go from https down to http, so the check on the first address holds for
    // the whole chain.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_session->get(request);
    // Having this as the context drops the connection when the controller dies, which matters
    // because the callbacks passed in use the controller.
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // A reply must not be deleted directly inside its own finished signal. The deferred delete
        // also keeps it readable for the rest of this block.
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError;
        if (!ok)
            ZVLogger::debug(QStringLiteral("captcha fetch failed: %1").arg(reply->errorString()));
        done(ok, ok ? reply->readAll() : QByteArray());
    });
}

// Brings up the captcha row, but only once a picture has arrived; on failure the form stays as it
// was. Each success adds 55 to the height, 400 becoming 455, so a new picture for a row already
// shown goes through refreshCaptcha(), which leaves the size alone.
void ZVPreferenceCloudLoginViewController::showCaptchaWithUrl(const QString &url)
{
    fetchCaptcha(url, [this](bool ok, const QByteArray &body) {
        if (!ok)
            return;
        m_view->setShowCaptcha(true);
        // Before a dialog exists the form itself is resized, and it is moved back on screen only
        // if it is a window of its own.
        QWidget *frame = m_loginWindow ? static_cast<QWidget *>(m_loginWindow) : m_view.data();
        // Taller downwards from where it is, and still wholly on screen.
        frame->resize(frame->width(), frame->height() + 55);
        if (frame->isWindow())
            ZVWindowPlacement::keepOnScreen(frame);
        m_view->resizeSubviewsWithOldSize();
        m_view->captchaBtn()->setImage(QImage::fromData(body));
        m_view->captchaBtn()->update();
    });
}

void ZVPreferenceCloudLoginViewController::refreshCaptcha()
{
    if (m_captchaURL.isEmpty())
        return;
    fetchCaptcha(m_captchaURL, [this](bool ok, const QByteArray &body) {
        // A failed refresh clears the picture, so the old one does not stay up as if it were still
        // current.
        m_view->captchaBtn()->setImage(ok ? QImage::fromData(body) : QImage());
        m_view->captchaBtn()->update();
    });
}

// The prefix picks the rule: "+86" has a check of its own and other prefixes share the global one.
// The same digits can therefore be valid under one country and not under another.
bool ZVPreferenceCloudLoginViewController::phoneIsValid(const QString &phone) const
{
    return m_countryCode == QLatin1String("+86") ? NSStringRegularExpression::isValidPhoneNumber(phone)
                                                 : NSStringRegularExpression::isValidGlobalPhoneNumber(phone);
}

// The e-mail check runs second and so decides when both fields are filled, just as login() sends
// the e-mail in that case. With a valid phone and a malformed e-mail the button ends up disabled.
void ZVPreferenceCloudLoginViewController::refreshLoginBtnState()
{
    const QString phone = m_view->phoneTF()->field1()->text();
    const QString mail = m_view->emailTF()->field1()->text();
    const bool passwordOK = NSStringRegularExpression::isValidPassword(m_view->passwordTF()->field1()->text());
    if (!phone.isEmpty())
        m_view->loginBtn()->setEnabled(phoneIsValid(phone) && passwordOK);
    if (!mail.isEmpty())
        m_view->loginBtn()->setEnabled(NSStringRegularExpression::isValidEmail(mail) && passwordOK);
}

void ZVPreferenceCloudLoginViewController::accountFieldTextDidChange(QObject *field)
{
    ZVAccountField *input = nullptr;
    if (field == m_view->phoneTF()->field1())
        input = m_view->phoneTF();
    else if (field == m_view->emailTF()->field1())
        input = m_view->emailTF();
    // Typing takes back the hint on the field being edited, so an old error does not stay beside
    // new text. The button is refreshed below whether or not the field was recognised.
    if (input) {
        input->setRedBorder(false);
        input->setError(QString());
    } else {
        ZVLogger::debug(QStringLiteral("error notification = %1").arg(field ? field->objectName() : QString()));
    }
    refreshLoginBtnState();
}

// Checks an account field when the user leaves it. A valid entry changes nothing here, because
// typing has already cleared any earlier mark.
void ZVPreferenceCloudLoginViewController::accountFieldEndEditing(QObject *field)
{
    ZVAccountField *input = nullptr;
    bool valid = true;
    QString hint;
    if (field == m_view->phoneTF()->field1()) {
        input = m_view->phoneTF();
        valid = phoneIsValid(input->field1()->text());
        hint = QStringLiteral("Preference.Cloud.VKHint.PhoneFormatWrong");
    } else if (field == m_view->emailTF()->field1()) {
        input = m_view->emailTF();
        valid = NSStringRegularExpression::isValidEmail(input->field1()->text());
        hint = QStringLiteral("Preference.Cloud.VKHint.MailFormatWrong");
    } else {
        ZVLogger::debug(QStringLiteral("error notification = %1").arg(field ? field->objectName() : QString()));
        return;
    }
    // Tested before validity: an empty field is left unmarked even if the format check turned it
    // down, so passing through the form shows no errors.
    if (input->field1()->text().isEmpty()) {
        input->setRedBorder(false);
        input->setError(QString());
    } else if (!valid) {
        markField(input, hint);
    }
}

// Enter logs in from the captcha field only; in the phone and e-mail fields it does nothing here.
void ZVPreferenceCloudLoginViewController::accountFieldEnterAction(ZVAccountField *input)
{
    if (input == m_view->captchaTF())
        m_view->loginBtn()->click();
}

void ZVPreferenceCloudLoginViewController::passwordFieldTextDidChange(ZVPasswordField *)
{
    refreshLoginBtnState();
}

void ZVPreferenceCloudLoginViewController::passwordFieldEnterAction(ZVPasswordField *)
{
    // click() has no effect on a disabled button, so Enter obeys the same input checks and the
    // same wait for a running request as the mouse does.
    m_view->loginBtn()->click();
}

void ZVPreferenceCloudLoginViewController::chooseCountry()
{
    // Each opening makes a new selector and the last one is discarded, so the list starts from the
    // current country code and name.
    if (m_countrySelVC)
        m_countrySelVC->deleteLater();
    m_countrySelVC = new ZVPRCountrySelectViewController(this);
    m_countrySelVC->refreshCountrySelectionWithCodeAndCountryENName(m_countryCode, m_countryNameEn);
    QWidget *window = m_loginWindow ? static_cast<QWidget *>(m_loginWindow) : m_view->window();
    m_countrySelVC->popover()->displayPopoverInWindowAtPoint(window, windowPointForCountryBtn(m_view->countryBtn()));
}

QPointF ZVPreferenceCloudLoginViewController::windowPointForCountryBtn(QWidget *button) const
{
    QWidget *window = button->window();
    // QRectF::bottom() is top plus height, where QRect's would be one less. With a window 400 high
    // and a button at (50, 100) sized 60 by 20, the bottom is 120 and the result is (80, 276).
    const QRectF frame(QPointF(button->mapTo(window, QPoint(0, 0))), QSizeF(button->size()));
    // Bottom-left space of the window: 4 points below the button's bottom edge, at its centre.
    return QPointF(frame.center().x(), window->height() - frame.bottom() - 4);
}

void ZVPreferenceCloudLoginViewController::changeCountry(QObject *object)
{
    // The cast gives null for a null object and for any other type, and both are ignored below.
    auto *country = qobject_cast<ZVCountryViewModel *>(object);
    // The choice is announced to every login controller; one whose sheet is
    // already gone with its window has nothing to show it in.
    if (!country || !m_view)
        return;
    m_countryNameEn = country->country_name_en();
    m_view->refreshRightBtnTitle(platform::L(m_countryNameEn));
    // From here on login() sends the new prefix and phoneIsValid() goes by its rule.
    m_countryCode = country->country_state_code();
    ZVLogger::debug(QStringLiteral("select country state code = %1,country_name = %2")
                        .arg(m_countryCode, country->country_name_cn()));
    m_view->phoneTF()->leftAccessoryTF()->setText(m_countryCode);
    m_view->phoneTF()->resizeSubviewsWithOldSize(m_view->phoneTF()->size());
    // Only a controller that has opened a selector has a popover to close; the others just take
    // over the new country.
    if (m_countrySelVC && m_countrySelVC->popover()) {
        // Set before closing so that the popover goes away without an animation.
        m_countrySelVC->popover()->setAnimates(false);
        m_countrySelVC->popover()->closePopover();
        m_countrySelVC->setPopover(nullptr);
    }
}
