#pragma once
// What the outline asks of the page that fills it. Items are values the page
// chooses (a path, a model object as QObject pointer …); the invalid QVariant
// stands for the root. Items are compared with QVariant equality.

#include <QVariant>

class ZVOutlineView;
class ZVTableColumn;

class ZVOutlineViewDataSource
{
public:
    virtual ~ZVOutlineViewDataSource() = default;
    virtual int outlineViewNumberOfChildrenOfItem(ZVOutlineView *outline, const QVariant &item) = 0;
    virtual QVariant outlineViewChildOfItem(ZVOutlineView *outline, int index, const QVariant &item) = 0;
    virtual bool outlineViewIsItemExpandable(ZVOutlineView *outline, const QVariant &item) = 0;
    virtual QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *outline, ZVTableColumn *column,
                                                                const QVariant &item) = 0;
    // The value the user typed into an editable column (the new name of a rename).
    virtual void outlineViewSetObjectValueForTableColumnByItem(ZVOutlineView *, const QVariant &, ZVTableColumn *,
                                                               const QVariant &)
    {}
};
