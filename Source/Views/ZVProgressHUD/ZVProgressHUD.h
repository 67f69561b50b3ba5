#pragma once
// A toast over a view: a short message in a box near the bottom of the host
// view that stays 3 seconds, then fades out and removes itself. A mouse press
// on it takes it away at once; hideHUDForViewAnimated takes it away early.

#include "Views/ZVProgressHUD/ZVHUDOverlay.h"

class ZVProgressHUD : public ZVHUDOverlay
{
    Q_OBJECT
public:
    using ZVHUDOverlay::ZVHUDOverlay;

    static constexpr double kToastSeconds = 3.0;

    static ZVProgressHUD *showHUDAddedToWithMsgBottomMarginAnimated(QWidget *host, const QString &message,
                                                                    double bottomMargin, bool animated);
    // Bottom margin 20.
    static ZVProgressHUD *showHUDAddedToWithMsgAnimated(QWidget *host, const QString &message, bool animated);
};
