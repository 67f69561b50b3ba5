/*
 * Shows the albums as a column of row widgets inside a scroll area that it creates itself, with a
 * header fixed above. attachToView must come first, because layout, wheel handling and the
 * scroller depend on the container. reloadData then pulls the count and titles from the data
 * source, and pointer events are turned into row indexes by rowAtPoint. An event filter on the
 * container and the viewport keeps the layout in step and holds back the wheel for short lists.
 */
#include "photos/browser/ZVPhotoMoveToAlbumsTableView.h"

#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableRowView.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableViewCell.h"
#include "photos/browser/ZVVerticalScroller.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "platform/Localization.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The fixed header above the rows: the column's title with 10 points more
// left padding than a plain header cell.
class HeaderView : public QWidget
{
public:
    explicit HeaderView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), NSColorTandemoTheme::TDPhotoPopoverBgColor());
        painter.fillRect(QRectF(0, height() - 1, width(), 1), NSColorTandemoTheme::TDPhotoPopoverLineColor());
        painter.setFont(NSFontTypography::zorviaSmallPlusDataFont());
        painter.setPen(NSColorTandemoTheme::TDPhotoDstAlbumTitleColor());
        // The text starts 14 points in and ends 4 before the right edge: at 202 wide it runs from
        // 14 to 198.
        painter.drawText(QRectF(14, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         platform::L(QStringLiteral("Move photo to")));
    }
};

} // namespace

ZVPhotoMoveToAlbumsTableView::ZVPhotoMoveToAlbumsTableView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow a free pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    resize(int(kColumnWidth), 0);
}

ZVPhotoMoveToAlbumsTableView::~ZVPhotoMoveToAlbumsTableView() = default;

void ZVPhotoMoveToAlbumsTableView::setDataSource(ZVPhotoMoveToAlbumsListViewController *source)
{
    m_dataSource = source;
    m_dataSourceObject = source;
}

// The typed pointer is used only while the guarded one still sees the object, so a destroyed
// controller reads as no data source.
ZVPhotoMoveToAlbumsListViewController *ZVPhotoMoveToAlbumsTableView::dataSource() const
{
    return m_dataSourceObject ? m_dataSource : nullptr;
}

QString ZVPhotoMoveToAlbumsTableView::headerTitle() const
{
    return platform::L(QStringLiteral("Move photo to"));
}

// The scroll area becomes a child of the container, and setWidget makes this list a child of the
// scroll area, so all of them go with the container.
QScrollArea *ZVPhotoMoveToAlbumsTableView::attachToView(QWidget *container)
{
    m_container = container;
    auto *scroll = new QScrollArea(container);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBar(new ZVVerticalScroller(scroll));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is capped at 620 points exactly when it is longer than fits.
    const bool scrolls = container && container->height() == int(kScrollingHeight);
    // The policy is chosen once, from the height at this moment, so the container must have its
    // final height before the call.
    scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The list keeps the height given by setContentHeight; a resizable widget would be stretched
    // to the viewport instead.
    scroll->setWidgetResizable(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(this);
    // Wheel events over the rows end up at the viewport, so the filter has to sit there to stop
    // them before the area scrolls.
    scroll->viewport()->installEventFilter(this);
    // The header stays put above the scrolling rows.
    m_headerView = new HeaderView(container);
    m_scrollView = scroll;
    const int h = container ? container->height() : 0;
    layoutInContainer();
    // A starting size that fills the space under the header, until setContentHeight gives the
    // height the rows need.
    resize(container ? container->width() : int(kColumnWidth), std::max(0, h - int(kHeaderHeight)));
    // Header and list follow the container's size (the popover is resizable).
    if (container)
        container->installEventFilter(this);
    return scroll;
}

// Safe to run before the header or scroll area exists, as each is checked. Only the list's width
// changes here, since its height belongs to the rows.
void ZVPhotoMoveToAlbumsTableView::layoutInContainer()
{
    const int w = m_container ? m_container->width() : int(kColumnWidth);
    const int h = m_container ? m_container->height() : 0;
    if (m_headerView)
        m_headerView->setGeometry(0, 0, w, int(kHeaderHeight));
    if (m_scrollView)
        m_scrollView->setGeometry(0, int(kHeaderHeight), w, std::max(0, h - int(kHeaderHeight)));
    resize(w, height());
}

void ZVPhotoMoveToAlbumsTableView::setContentHeight(qreal height)
{
    // Rounded up, so that a fractional height does not cut the last row.
    resize(width(), int(std::ceil(height)));
}

// Rows lie 30 points apart, so row 3 covers y 90 to 120.
QRectF ZVPhotoMoveToAlbumsTableView::rectOfRow(qsizetype row) const
{
    return QRectF(0, row * (kRowHeight + kRowSpacing), width(), kRowHeight + kRowSpacing);
}

// The spacing counts as part of the row above it: y 65 gives 65 / 30, row 2. Negative y is refused
// first, because -5 / 30 would truncate to row 0. The strip below the last row gives -1.
qsizetype ZVPhotoMoveToAlbumsTableView::rowAtPoint(const QPointF &point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= width())
        return -1;
    const qsizetype row = qsizetype(point.y() / (kRowHeight + kRowSpacing));
    return row < m_rows.size() ? row : -1;
}

ZVPhotoMoveToAlbumsTableRowView *ZVPhotoMoveToAlbumsTableView::rowViewAtRow(qsizetype row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

ZVPhotoMoveToAlbumsTableViewCell *ZVPhotoMoveToAlbumsTableView::cellAtRow(qsizetype row) const
{
    ZVPhotoMoveToAlbumsTableRowView *rowView = rowViewAtRow(row);
    return rowView ? rowView->findChild<ZVPhotoMoveToAlbumsTableViewCell *>() : nullptr;
}

// Without a data source the count is 0 and every row is deleted. Rows that stay keep their widgets
// and get new geometry, colour and title.
void ZVPhotoMoveToAlbumsTableView::reloadData()
{
    const qsizetype count = dataSource() ? dataSource()->numberOfRows() : 0;
    // Row views are reused by their identifier; extra ones go.
    while (m_rows.size() > count)
        delete m_rows.takeLast();
    for (qsizetype row = 0; row < count; ++row) {
        ZVPhotoMoveToAlbumsTableRowView *rowView = rowViewAtRow(row);
        if (!rowView) {
            rowView = new ZVPhotoMoveToAlbumsTableRowView(this);
            auto *cell = new ZVPhotoMoveToAlbumsTableViewCell(rowView);
            cell->setObjectName(kColumnIdentifier);
            m_rows.append(rowView);
        }
        rowView->setGeometry(rectOfRow(row).toRect());
        rowView->setBackgroundColor(NSColorTandemoTheme::TDPhotoPopoverBgColor());
        ZVPhotoMoveToAlbumsTableViewCell *cell = cellAtRow(row);
        // The cell covers y 1 to 29 of the 30-point row, which leaves the row's bottom line at y
        // 29 uncovered.
        cell->setGeometry(0, 1, int(width()), int(kRowHeight));
        cell->setTitle(dataSource()->titleForRow(row));
        rowView->show();
    }
    // All rows were just painted plain, so no row may still count as highlighted. The selection is
    // dropped because its index may now mean another album.
    m_highlighted = nullptr;
    m_selectedRow.reset();
}

// A point outside the rows changes nothing, and neither does a move within the highlighted row.
// Otherwise the old row goes back to plain, so at most one row is lit.
void ZVPhotoMoveToAlbumsTableView::mouseMovedTo(const QPointF &point)
{
    ZVPhotoMoveToAlbumsTableRowView *rowView = rowViewAtRow(rowAtPoint(point));
    if (!rowView || rowView == m_highlighted)
        return;
    rowView->setBackgroundColor(NSColorTandemoTheme::TDPhotoPopoverHoverBgColor());
    if (m_highlighted)
        m_highlighted->setBackgroundColor(NSColorTandemoTheme::TDPhotoPopoverBgColor());
    m_highlighted = rowView;
}

void ZVPhotoMoveToAlbumsTableView::mouseClickedAt(const QPointF &point)
{
    const qsizetype row = rowAtPoint(point);
    ZVPhotoMoveToAlbumsListViewController *source = dataSource();
    if (row < 0 || !source)
        return;
    // The data source is told of every click on a row, also on the one already selected, and the
    // index is kept only if it agrees.
    if (source->shouldSelectRow(row))
        m_selectedRow = row;
}

bool ZVPhotoMoveToAlbumsTableView::acceptsScrollWheel() const
{
    return m_container && m_container->height() >= int(kScrollingHeight);
}

void ZVPhotoMoveToAlbumsTableView::mouseMoveEvent(QMouseEvent *event)
{
    mouseMovedTo(event->position());
    event->accept();
}

void ZVPhotoMoveToAlbumsTableView::mousePressEvent(QMouseEvent *event)
{
    // Every button's press is accepted, so it doesn't travel on to the parent widget, but only the
    // left one picks a row.
    event->accept();
    if (event->button() == Qt::LeftButton)
        mouseClickedAt(event->position());
}

bool ZVPhotoMoveToAlbumsTableView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: it falls through to the base filter, and the container still
    // handles it.
    if (watched == m_container && event->type() == QEvent::Resize)
        layoutInContainer();
    // Returning true ends the wheel event here, so a list below the cap stays still.
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Wheel &&
        !acceptsScrollWheel()) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
