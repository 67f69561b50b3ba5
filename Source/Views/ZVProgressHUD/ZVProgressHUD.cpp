/*
 * Turns the general overlay into a toast: its own box is made transparent, a ZVToastView supplies
 * the content, and a delayed hide ends in removal and deletion, so callers need not delete the
 * returned pointer.
 */
#include "Views/ZVProgressHUD/ZVProgressHUD.h"

#include "Views/ZVProgressHUD/ZVToastView.h"

ZVProgressHUD *ZVProgressHUD::showHUDAddedToWithMsgBottomMarginAnimated(QWidget *host, const QString &message,
                                                                        double bottomMargin, bool animated)
{
    ZVProgressHUD *hud = showHUDAddedToAnimated<ZVProgressHUD>(host, animated);
    hud->setMode(ModeCustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setColor(Qt::transparent);
    hud->setDismissible(true);
    auto *toast = new ZVToastView;
    // Must precede setCustomView(), which keeps the frame the view already has.
    toast->setGeometry(host ? host->rect() : QRect());
    toast->setMessage(message);
    toast->setBottomMargin(bottomMargin);
    hud->setCustomView(toast);
    hud->hideAnimatedAfterDelay(true, kToastSeconds);
    return hud;
}

ZVProgressHUD *ZVProgressHUD::showHUDAddedToWithMsgAnimated(QWidget *host, const QString &message, bool animated)
{
    return showHUDAddedToWithMsgBottomMarginAnimated(host, message, 20, animated);
}
