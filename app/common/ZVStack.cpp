/*
 * Keeps the values in a list whose end is the top, and since push and replace drop invalid values,
 * an invalid result from pop or peek can only mean an empty stack.
 */
#include "common/ZVStack.h"

void ZVStack::push(const QVariant &object)
{
    if (!object.isValid())
        return;
    m_objects.append(object);
}

QVariant ZVStack::pop()
{
    if (m_objects.isEmpty())
        return {};
    return m_objects.takeLast();
}

QVariant ZVStack::peek() const
{
    if (m_objects.isEmpty())
        return {};
    return m_objects.last();
}

void ZVStack::replaceObjectAtIndexWithObject(qsizetype index, const QVariant &object)
{
    if (!object.isValid() || index < 0 || index >= m_objects.size())
        return;
    m_objects[index] = object;
}

void ZVStack::enumerateObjectsUsingBlock(
    const std::function<void(const QVariant &object, qsizetype index, bool *stop)> &block) const
{
    bool stop = false;
    // The block gets a reference into the list, so it must not change the stack.
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        block(m_objects.at(i), i, &stop);
        if (stop)
            return;
    }
}
