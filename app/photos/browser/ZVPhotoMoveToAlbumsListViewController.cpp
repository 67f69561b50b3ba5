/*
 * Keeps the albums offered as move targets and answers the table's questions about them, while the
 * table does the drawing and pointer work. The view is made first, addTableView fills it,
 * setAlbums sizes and loads the rows, and the popover is wrapped around the view. A click comes
 * back from the table through shouldSelectRow and goes on to the block. Albums set before the
 * table exists are stored but not loaded into it.
 */
#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"

#include "photos/browser/ZVPhotoMoveToAlbumsTableView.h"

#include "Categories/NSColor+VTExtension.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "zorviacore/ZVFile.h"

#include <QPalette>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace {

// The view is made without a parent, so the controller has to delete it unless something adopts
// it. The fill must be on, or Qt would not paint the palette's window colour for a child widget.
QWidget *makePlainView()
{
    auto *view = new QWidget();
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window,
                     NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("ffffff"), 0.9));
    view->setPalette(palette);
    return view;
}

} // namespace

ZVPhotoMoveToAlbumsListViewController::ZVPhotoMoveToAlbumsListViewController(QObject *parent)
    : QObject(parent), m_view(makePlainView())
{}

ZVPhotoMoveToAlbumsListViewController::~ZVPhotoMoveToAlbumsListViewController()
{
    // A view still held by nobody else (never shown in a popover) goes with
    // the controller; one inside a popover goes with the popover.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

void ZVPhotoMoveToAlbumsListViewController::setView(QWidget *view)
{
    // Setting the current view again must stop here, or a parentless view would be deleted below
    // and then stored as a dangling pointer.
    if (m_view == view)
        return;
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
    m_view = view;
    if (m_view) {
        m_view->setAutoFillBackground(true);
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Window,
                         NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("ffffff"), 0.9));
        m_view->setPalette(palette);
    }
}

// The extra row is room for the table's header. 3 albums give 4 × 30 + 6 = 126, while 20 albums
// give 636 and are cut to 620.
qreal ZVPhotoMoveToAlbumsListViewController::viewHeightForAlbumCount(qsizetype count)
{
    return std::min(qreal(count + 1) * kRowPitch + 6, kMaxHeight);
}

// The table reads the view's height while attaching to decide on its scroller. No rows are made
// here; they come with the next setAlbums.
void ZVPhotoMoveToAlbumsListViewController::addTableView()
{
    if (!m_view)
        return;
    auto *table = new ZVPhotoMoveToAlbumsTableView();
    m_tableContainerView = table->attachToView(m_view);
    table->setDataSource(this);
    m_tableView = table;
}

void ZVPhotoMoveToAlbumsListViewController::attachPopoverInWindowAtPointPositionDisplay(QWidget *window,
                                                                                        const QPointF &point,
                                                                                        ZVArrowPopoverPosition position,
                                                                                        bool display)
{
    // The weak pointer empties itself when the popover is destroyed, so a later call can attach a
    // new one.
    if (m_popover || !m_view)
        return;
    auto *popover = new ZVArrowPopover(m_view);
    popover->setAnimates(false);
    popover->setResizable(true);
    popover->setBorderWidth(1);
    popover->setArrowWidth(12);
    popover->setArrowHeight(4);
    popover->setArrowMargin(20);
    popover->setCornerRadius(3);
    popover->setViewMargin(0);
    popover->setBackgroundColor(NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("ffffff"), 0.9));
    popover->setPosition(position);
    if (display)
        popover->displayPopoverInWindowAtPoint(window, point);
    m_popover = popover;
}

void ZVPhotoMoveToAlbumsListViewController::setAlbums(const ZVViewModelList &albums)
{
    m_albums = albums;
    if (!m_tableView)
        return;
    // The header is outside the scrolled list, so it isn't counted here. 5 albums need 156 points,
    // which is what a view of 186 leaves under the 30-point header, so a list below the cap fits
    // exactly.
    m_tableView->setContentHeight(qreal(m_albums.size()) * kRowPitch + 6);
    m_tableView->reloadData();
}

QString ZVPhotoMoveToAlbumsListViewController::objectValueForRow(qsizetype row) const
{
    if (row < 0 || row >= m_albums.size() || !m_albums.at(row) || !m_albums.at(row)->zvfile())
        return QString();
    return m_albums.at(row)->zvfile()->uniPath();
}

// Unlike objectValueForRow, this needs no file behind the album, just a model at a valid row.
QString ZVPhotoMoveToAlbumsListViewController::titleForRow(qsizetype row) const
{
    if (row < 0 || row >= m_albums.size() || !m_albums.at(row))
        return QString();
    return m_albums.at(row)->displayname();
}

// The block runs before the table records the row as selected. With no block set, the selection is
// still allowed.
bool ZVPhotoMoveToAlbumsListViewController::shouldSelectRow(qsizetype row)
{
    if (m_selectRowBlock)
        m_selectRowBlock(row);
    return true;
}
