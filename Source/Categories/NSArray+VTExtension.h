#pragma once
// List helpers of the music, file and photo pages: reversing, identity and
// equality look-ups, and shuffling. Identity means the very same object, so
// the identity forms take lists of pointers; equality compares values (the
// pointed-to values for lists of pointers).

#include <QList>
#include <QRandomGenerator>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace NSArrayVTExtension {

template <typename T>
QList<T> reversedArray(const QList<T> &list)
{
    QList<T> reversed(list.crbegin(), list.crend());
    return reversed;
}

// A list asked like a dictionary answers no value instead of failing.
template <typename T>
QVariant objectForKey(const QList<T> &, const QVariant &)
{
    return QVariant();
}

template <typename T>
bool containsObjectIdenticalTo(const QList<T *> &list, const T *object)
{
    return std::find(list.cbegin(), list.cend(), object) != list.cend();
}

// True at the first element of others that is, by identity, in the list.
template <typename T>
bool containsAnyObjectsIdenticalTo(const QList<T *> &list, const std::optional<QList<T *>> &others)
{
    if (!others)
        return false;
    return std::any_of(others->cbegin(), others->cend(),
                       [&](const T *object) { return containsObjectIdenticalTo(list, object); });
}

namespace detail {
template <typename T>
bool equal(const T &a, const T &b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b || (a && b && *a == *b);
    else
        return a == b;
}
} // namespace detail

// For each object, the position of the first equal element; sorted, each once.
template <typename T>
QList<qsizetype> indexesOfObjects(const QList<T> &list, const std::optional<QList<T>> &objects)
{
    QList<qsizetype> indexes;
    if (!objects)
        return indexes;
    for (const T &object : *objects) {
        const auto it = std::find_if(list.cbegin(), list.cend(), [&](const T &e) { return detail::equal(e, object); });
        if (it != list.cend())
            indexes.append(it - list.cbegin());
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

} // namespace NSArrayVTExtension

namespace NSMutableArrayVTExtension {

template <typename T>
void reversArray(QList<T> &list)
{
    list = NSArrayVTExtension::reversedArray(list);
}

// Forward Fisher–Yates with a uniform generator; any length.
template <typename T>
void shuffle(QList<T> &list, QRandomGenerator *random = QRandomGenerator::global())
{
    const qsizetype n = list.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const qsizetype r = qsizetype(random->bounded(quint64(n - i)));
        if (r != 0)
            list.swapItemsAt(i, i + r);
    }
}

} // namespace NSMutableArrayVTExtension
