#pragma once
// What the tile tests share: a shown grid that hands out photo or album tiles
// as the photo page does, with presses sent to the grid's viewport (so the
// grid passes them to the tile first, as in the program), and colour checks
// of rendered tiles.

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstdlib>
#include <functional>

namespace phototile {

// Whether two colours differ by at most `tolerance` on every channel.
inline bool near(const QColor &a, const QColor &b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The view and its children drawn over white, as a user sees it on the page.
inline QImage renderOverWhite(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class TileGrid : public IBCollectionViewDataSource, public IBCollectionViewDelegate
{
public:
    std::function<IBCollectionItemView *(const IBSectionIndexSet &)> makeTile;
    quint64 count = 3;
    QList<IBSectionIndexSet> clicks;
    IBSectionViewLayoutManager manager;
    IBCollectionView grid;

    explicit TileGrid(const QSizeF &itemSize, std::function<IBCollectionItemView *(const IBSectionIndexSet &)> make)
        : makeTile(std::move(make))
    {
        manager.setItemSize(itemSize);
        manager.setItemViewWSpacing(10);
        manager.setItemViewHSpacing(10);
        manager.setItemViewMarginMinX(10);
        manager.setItemViewMarginMinY(10);
        grid.resize(800, 600);
        grid.setDataSource(this);
        grid.setDelegate(this);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.reloadData();
    }
    ~TileGrid() override
    {
        grid.setDataSource(nullptr);
        grid.setDelegate(nullptr);
    }

    quint64 collectionViewItemCountSectionIndex(IBCollectionView *, qint64) override { return count; }
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *,
                                                             const IBSectionIndexSet &indexSet) override
    {
        return makeTile(indexSet);
    }
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *, qint64) override
    {
        return &manager;
    }
    void collectionViewDidClickItemView(IBCollectionView *, const IBSectionIndexSet &indexSet) override
    {
        clicks << indexSet;
    }

    template <class Tile>
    Tile *tile(qint64 item) const
    {
        return qobject_cast<Tile *>(grid.itemViewWithIndexSet(IBSectionIndexSet(0, item)));
    }
    // A point of a tile, in its own coordinates, as a point of the grid's content.
    QPointF contentPoint(qint64 item, const QPointF &inTile)
    {
        return grid.itemRectWithIndexSet(IBSectionIndexSet(0, item)).topLeft() + inTile;
    }

    void mouse(QEvent::Type type, const QPointF &content, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = content - QPointF(0, grid.verticalScrollBar()->value());
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, local, grid.viewport()->mapToGlobal(local), Qt::LeftButton, buttons, modifiers);
        event.setTimestamp(m_clock);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // One click, far enough in time from the previous one not to make a double click.
    void click(qint64 item, const QPointF &inTile, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_clock += 10000;
        mouse(QEvent::MouseButtonPress, contentPoint(item, inTile), modifiers);
        m_clock += 5;
        mouse(QEvent::MouseButtonRelease, contentPoint(item, inTile), modifiers);
    }
    QList<IBSectionIndexSet> selection() const { return grid.selectedItemIndexSets(); }

private:
    quint64 m_clock = 100000;
};

} // namespace phototile
