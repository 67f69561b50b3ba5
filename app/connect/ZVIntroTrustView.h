#pragma once
// The trust pages that cover the connect-a-phone page: the waiting page
// (picture, "Please choose to trust the computer in the phone", a text that
// names the phone, Cancel) while a phone asks its user to trust this
// computer, and the failure page (picture, "Connection Failed", the reason by
// the handshake error's code, Re-Search). The view only shows and reports
// clicks through the blocks the page gives; blocks stay stored after they
// run and are dropped on "AppDidEnterMainControllerNotification".
//
// Geometry is bottom-left, as the layout rules are written: the rectangles
// are in midView, an 800 x 580 area kept centred. Main thread.

#include "connect/ZVIntroView.h"

#include <QPointer>
#include <functional>

class QLabel;
class ZVButton;
namespace platform {
class Error;
}

class ZVIntroTrustView : public ZVIntroView
{
    Q_OBJECT
public:
    using Block = std::function<void()>;
    static inline const QString AppDidEnterMainControllerNotification =
        QStringLiteral("AppDidEnterMainControllerNotification");

    explicit ZVIntroTrustView(QWidget *parent = nullptr);
    ~ZVIntroTrustView() override;

    void showWaitingPageWithPhoneTitleCancel(const QString &phoneTitle, Block cancel);
    void showFailPageWithPhoneTitleWithErrorBack(const QString &phoneTitle, const platform::Error *error, Block back);

    Q_INVOKABLE void cancelButtonClick(QObject *sender = nullptr);
    Q_INVOKABLE void backButtonClick(QObject *sender = nullptr);

    // Rectangles in midView, bottom-left.
    QRectF imageViewRect() const;
    QRectF titleFieldRect() const;
    QRectF infoTextFieldRect() const;
    QRectF backButtonRect() const;
    QRectF cancelButtonRect() const;
    // midView's frame in this view, bottom-left.
    QRectF midViewFrame() const;

    QWidget *midView() const { return m_midView; }
    QLabel *imageView() const { return m_imageView; }
    QLabel *titleField() const { return m_titleField; }
    QLabel *infoTextField() const { return m_infoTextField; }
    ZVButton *cancelButton() const { return m_cancelButton; }
    ZVButton *backButton() const { return m_backButton; }
    QString imageName() const { return m_imageName; }
    bool hasCancelButtonBlock() const { return bool(m_cancelButtonBlock); }
    bool hasBackButtonBlock() const { return bool(m_backButtonBlock); }

    // The info text of a failure with the code (no error: "Wifi connection failed.").
    static QString failureTextKey(const platform::Error *error);
    // The text with its first "%@" replaced by the phone title, once (a title
    // that itself holds "%@" is not filled again); no title: "手机名称".
    static QString fillPhoneTitle(const QString &text, const QString &phoneTitle);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setPicture(const QString &name);
    void relayout();

    QWidget *m_midView = nullptr;
    QLabel *m_imageView = nullptr;
    QLabel *m_titleField = nullptr;
    QLabel *m_infoTextField = nullptr;
    ZVButton *m_cancelButton = nullptr;
    ZVButton *m_backButton = nullptr;
    QString m_imageName;
    qreal m_pictureHeight = 0;
    Block m_cancelButtonBlock;
    Block m_backButtonBlock;
};
