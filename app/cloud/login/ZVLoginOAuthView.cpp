/*
 * Lays out three equally sized icon buttons symmetrically around the centre of the row. A change
 * of size, gap or icon width runs the same layout from the current values, so the setters may be
 * called in either order.
 */
#include "cloud/login/ZVLoginOAuthView.h"

#include "Categories/NSImage+FinderImage.h"
#include "platform/Geometry.h"

ZVLoginOAuthView::ZVLoginOAuthView(const QRect &frame, QWidget *parent) : ZVWhiteView(parent)
{
    setGeometry(frame);
    const auto make = [this](const QString &name) {
        auto *button = new OAButton(this);
        button->resize(16, 16);
        button->setObjectName(name);
        // One name yields both images: "QQ" gives PR_Cloud_Login_QQ_Normal_16 and
        // PR_Cloud_Login_QQ_Hover_16.
        button->setNormalImage(NSImageFinderImage::imageNamed(QStringLiteral("PR_Cloud_Login_%1_Normal_16").arg(name)));
        button->setHoverImage(NSImageFinderImage::imageNamed(QStringLiteral("PR_Cloud_Login_%1_Hover_16").arg(name)));
        return button;
    };
    m_wechatBtn = make(QStringLiteral("Wechat"));
    m_weiboBtn = make(QStringLiteral("Weibo"));
    m_qqBtn = make(QStringLiteral("QQ"));
    // The layout uses all three buttons, so it must come after they are made.
    resizeSubviewsWithOldSize();
}

void ZVLoginOAuthView::setIconGap(qreal gap)
{
    m_iconGap = gap;
    resizeSubviewsWithOldSize();
}

void ZVLoginOAuthView::setIconWidth(qreal width)
{
    m_iconWidth = width;
    resizeSubviewsWithOldSize();
}

void ZVLoginOAuthView::resizeEvent(QResizeEvent *event)
{
    ZVWhiteView::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

void ZVLoginOAuthView::resizeSubviewsWithOldSize()
{
    const qreal w = m_iconWidth;
    const qreal g = m_iconGap;
    // With a width of 200, icons of 16 and a gap of 31, the middle icon starts at 92, the left one
    // at 45 and the right one at 139.
    const qreal weiboX = width() / 2.0 - w / 2;
    const qreal y = height() / 2.0 - w / 2;
    const auto place = [this, w, y](OAButton *button, qreal x) {
        button->setGeometry(platform::Geometry::flipped(QRectF(x, y, w, w), height()).toRect());
    };
    place(m_weiboBtn, weiboX);
    place(m_wechatBtn, weiboX - g - w);
    place(m_qqBtn, weiboX + w + g);
}
