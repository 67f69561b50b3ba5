#pragma once
// What a grid asks of the page that fills it: how many sections and items
// there are. The grid holds its data source weakly (when it is a QObject, a
// destroyed data source is simply no longer asked).
//
// Optional operations are virtual functions with a default. Where the grid
// must tell "not implemented" apart from an answer, the operation returns
// std::optional and the default returns std::nullopt; the grid then behaves
// as for a page that lacks the operation.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QVariant>
#include <optional>

class IBCollectionView;

class IBCollectionViewDataSource
{
public:
    virtual ~IBCollectionViewDataSource();

    // Asked once per section by reloadData (once, for section 0, without sections).
    virtual quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) = 0;
    // Not implemented, or 0: the grid has no sections.
    virtual std::optional<quint64> collectionViewSectionCount(IBCollectionView *view);
    // Declared for pages; the grid never asks them.
    virtual std::optional<QVariant> collectionViewSectionObjectSectionIndex(IBCollectionView *view, qint64 section);
    virtual std::optional<QVariant> collectionViewSectionItemObjectIndexSet(IBCollectionView *view,
                                                                            const IBSectionIndexSet &indexSet);
};
