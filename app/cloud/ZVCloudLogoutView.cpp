/*
 * Arranges the logout question in two groups: the icon with the text to its right, and the two
 * buttons below. The constructor fills the labels, fixes a starting size of 420 by 228 and lays
 * out once; each resize runs the same layout. The button clicks are not handled here.
 */
#include "cloud/ZVCloudLogoutView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/Localization.h"

using ZVCloudPaneSupport::place;

ZVCloudLogoutView::ZVCloudLogoutView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCloudLogoutView"));
    m_icon = ZVCloudPaneSupport::imageLabel(this, QStringLiteral("icon"), QStringLiteral("ZV_Logout_Icon"));
    m_title = ZVCloudPaneSupport::label(
        this, QStringLiteral("title"), platform::L(QStringLiteral("Preference.Cloud.LogoutTitle")),
        NSFontTypography::zorviaNormalPlusBoldFont(), NSColorTandemoTheme::TDVKFieldInputDarkColor());
    m_introduction =
        ZVCloudPaneSupport::label(this, QStringLiteral("introduction"), QString(), NSFontTypography::zorviaNormalFont(),
                                  NSColorTandemoTheme::TDVKFieldInputDarkColor());
    ZVCloudPaneSupport::setSpacedText(m_introduction, platform::L(QStringLiteral("Preference.Cloud.LogoutIntroduce")),
                                      7);
    m_cancelBtn = ZVCloudPaneSupport::button(this, QStringLiteral("cancelBtn"), platform::L(QStringLiteral("Cancel")));
    // A provisional size; the layout makes Cancel 90 by 25, the same as OK.
    m_cancelBtn->resize(60, 30);
    m_okBtn = ZVCloudPaneSupport::button(this, QStringLiteral("okBtn"), platform::L(QStringLiteral("OK")));
    m_okBtn->setBlue(true);
    resize(420, 228);
    resizeSubviewsWithOldSize();
}

void ZVCloudLogoutView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

// Reads neither width nor height, so the frames suit the 420 by 228 sheet and stay at the bottom
// left of a larger one. OK starts at 210 + 90 + 8 = 308 and ends at 398, 22 short of the right
// edge. The introduction starts at (18 + 59 + 26, 20 + 25 + 27) = (103, 72), and the title sits
// above it at 72 + 65 + 20 = 157.
void ZVCloudLogoutView::resizeSubviewsWithOldSize()
{
    const QRectF icon(18, 130, 59, 45);
    const QRectF cancel(210, 20, 90, 25);
    const QRectF ok(cancel.x() + cancel.width() + 8, 20, 90, 25);
    const QRectF introduction(icon.x() + icon.width() + 26, ok.y() + ok.height() + 27, 303, 65);
    const QRectF title(introduction.x(), introduction.y() + introduction.height() + 20, 200, 23);
    place(m_icon, icon);
    place(m_cancelBtn, cancel);
    place(m_okBtn, ok);
    place(m_introduction, introduction);
    place(m_title, title);
}
