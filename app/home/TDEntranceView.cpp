/*
 * Keeps one tile widget per entry and no separate list of tiles: the order of the child widgets is
 * the order of the entries, and that index turns a clicked tile back into its row. A press
 * remembers the tile under the pointer; the release checks that tile again and passes the entry to
 * the open block. Rebuilding the tiles does not place them, so a layout pass has to follow before
 * they are seen.
 */
#include "home/TDEntranceView.h"

#include "content/ZVRightViewController.h"
#include "home/TDEntranceContentView.h"
#include "platform/Geometry.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "window/TDMasterWindowController.h"

#include <QMouseEvent>

TDEntranceView::TDEntranceView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    setBackgroundColor(Qt::white);
}

void TDEntranceView::setContentViewIsMac(const QList<ZVMasterSidebarViewModel::Pointer> &entries, bool isMac)
{
    m_entries = entries;
    // With the 20 points for the title, tileHeight() gives 96 + 20 + 20 = 136 on the Mac page and
    // 80 + 10 + 20 = 110 on the device page.
    m_width = isMac ? 96 : 80;
    m_spaceX = isMac ? 135 : 128;
    m_marginY = isMac ? 20 : 10;
    m_spaceY = 55;
    configSubviews();
}

void TDEntranceView::configSubviews()
{
    m_selectedView = nullptr;
    // Deleted at once, not with deleteLater(): old tiles still among the children would shift the
    // indexes that tiles() gives.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    for (const auto &entry : std::as_const(m_entries)) {
        // A null entry still gets an empty tile, so that tile index and entry index stay the same.
        auto *tile = new TDEntranceContentView(entry ? entry->nodeTitle() : QString(),
                                               entry ? entry->nodeIconLarge() : QImage(), this);
        // Qt keeps a child added to an already visible parent hidden until it is shown.
        tile->show();
    }
}

QList<TDEntranceContentView *> TDEntranceView::tiles() const
{
    return findChildren<TDEntranceContentView *>(QString(), Qt::FindDirectChildrenOnly);
}

void TDEntranceView::resizeSubviewsWithOldSize(const QSizeF &oldSize)
{
    Q_UNUSED(oldSize);
    const QList<TDEntranceContentView *> all = tiles();
    const qsizetype n = all.size();
    if (n == 0)
        return;
    const qreal W = width();
    const qreal H = height();
    const qsizetype columns = n > 2 ? 3 : n;
    // One or two tiles make a single row of their own width; seven make three columns and (7 - 1)
    // / 3 + 1 = 3 rows.
    const qsizetype rows = (n - 1) / 3 + 1;
    const qreal h = tileHeight();
    // Three columns on the Mac page take 3 * 96 + 2 * 135 = 558, so a width of 800 leaves 121 on
    // the left.
    const qreal left = (W - (qreal(columns) * m_width + qreal(columns - 1) * m_spaceX)) / 2;
    // The lower edge of the first row, measured from the bottom. Two Mac rows take 2 * 136 + 55 =
    // 327; in a height of 500 the first row starts at 277.5 and the second at 86.5.
    const qreal top = H - h - (H - (qreal(rows) * h + qreal(rows - 1) * m_spaceY)) / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype column = i % columns;
        const qsizetype row = i / columns;
        const QRectF frame(left + qreal(column) * (m_width + m_spaceX), top - qreal(row) * (m_spaceY + h), m_width, h);
        all[i]->setGeometry(platform::Geometry::flipped(frame, H).toRect());
    }
}

void TDEntranceView::resizeEvent(QResizeEvent *event)
{
    ZVCustomDrawBGView::resizeEvent(event);
    resizeSubviewsWithOldSize(QSizeF(event->oldSize()));
}

TDEntranceContentView *TDEntranceView::tileAt(const QPointF &point) const
{
    for (TDEntranceContentView *tile : tiles()) {
        if (QRectF(tile->geometry()).contains(point))
            return tile;
    }
    return nullptr;
}

void TDEntranceView::mousePressEvent(QMouseEvent *event)
{
    // Only the primary button opens a row; any press forgets an earlier one.
    m_selectedView = event->button() == Qt::LeftButton ? tileAt(event->position()) : nullptr;
    event->accept();
}

void TDEntranceView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Taken and cleared before anything else can run. The guarded pointer is null when the tiles
    // were rebuilt between press and release, which drops the click.
    QPointer<TDEntranceContentView> selected = m_selectedView;
    m_selectedView = nullptr;
    if (!selected || !QRectF(selected->geometry()).contains(event->position()))
        return;
    const qsizetype index = tiles().indexOf(selected.data());
    // setEntries() replaces the entries without rebuilding the tiles, so an index can lie past the
    // end of the list.
    if (index < 0 || index >= m_entries.size() || !m_openEntranceBlock)
        return;
    // The block may change the entries (the page can be handed a new row), so it works on a copy.
    const OpenEntranceBlock block = m_openEntranceBlock;
    block(m_entries.at(index));
}

void TDEntranceView::openEntryInSidebar(TDMasterWindowController *controller,
                                        const ZVMasterSidebarViewModel::Pointer &group,
                                        const ZVMasterSidebarViewModel::Pointer &entry)
{
    if (!controller || !entry)
        return;
    ZVMasterSidebarViewController *sidebar = controller->sidebarController();
    if (!sidebar)
        return;
    if (group && !group->expanded())
        sidebar->expandURL(group->urlString());
    sidebar->selectURLSendNotification(entry->urlString(), true);
}

TDEntranceView *TDEntranceView::entranceViewForPage(ZVRightViewController *page,
                                                    std::function<ZVMasterSidebarViewModel::Pointer()> group)
{
    auto *grid = new TDEntranceView(page->view());
    QPointer<ZVRightViewController> weakPage(page);
    grid->setOpenEntranceBlock([weakPage, group = std::move(group)](const ZVMasterSidebarViewModel::Pointer &entry) {
        // The group is asked for at click time, and after the page check, because the callable may
        // reach into the page. A window of another type casts to null, which openEntryInSidebar()
        // ignores.
        if (weakPage)
            openEntryInSidebar(dynamic_cast<TDMasterWindowController *>(weakPage->mainWindowController()), group(),
                               entry);
    });
    return grid;
}
