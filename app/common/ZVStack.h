#pragma once
// A last-in-first-out stack of values, bottom first. The pages keep their
// navigation history of folders and albums in one. A null (invalid) value is
// never stored. Not thread-safe: use it from one thread.

#include <QList>
#include <QVariant>
#include <functional>

class ZVStack
{
public:
    ZVStack() = default;

    void push(const QVariant &object);
    // The top value, removed; an invalid value when empty.
    QVariant pop();
    QVariant peek() const;
    qsizetype count() const { return m_objects.size(); }
    void clear() { m_objects.clear(); }
    // Index counted from the bottom (0 is the oldest).
    void replaceObjectAtIndexWithObject(qsizetype index, const QVariant &object);
    // Bottom to top; stops after the call that sets *stop.
    void enumerateObjectsUsingBlock(
        const std::function<void(const QVariant &object, qsizetype index, bool *stop)> &block) const;

private:
    QList<QVariant> m_objects;
};
