/*
 * Sets up a fixed-height bar with one title label and recomputes the label's frame whenever the
 * text or the bar's size changes. Both paths end in layoutTitle(), which measures the text anew.
 */
#include "home/TDHomeToolbarView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVTextField.h"
#include "platform/Geometry.h"

#include <QResizeEvent>

TDHomeToolbarView::TDHomeToolbarView(QWidget *parent) : ZVNavbarView(parent)
{
    resize(600, 47);
    setDrawBackgroud(false);
    setLeftMargin(10);
    setRightMargin(10);
    setBottomButtonY(9);
    m_toolbarTitle = new ZVTextField(this);
    m_toolbarTitle->setFont(NSFontTypography::zorviaLargePlusFont());
    m_toolbarTitle->setTextColor(NSColorTandemoTheme::TDMasterSidebarTitleTextColor());
    m_toolbarTitle->setBackgroundStyle(ZVTextField::BackgroundStyleRaised);
    m_toolbarTitle->setAlignment(Qt::AlignHCenter);
    m_toolbarTitle->setStringValue(QString());
}

void TDHomeToolbarView::setToolbarTitleString(const QString &title)
{
    // Tests for null, not for empty: an empty but non-null title keeps the label shown.
    if (title.isNull()) {
        m_toolbarTitle->hide();
        return;
    }
    m_toolbarTitle->setStringValue(title);
    m_toolbarTitle->setToolTip(title);
    m_toolbarTitle->show();
    layoutTitle();
}

void TDHomeToolbarView::layoutTitle()
{
    // isHidden() is true just for an explicit hide, so the title is laid out even before the bar
    // itself is on screen.
    if (m_toolbarTitle->isHidden())
        return;
    m_toolbarTitle->sizeToFit();
    const qreal barWidth = width();
    qreal titleWidth = m_toolbarTitle->width();
    // Keeps 350 points free for the rest of the bar: at a width of 600, a 100-point text gets 106
    // and a 300-point text is held to 250.
    titleWidth = titleWidth > barWidth - 350 ? barWidth - 350 : titleWidth + 6;
    // A bar narrower than 350 would give a negative width.
    titleWidth = std::max<qreal>(titleWidth, 0);
    const QRectF frame((barWidth - titleWidth) / 2, 10, titleWidth, 25);
    m_toolbarTitle->setGeometry(platform::Geometry::flipped(frame, height()).toRect());
}

void TDHomeToolbarView::resizeEvent(QResizeEvent *event)
{
    ZVNavbarView::resizeEvent(event);
    layoutTitle();
}
