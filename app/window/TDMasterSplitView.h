#pragma once
// The split view of the main window: the sidebar on the left, the right pane
// beside it, and a 1-point divider between them drawn in the theme's line
// colour. The divider cannot be dragged: the window controller places both
// panes itself (the sidebar always 207 wide) and answers the split-view
// questions so that only the right pane follows the window's size. It never
// takes keyboard focus. Main thread.

#include <QWidget>

class TDMasterSplitView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SidebarWidth = 207;

    explicit TDMasterSplitView(QWidget *parent = nullptr);

    // Thin divider style (2), panes side by side.
    int dividerStyle() const { return 2; }
    bool isVertical() const { return true; }
    qreal dividerThickness() const { return 1; }
    bool acceptsFirstResponder() const { return false; }
    // Where the divider is drawn (top-left coordinates).
    QRectF dividerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
