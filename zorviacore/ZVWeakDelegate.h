#pragma once
// A delegate held weakly: when the delegate is a QObject that has gone, the
// holder answers null instead of a dangling pointer.

#include <QObject>
#include <QPointer>

template <typename Delegate>
class ZVWeakDelegate
{
public:
    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_isObject = m_object != nullptr;
    }
    Delegate *get() const { return m_isObject && !m_object ? nullptr : m_delegate; }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
