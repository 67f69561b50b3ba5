#pragma once
// Base of every grid cell. The grid sets the item the view shows and its
// selected state on every display pass; the page sets the reuse identifier
// when it creates the view. Subclasses narrow the hooks below to decide which
// clicks, presses and band selections they accept. Mouse events that reach
// the view directly are left to its parent, so clicks on a cell arrive at the
// grid's own mouse handling; child controls of a cell still get their clicks.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QWidget>

class QMouseEvent;

class IBCollectionItemView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionItemView(QWidget *parent = nullptr);
    ~IBCollectionItemView() override;

    bool selected() const { return m_selected; }
    // Stores the value and repaints only when it changes.
    virtual void setSelected(bool selected);
    IBSectionIndexSet indexSet() const { return m_indexSet; }
    void setIndexSet(const IBSectionIndexSet &indexSet) { m_indexSet = indexSet; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString &identifier) { m_reuseIdentifier = identifier; }

    // Points and rectangles are in the view's own coordinates.
    virtual bool clickTest(const QPointF &point) const;
    virtual bool accpetMouseEventWithEvent(QMouseEvent *event);
    virtual bool accpetSelectWithPoint(const QPointF &point) const;
    virtual bool accpetSelectWithRect(const QRectF &rect) const;
    // YES when the view handled the press itself (the grid then does no click processing).
    virtual bool trackMouseEvent(QMouseEvent *event);
    // Sent when any window gains or loses activation.
    virtual void windowStatusChanged();
    // Presses and releases on the view, passed on by the grid.
    virtual void mouseDown(QMouseEvent *event);
    virtual void mouseUp(QMouseEvent *event);

private:
    bool m_selected = false;
    IBSectionIndexSet m_indexSet;
    QString m_reuseIdentifier;
};
