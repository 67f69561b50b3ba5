/*
 * Builds index pairs from caller values, storing the missing-index marker as 0, and derives their
 * hash and text form.
 */
#include "Views/IBCollectionView/IBSectionIndexSet.h"

namespace {
qint64 storedIndex(qint64 index)
{
    return index == IBSectionIndexSet::NSNotFound ? 0 : index;
}
} // namespace

IBSectionIndexSet::IBSectionIndexSet(qint64 section, qint64 item)
    : m_sectionIndex(storedIndex(section)), m_itemIndex(storedIndex(item))
{}

IBSectionIndexSet IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(qint64 section, qint64 item)
{
    return IBSectionIndexSet(section, item);
}

size_t IBSectionIndexSet::hash() const
{
    // Section 2, item 3 gives 131072 | 3 = 131075. Items from 65536 up overlap the section bits,
    // so section 0, item 65536 hashes like section 1, item 0; equality still tells them apart.
    return static_cast<size_t>((static_cast<quint64>(m_sectionIndex) << 16) | static_cast<quint64>(m_itemIndex));
}

QString IBSectionIndexSet::description() const
{
    return QStringLiteral("SectionIndexSet: %1, %2 %3")
        .arg(m_sectionIndex)
        .arg(m_itemIndex)
        .arg(QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
}
