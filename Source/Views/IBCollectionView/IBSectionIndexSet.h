#pragma once
// One item of a sectioned grid: a section index and an item index within that
// section. A plain value, equal by both indices, hashable and ordered by
// section then item, so it serves as the key of the grid's visible views, its
// selection and its expansion panel. A missing pair is written
// std::optional<IBSectionIndexSet>.

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstddef>
#include <limits>

class IBSectionIndexSet
{
public:
    // The "no index" marker of callers; stored as 0 by the constructors.
    static constexpr qint64 NSNotFound = std::numeric_limits<qint64>::max();

    IBSectionIndexSet() = default;
    IBSectionIndexSet(qint64 section, qint64 item);
    static IBSectionIndexSet sectionIndexSetWithSectionIndexItemIndex(qint64 section, qint64 item);

    qint64 sectionIndex() const { return m_sectionIndex; }
    void setSectionIndex(qint64 section) { m_sectionIndex = section; }
    qint64 itemIndex() const { return m_itemIndex; }
    void setItemIndex(qint64 item) { m_itemIndex = item; }

    bool operator==(const IBSectionIndexSet &other) const = default;
    // Section-then-item order, the reading order of the grid.
    std::strong_ordering operator<=>(const IBSectionIndexSet &other) const = default;

    // Section shifted left by 16 bits, or-ed with the item: equal pairs hash alike.
    size_t hash() const;
    // "SectionIndexSet: <section>, <item> <address>"
    QString description() const;

private:
    qint64 m_sectionIndex = 0;
    qint64 m_itemIndex = 0;
};

inline size_t qHash(const IBSectionIndexSet &pair, size_t seed = 0) noexcept
{
    return pair.hash() ^ seed;
}

Q_DECLARE_METATYPE(IBSectionIndexSet)
