#pragma once
// The content of the login-service sheet: the cloud icon, the service's
// title and a subtitle, "register" and "log in" buttons (the latter blue)
// and Cancel, on white with a faint line above Cancel. Laid out with the
// origin at the bottom left on every resize. Main thread.

#include "Views/Buttons/ZVButton.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZVCloudLoginServiceView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCloudLoginServiceView(QWidget *parent = nullptr);

    ZVButton *registerBtn() const { return m_registerBtn; }
    ZVButton *loginBtn() const { return m_loginBtn; }
    ZVButton *cancelBtn() const { return m_cancelBtn; }
    QLabel *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

    // The separator's height above the bottom edge.
    static constexpr qreal kLineY = 63;

    void resizeSubviewsWithOldSize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_subtitle;
    QPointer<ZVButton> m_registerBtn;
    QPointer<ZVButton> m_loginBtn;
    QPointer<ZVButton> m_cancelBtn;
};
