#pragma once
// The list of the move-to-album popover: one 202-point column "album" under
// a fixed 30-point header "Move photo to", rows of 28 points with 2 points
// between them, asked of its data source (the list's controller). It builds
// its own scroll view in a container (attachToView); the scroll view shows
// the thin scroller and takes the wheel only when the container is exactly at
// the list's cap of 620 points. Moving the pointer highlights the row under
// it (the highlight stays when the pointer leaves); a click asks the data
// source whether the row may be selected. Main thread.

#include "photos/browser/ZVPhotoMoveToAlbumsTableRowView.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class ZVPhotoMoveToAlbumsListViewController;
class ZVPhotoMoveToAlbumsTableViewCell;

class ZVPhotoMoveToAlbumsTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kHeaderHeight = 30;
    static constexpr qreal kRowHeight = 28;
    static constexpr qreal kRowSpacing = 2;
    static constexpr qreal kColumnWidth = 202;
    static constexpr qreal kScrollingHeight = 620;
    static inline const QString kColumnIdentifier = QStringLiteral("album");

    explicit ZVPhotoMoveToAlbumsTableView(QWidget *parent = nullptr);
    ~ZVPhotoMoveToAlbumsTableView() override;

    void setDataSource(ZVPhotoMoveToAlbumsListViewController *source);
    // Builds the scroll view in the container and puts the list in it.
    QScrollArea *attachToView(QWidget *container);
    QScrollArea *scrollView() const { return m_scrollView; }
    QWidget *headerView() const { return m_headerView; }
    QString headerTitle() const;
    void reloadData();
    // Sets the list's height (rows region) to the given value.
    void setContentHeight(qreal height);

    qsizetype numberOfRows() const { return m_rows.size(); }
    ZVPhotoMoveToAlbumsTableRowView *rowViewAtRow(qsizetype row) const;
    ZVPhotoMoveToAlbumsTableViewCell *cellAtRow(qsizetype row) const;
    // The rectangle of a row in the list (top-down), spacing included.
    QRectF rectOfRow(qsizetype row) const;
    qsizetype rowAtPoint(const QPointF &point) const;
    std::optional<qsizetype> selectedRow() const { return m_selectedRow; }
    ZVPhotoMoveToAlbumsTableRowView *highlightedRowView() const { return m_highlighted; }

    // Pointer handling at list points (the event handlers call these).
    void mouseMovedTo(const QPointF &point);
    void mouseClickedAt(const QPointF &point);
    // Whether the wheel scrolls the list now.
    bool acceptsScrollWheel() const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Header on top, the list below it, both the container's width.
    void layoutInContainer();

private:
    // The controller, weakly (it owns the popover that owns this list).
    QPointer<QObject> m_dataSourceObject;
    ZVPhotoMoveToAlbumsListViewController *m_dataSource = nullptr;
    QPointer<QScrollArea> m_scrollView;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_headerView;
    ZVPhotoMoveToAlbumsListViewController *dataSource() const;

    QList<ZVPhotoMoveToAlbumsTableRowView *> m_rows;
    QPointer<ZVPhotoMoveToAlbumsTableRowView> m_highlighted;
    std::optional<qsizetype> m_selectedRow;
};
