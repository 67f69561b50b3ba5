// Defaults of the optional data-source operations: each answers "not implemented".
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"

// Defined out of line, which gives the class one non-inline virtual function outside the header.
IBCollectionViewDataSource::~IBCollectionViewDataSource() = default;

std::optional<quint64> IBCollectionViewDataSource::collectionViewSectionCount(IBCollectionView *)
{
    // An empty optional keeps a page without this operation distinct from one that answers 0,
    // though both give a grid without sections.
    return std::nullopt;
}

std::optional<QVariant> IBCollectionViewDataSource::collectionViewSectionObjectSectionIndex(IBCollectionView *, qint64)
{
    return std::nullopt;
}

std::optional<QVariant> IBCollectionViewDataSource::collectionViewSectionItemObjectIndexSet(IBCollectionView *,
                                                                                            const IBSectionIndexSet &)
{
    return std::nullopt;
}
