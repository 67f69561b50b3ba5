/*
 * Fills the whole bar with one label that is resized along with it, and paints the background and
 * the rule itself beneath that label.
 */
#include "home/TDMacEntranceCountView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVTextField.h"
#include "platform/Geometry.h"

#include <QResizeEvent>

TDMacEntranceCountView::TDMacEntranceCountView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    setBackgroundColor(NSColorTandemoTheme::TDMasterSidebarBgColor());
    m_countTf = new ZVTextField(this);
    m_countTf->setFont(NSFontTypography::zorviaHomeBottomTextFont());
    m_countTf->setTextColor(NSColorTandemoTheme::TDEntranceBottomTextColor());
    m_countTf->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_countTf->setStringValue(QString());
    // Gives the label a frame before the first resize event arrives.
    m_countTf->setGeometry(rect());
}

void TDMacEntranceCountView::setCountString(const QString &text)
{
    m_countTf->setStringValue(text);
}

void TDMacEntranceCountView::resizeEvent(QResizeEvent *event)
{
    ZVCustomDrawBGView::resizeEvent(event);
    m_countTf->setGeometry(rect());
}

void TDMacEntranceCountView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The base paints first, so that its background does not cover the rule.
    ZVCustomDrawBGView::drawRect(painter, dirtyRect);
    // In bottom-left coordinates the top row is y = height - 1; flipping turns that into y = 0 for
    // Qt.
    const QRectF line(0, height() - 1, width(), 1);
    painter.fillRect(platform::Geometry::flipped(line, height()), NSColorTandemoTheme::TDMasterBottombarLineColor());
}
