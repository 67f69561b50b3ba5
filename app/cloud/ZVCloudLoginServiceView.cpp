/*
 * Lays out the sheet as one column hanging from the icon, each frame taking its height from the
 * one above, so moving the icon shifts the whole chain down to Cancel. The constructor creates the
 * controls and runs the first layout, and later resizes repeat it. The separator is painted
 * instead of being a widget, at its own fixed height, and does not follow the chain. The buttons
 * get no click handling here.
 */
#include "cloud/ZVCloudLoginServiceView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/Localization.h"

#include <QPainter>

using ZVCloudPaneSupport::place;

ZVCloudLoginServiceView::ZVCloudLoginServiceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCloudLoginServiceView"));
    m_icon = ZVCloudPaneSupport::imageLabel(this, QStringLiteral("icon"), QStringLiteral("PreferenceCloud"));
    m_icon->resize(94, 82);

    m_title = ZVCloudPaneSupport::label(
        this, QStringLiteral("title"), platform::L(QStringLiteral("Preference.Cloud.ServiceTitle")),
        NSFontTypography::zorviaHugeSmallBoldDataFont(), NSColorTandemoTheme::TDVKFieldInputDarkColor(),
        Qt::AlignHCenter | Qt::AlignTop);

    m_subtitle =
        ZVCloudPaneSupport::label(this, QStringLiteral("subtitle"), QString(), NSFontTypography::zorviaDataFont(),
                                  NSColorTandemoTheme::TDPreferenceSubTitleColor());
    // The label is created empty because its text goes in here, together with the extra space
    // between lines.
    ZVCloudPaneSupport::setSpacedText(m_subtitle, platform::L(QStringLiteral("Preference.Cloud.LoginServiceSubtitle")),
                                      8);

    m_registerBtn = ZVCloudPaneSupport::button(this, QStringLiteral("registerBtn"),
                                               platform::L(QStringLiteral("Preference.Cloud.RegisterTitle")));
    m_registerBtn->resize(140, 30);
    m_loginBtn = ZVCloudPaneSupport::button(this, QStringLiteral("loginBtn"),
                                            platform::L(QStringLiteral("Preference.Cloud.LoginTitle")));
    m_loginBtn->setBlue(true);
    m_cancelBtn = ZVCloudPaneSupport::button(this, QStringLiteral("cancelBtn"), platform::L(QStringLiteral("Cancel")));

    resize(420, 497);
    // The sheet is still hidden, so its resize event waits until it is shown; this call gives the
    // controls their frames now.
    resizeSubviewsWithOldSize();
}

void ZVCloudLoginServiceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

// Counted from the bottom, the icon at 370 puts the title at 318, the subtitle at 211, register at
// 131, log in at 81 and Cancel at 17. Cancel ends at 41, which leaves the line at kLineY = 63
// between it and the log-in button; a changed offset must keep that gap. Widths follow the sheet
// with 22 on each side.
void ZVCloudLoginServiceView::resizeSubviewsWithOldSize()
{
    const qreal w = width();
    const QRectF icon((w - 94) / 2, 370, 94, 94);
    const QRectF title(0, icon.y() - 52, w, 23);
    const QRectF subtitle(22, title.y() - 107, w - 44, 67);
    const QRectF registerButton(22, subtitle.y() - 80, w - 44, 40);
    const QRectF loginButton(22, registerButton.y() - 50, w - 44, 40);
    place(m_icon, icon);
    place(m_title, title);
    place(m_subtitle, subtitle);
    place(m_registerBtn, registerButton);
    place(m_loginBtn, loginButton);
    place(m_cancelBtn, QRectF(w / 2 + 90, loginButton.y() - 64, 89, 24));
}

// The white fill comes first, or it would cover the line. The painter counts from the top, so
// kLineY is subtracted from the height: at 497 the line is drawn at 434. Child widgets paint after
// their parent and stay on top.
void ZVCloudLoginServiceView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0, 0, 0, int(0.05 * 255)));
    const qreal y = height() - kLineY;
    painter.drawLine(QPointF(25, y), QPointF(width() - 25, y));
}
