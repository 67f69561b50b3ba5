/*
 * Turns the children of the given row into tiles, a title and a count, and splits the page between
 * the grid and the count bar. setModel() rebuilds the content, while an event filter on the page's
 * view drives the layout: a resize sets the two frames, a show places the tiles.
 */
#include "home/TDMacEntranceViewController.h"

#include "home/TDEntranceView.h"
#include "home/TDHomeToolbarView.h"
#include "home/TDMacEntranceCountView.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QEvent>
#include <QWidget>

namespace {
constexpr qreal kCountBarHeight = 23;
}

TDMacEntranceViewController::TDMacEntranceViewController(QObject *parent)
    : ZVRightViewController(parent), m_navbarView(new TDHomeToolbarView())
{
    QWidget *page = view();
    // Reads m_model when a tile is clicked, so a row set later is the one that gets expanded.
    m_entranceView = TDEntranceView::entranceViewForPage(this, [this] { return m_model; });
    m_countView = new TDMacEntranceCountView(page);
    m_navbarView->setToolbarTitleString(QLatin1String(""));
    page->installEventFilter(this);
    // The filter sees later resizes; the size the view has now needs a first layout here.
    layoutSubView();
}

TDMacEntranceViewController::~TDMacEntranceViewController()
{
    // Keeps view events out of eventFilter() while this object is being taken down.
    view()->removeEventFilter(this);
    // Null when the window deleted the toolbar first, and deleting null does nothing.
    delete m_navbarView;
}

void TDMacEntranceViewController::setModel(const ZVMasterSidebarViewModel::Pointer &model)
{
    m_model = model;
    const QList<ZVMasterSidebarViewModel::Pointer> children =
        model ? model->getChildren() : QList<ZVMasterSidebarViewModel::Pointer>();
    if (m_navbarView)
        m_navbarView->setToolbarTitleString(model ? model->nodeTitle() : QLatin1String(""));
    // The number goes in after translation, so the lookup key stays the same for each count.
    // Without a row the count is 0.
    m_countView->setCountString(platform::L(QStringLiteral("%1 项")).arg(children.size()));
    m_entranceView->setContentViewIsMac(children, true);
}

QWidget *TDMacEntranceViewController::toolbarView() const
{
    return m_navbarView;
}

void TDMacEntranceViewController::viewWillAppear()
{
    // Places tiles rebuilt while the page was hidden; a grid whose size has not changed gets no
    // resize event to do it.
    m_entranceView->resizeSubviewsWithOldSize(QSizeF());
}

void TDMacEntranceViewController::layoutSubView()
{
    ZVRightViewController::layoutSubView();
    const qreal w = view()->width();
    const qreal h = view()->height();
    // At a height of 500 the grid takes the upper 477 points and the count bar the lower 23.
    m_entranceView->setGeometry(
        platform::Geometry::flipped(QRectF(0, kCountBarHeight, w, h - kCountBarHeight), h).toRect());
    m_countView->setGeometry(platform::Geometry::flipped(QRectF(0, 0, w, kCountBarHeight), h).toRect());
}

bool TDMacEntranceViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()) {
        if (event->type() == QEvent::Resize)
            layoutSubView();
        else if (event->type() == QEvent::Show)
            viewWillAppear();
    }
    return ZVRightViewController::eventFilter(watched, event);
}
