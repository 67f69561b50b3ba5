#pragma once
// The web-login row of the login form: the WeChat, Weibo and QQ icons from
// left to right, centred in the row, each iconWidth square with iconGap
// between them. Clicks go to the callbacks the sheet sets on the icons.

#include "Views/ZVWhiteView.h"
#include "cloud/login/OAButton.h"

#include <QPointer>

class ZVLoginOAuthView : public ZVWhiteView
{
    Q_OBJECT
public:
    explicit ZVLoginOAuthView(const QRect &frame, QWidget *parent = nullptr);

    OAButton *wechatBtn() const { return m_wechatBtn; }
    OAButton *weiboBtn() const { return m_weiboBtn; }
    OAButton *qqBtn() const { return m_qqBtn; }
    qreal iconGap() const { return m_iconGap; }
    void setIconGap(qreal gap);
    qreal iconWidth() const { return m_iconWidth; }
    void setIconWidth(qreal width);

    // Places the icons for the current size (bottom-left arithmetic).
    void resizeSubviewsWithOldSize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<OAButton> m_wechatBtn;
    QPointer<OAButton> m_weiboBtn;
    QPointer<OAButton> m_qqBtn;
    qreal m_iconGap = 31;
    qreal m_iconWidth = 16;
};
