/*
 * Keeps one label sized to the bar. The constructor makes the label, and both setStatusLabel() and
 * each resize end in layoutLabel(), which works the frame out afresh from the bar's current size.
 */
#include "content/ZVWindowBottomStatusView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVTextField.h"

ZVWindowBottomStatusView::ZVWindowBottomStatusView(QWidget *parent) : ZVWindowBottomView(parent)
{
    commonInit();
}

void ZVWindowBottomStatusView::commonInit()
{
    auto *label = new ZVTextField(this);
    // A provisional frame: setStatusLabel() at the end lays the label out again.
    label->setGeometry(100, 2, 300, 23);
    label->setDrawsBackground(false);
    label->setAlignment(Qt::AlignCenter);
    label->setEditable(false);
    label->setSelectable(false);
    label->setBordered(false);
    label->setFont(NSFontTypography::zorviaHomeBottomTextFont());
    label->setTextColor(NSColorTandemoTheme::TDEntranceBottomTextColor());
    setStatusLabel(label);
}

void ZVWindowBottomStatusView::setStatusLabel(ZVTextField *label)
{
    m_statusLabel = label;
    if (label && label->parentWidget() != this)
        label->setParent(this);
    layoutLabel();
}

void ZVWindowBottomStatusView::resizeEvent(QResizeEvent *event)
{
    ZVWindowBottomView::resizeEvent(event);
    layoutLabel();
}

// A bar 500 wide gives a label 300 wide at x 100; at 200 or less the width is held at 0 instead of
// turning negative.
void ZVWindowBottomStatusView::layoutLabel()
{
    // Left edge 100 from the bar's left, right edge 100 inside its right,
    // top and bottom with the bar's.
    if (m_statusLabel)
        m_statusLabel->setGeometry(SideMargin, 0, std::max(0, width() - 2 * SideMargin), height());
}
