/*
 * Builds the invalid-login content in one pass: first the child widgets, then their fixed frames,
 * each row stacked on the one below it. Clicks are not handled here; the owner connects to the two
 * buttons.
 */
#include "cloud/ZVInvalidTokenView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/Localization.h"

using ZVCloudPaneSupport::place;

ZVInvalidTokenView::ZVInvalidTokenView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVInvalidTokenView"));
    // place measures from this view's height, so the size has to be set before the frames below.
    resize(frame.size().toSize());
    m_icon = ZVCloudPaneSupport::imageLabel(this, QStringLiteral("icon"), QStringLiteral("ZV_Invalid_Token"));
    m_cancelBtn = ZVCloudPaneSupport::button(this, QStringLiteral("cancelBtn"), platform::L(QStringLiteral("Cancel")));
    m_okBtn = ZVCloudPaneSupport::button(this, QStringLiteral("okBtn"), platform::L(QStringLiteral("OK")));
    m_okBtn->setBlue(true);
    m_introduction =
        ZVCloudPaneSupport::label(this, QStringLiteral("introduction"), QString(), NSFontTypography::zorviaNormalFont(),
                                  NSColorTandemoTheme::TDVKFieldInputDarkColor());
    // The label was made empty because this call switches it to wrapped rich text and sets the
    // text itself.
    ZVCloudPaneSupport::setSpacedText(m_introduction,
                                      platform::L(QStringLiteral("Preference.Cloud.InvalidToken.Introduce")), 6);
    m_title = ZVCloudPaneSupport::label(
        this, QStringLiteral("title"), platform::L(QStringLiteral("Preference.Cloud.InvalidToken")),
        NSFontTypography::zorviaNormalPlusBoldFont(), NSColorTandemoTheme::TDVKFieldInputDarkColor());

    // The frames are fixed for the window's 471 x 174 points.
    const QRectF cancel(257, 20, 93, 25);
    // OK starts at 257 + 93 + 8 = 358, the introduction at 20 + 25 + 20 = 65 and the title at 65 +
    // 50 + 20 = 135, which ends at 151 of 174.
    const QRectF ok(cancel.x() + cancel.width() + 8, 20, 93, 25);
    const QRectF introduction(115, cancel.y() + cancel.height() + 20, 326, 50);
    const QRectF title(115, introduction.y() + introduction.height() + 20, 326, 16);
    place(m_icon, QRectF(33, 103, 59, 45));
    place(m_cancelBtn, cancel);
    place(m_okBtn, ok);
    place(m_introduction, introduction);
    place(m_title, title);
}
