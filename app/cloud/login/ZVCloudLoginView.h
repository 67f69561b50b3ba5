#pragma once
// The login form: service icon, title, the phone input (with its dialling
// prefix and country button) or the e-mail input, the password input, the
// captcha row when the service asks for one, the login button, the web-login
// row, the forgot-password and switch links and Cancel. It owns the switch
// between phone and e-mail login, the captcha row's visibility and the Tab
// order of its inputs; what the inputs mean is the sheet controller's job.
// Geometry is computed bottom-left (y grows upwards) and converted once per
// widget. The captcha row adds 55 points at the top: the inputs move up, the
// login button and everything below keep their places.

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVAccountField.h"
#include "Views/ZVPasswordField.h"
#include "cloud/login/ZVCaptchaButton.h"
#include "cloud/login/ZVLoginOAuthView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <functional>

class ZVCloudLoginView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCloudLoginView(QWidget *parent = nullptr);

    bool showCaptcha() const { return m_showCaptcha; }
    // Shows or hides the captcha input and button and rebuilds the Tab
    // order; the layout follows the next resize (the sheet grows the window).
    void setShowCaptcha(bool show);
    bool isPhoneLoginWay() const { return m_isPhoneLoginWay; }

    void switchLoginMethod();
    void switchToMailLogin();
    void switchToPhoneLogin();
    // The country button's title: the text and two spaces.
    void refreshRightBtnTitle(const QString &title);
    void forgetPassword();

    ZVAccountField *phoneTF() const { return m_phoneTF; }
    ZVAccountField *emailTF() const { return m_emailTF; }
    ZVPasswordField *passwordTF() const { return m_passwordTF; }
    ZVAccountField *captchaTF() const { return m_captchaTF; }
    ZVCaptchaButton *captchaBtn() const { return m_captchaBtn; }
    QPushButton *switchLoginWayBtn() const { return m_switchLoginWayBtn; }
    QPushButton *forgetPasswordBtn() const { return m_forgetPassword; }
    QPushButton *countryBtn() const { return m_countryBtn; }
    ZVButton *cancelBtn() const { return m_cancelBtn; }
    ZVButton *loginBtn() const { return m_loginBtn; }
    ZVLoginOAuthView *loginOAuthView() const { return m_loginOAuthView; }
    QLabel *iconView() const { return m_iconView; }
    QLabel *introTitleTF() const { return m_introTitleTF; }
    QLabel *loginHintTF() const { return m_loginHintTF; }

    // A widget's frame in the form's bottom-left space.
    QRectF frameBL(const QWidget *widget) const;
    // The inner fields in Tab order, starting at the visible account input.
    QList<QWidget *> keyViewLoop() const;

    void resizeSubviewsWithOldSize();

    // Opens an address in the user's browser; tests put a recorder in place.
    static void openInBrowser(const QUrl &url);
    static void setBrowserOpener(std::function<void(const QUrl &)> opener); // empty: the desktop's
    // "https://" + the account web host + path.
    static QUrl accountWebURL(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *highlightBtnWithTitle(const QString &title);
    QPushButton *rightSelectBtn();
    static void setCountryTitle(QPushButton *button, const QString &title);
    void setLinkTitle(QPushButton *button, const QString &title);
    void rebuildKeyViewLoop();
    // One account input shown with its marks cleared, the other hidden and emptied.
    void showAccountInput(ZVAccountField *shown, ZVAccountField *hidden);
    void place(QWidget *widget, const QRectF &bottomLeft);

    QPointer<QLabel> m_iconView;
    QPointer<QLabel> m_introTitleTF;
    QPointer<QLabel> m_loginHintTF;
    QPointer<QPushButton> m_forgetPassword;
    bool m_isPhoneLoginWay = true;
    bool m_showCaptcha = false;
    QPointer<ZVAccountField> m_phoneTF;
    QPointer<ZVAccountField> m_emailTF;
    QPointer<ZVPasswordField> m_passwordTF;
    QPointer<ZVAccountField> m_captchaTF;
    QPointer<ZVCaptchaButton> m_captchaBtn;
    QPointer<QPushButton> m_switchLoginWayBtn;
    QPointer<QPushButton> m_countryBtn;
    QPointer<ZVButton> m_cancelBtn;
    QPointer<ZVButton> m_loginBtn;
    QPointer<ZVLoginOAuthView> m_loginOAuthView;
};
