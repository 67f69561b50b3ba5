/*
 * Presents the service with a picture, a title, an introduction and a single button. The picture
 * and the texts keep their distance from the panel's centre line, while the button keeps to the
 * right edge. The constructor fits the button to its title before the first layout, because every
 * layout reads the button's current width.
 */
#include "cloud/ZVCloudOpenServiceView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/Localization.h"

using ZVCloudPaneSupport::place;

ZVCloudOpenServiceView::ZVCloudOpenServiceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCloudOpenServiceView"));
    m_cloudImage =
        ZVCloudPaneSupport::imageLabel(this, QStringLiteral("cloudImage"), QStringLiteral("PreferenceCloud"));
    m_cloudImage->resize(100, 100);

    m_serviceTitle = ZVCloudPaneSupport::label(
        this, QStringLiteral("serviceTitle"), platform::L(QStringLiteral("Preference.Cloud.ServiceTitle")),
        NSFontTypography::zorviaNormalPlusBoldFont(), NSColorTandemoTheme::TDPreferenceTitleDarkColor());
    m_serviceTitle->adjustSize();

    m_introduction =
        ZVCloudPaneSupport::label(this, QStringLiteral("introduction"), QString(), NSFontTypography::zorviaDataFont(),
                                  NSColorTandemoTheme::TDVKFieldInputDarkColor());
    ZVCloudPaneSupport::setSpacedText(m_introduction, platform::L(QStringLiteral("Preference.Cloud.ServiceIntroduce")),
                                      8);

    m_openCloudSvrBtn = ZVCloudPaneSupport::button(this, QStringLiteral("openCloudSvrBtn"), QString());
    m_openCloudSvrBtn->resize(174, 28);
    m_openCloudSvrBtn->setBlue(true);
    m_openCloudSvrBtn->setFont(NSFontTypography::zorviaDataFont());
    m_openCloudSvrBtn->setTitle(platform::L(QStringLiteral("Preference.Cloud.OpenService")));
    // Has to follow the font and the title, since both decide the fitted width. A title changed
    // later needs another fit and another layout.
    m_openCloudSvrBtn->sizeToFit();

    resize(460, 220);
    resizeSubviewsWithOldSize();
}

void ZVCloudOpenServiceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

// The texts start 94 left of the centre and the picture 106 further left. At a width of 460 that
// is 136 and 30, with a gap of 26 after the 80-wide picture. The button's width is read and placed
// unchanged, so repeated layouts do not alter it. The introduction stands on the button: 17 + 30 +
// 27 = 74, ending at 154, below the title at 167.
void ZVCloudOpenServiceView::resizeSubviewsWithOldSize()
{
    const qreal w = width();
    const qreal c = w / 2 - 94;
    const qreal bw = m_openCloudSvrBtn->width();
    const QRectF button(w - bw - 24, 17, bw, 30);
    place(m_cloudImage, QRectF(c - 106, 119, 80, 80));
    place(m_serviceTitle, QRectF(c, 167, 304, 20));
    place(m_openCloudSvrBtn, button);
    place(m_introduction, QRectF(c, button.y() + button.height() + 27, 305, 80));
}
