#pragma once
// The panel that opens under one row of a grid without sections, with an
// arrow in its top edge pointing at its item. It holds a view that the grid's
// delegate supplies. The outline is described with the origin at the bottom
// left and converted once when painting.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QLabel>
#include <QWidget>

class IBCollectionExtensionView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionExtensionView(QWidget *parent = nullptr);

    IBSectionIndexSet indexSet() const { return m_indexSet; }
    void setIndexSet(const IBSectionIndexSet &indexSet) { m_indexSet = indexSet; }
    double arrowX() const { return m_arrowX; }
    // Repaints when the value changes (or does not compare, as NaN).
    void setArrowX(double x);
    // A new label showing a snapshot of the panel over the panel's frame.
    QLabel *tempImageView() const;
    // The closed outline in top-left coordinates: a rectangle whose top edge
    // carries a 20 x 9 arrow with its tip at arrowX.
    QPolygonF outline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IBSectionIndexSet m_indexSet;
    double m_arrowX = 0;
};
