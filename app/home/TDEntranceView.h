#pragma once
// The entrance grid of a home page: one tile per sidebar row below a group
// (the Mac group, or the open phone), laid out in at most three centred
// columns and centred rows. A click (press and release on the same tile)
// hands the tile's row to the open block; there is no hover or pressed look.
//
// Tiles are rebuilt by setContentViewIsMac() and laid out by
// resizeSubviewsWithOldSize(), which the owner calls before showing the grid
// and Qt's resizing calls afterwards. Geometry is computed with the origin at
// the bottom left and flipped once per tile. Main thread.

#include "Views/ZVCustomDrawBGView.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

#include <QPointer>
#include <functional>

class TDEntranceContentView;
class TDMasterWindowController;
class ZVRightViewController;

class TDEntranceView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    using OpenEntranceBlock = std::function<void(const ZVMasterSidebarViewModel::Pointer &entry)>;

    explicit TDEntranceView(QWidget *parent = nullptr);

    QList<ZVMasterSidebarViewModel::Pointer> entries() const { return m_entries; }
    void setEntries(const QList<ZVMasterSidebarViewModel::Pointer> &entries) { m_entries = entries; }
    OpenEntranceBlock openEntranceBlock() const { return m_openEntranceBlock; }
    void setOpenEntranceBlock(OpenEntranceBlock block) { m_openEntranceBlock = std::move(block); }

    // Stores the entries, takes the metrics of the Mac page or the device page
    // and rebuilds the tiles (without laying them out).
    void setContentViewIsMac(const QList<ZVMasterSidebarViewModel::Pointer> &entries, bool isMac);
    void configSubviews();
    // Lays the tiles out for the grid's current size; the argument is unused.
    void resizeSubviewsWithOldSize(const QSizeF &oldSize);

    // The tiles, in entry order.
    QList<TDEntranceContentView *> tiles() const;

    double tileWidth() const { return m_width; }
    double spaceX() const { return m_spaceX; }
    double spaceY() const { return m_spaceY; }
    double marginY() const { return m_marginY; }
    double tileHeight() const { return m_width + m_marginY + 20; }

    // The open block of both home pages: expands the group row when it is
    // collapsed, then selects the entry's row and posts the selection, which
    // makes the main window show that row's page.
    static void openEntryInSidebar(TDMasterWindowController *controller, const ZVMasterSidebarViewModel::Pointer &group,
                                   const ZVMasterSidebarViewModel::Pointer &entry);

    // A grid in the page's view whose clicks open rows that way through the
    // page's window controller; group answers the page's current group row.
    // Clicks after the page is gone do nothing.
    static TDEntranceView *entranceViewForPage(ZVRightViewController *page,
                                               std::function<ZVMasterSidebarViewModel::Pointer()> group);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TDEntranceContentView *tileAt(const QPointF &point) const;

    QList<ZVMasterSidebarViewModel::Pointer> m_entries;
    OpenEntranceBlock m_openEntranceBlock;
    double m_width = 0;
    double m_spaceX = 0;
    double m_spaceY = 0;
    double m_marginY = 0;
    QPointer<TDEntranceContentView> m_selectedView;
};
