/*
 * Lays out the sidebar's table and the phone summary below it. The constructor's first frames are
 * placeholders; resizeSubviewsWithOldSize, run at its end and on each resize, sets the real ones
 * from the current size and from whether the device view is hidden.
 */
#include "sidebar/ZVMasterSidebarView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "platform/Geometry.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarScrollView.h"
#include "sidebar/ZVMasterSidebarTableView.h"

#include <QResizeEvent>
#include <QScrollBar>

using platform::Geometry::flipped;

ZVMasterSidebarView::ZVMasterSidebarView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    setBackgroundColor(NSColorTandemoTheme::TDMasterSidebarBgColor());
    setFocusPolicy(Qt::NoFocus);
    m_tableView = new ZVMasterSidebarTableView();
    m_scrollView = new ZVMasterSidebarScrollView(QRect(0, 80, 100, 100), this);
    m_scrollView->setWidget(m_tableView);
    m_scrollView->verticalScrollBar()->setValue(0);
    m_scrollView->setGeometry(rect());
    m_deviceView = new ZVLeftDeviceView(this);
    m_deviceView->setGeometry(0, 0, 100, 80);
    resizeSubviewsWithOldSize(size());
}

ZVMasterSidebarView::~ZVMasterSidebarView() = default;

qreal ZVMasterSidebarView::deviceViewHeight() const
{
    return m_deviceView->isOrvelloDevice() ? 145 : 116;
}

void ZVMasterSidebarView::resizeSubviewsWithOldSize(const QSize &oldSize)
{
    (void)oldSize;
    const qreal deviceHeight = deviceViewHeight();
    const QRectF deviceFrame(0, 0, width(), deviceHeight);
    // Frames here count y from the bottom edge: in a view 600 high, a 116-high device frame at y 0
    // gets its top at 484 in Qt's coordinates.
    m_deviceView->setGeometry(flipped(deviceFrame, height()).toRect());
    // isHidden tells an explicit hide from a window that is merely not on screen yet.
    if (m_deviceView->isHidden()) {
        m_scrollView->setGeometry(rect());
    } else {
        const QRectF scrollFrame(0, deviceHeight, width(), height() - m_deviceView->height());
        m_scrollView->setGeometry(flipped(scrollFrame, height()).toRect());
    }
}

void ZVMasterSidebarView::resizeEvent(QResizeEvent *event)
{
    ZVCustomDrawBGView::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}
