#pragma once
// The document widget of a grid: parent of the section views (or, without
// sections, of the item views) in top-left content coordinates. It takes
// keyboard focus so that key presses travel up to the grid.

#include <QWidget>

class IBCollectionContentView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionContentView(QWidget *parent = nullptr);
    bool acceptsFirstResponder() const { return true; }
};
