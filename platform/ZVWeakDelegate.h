#pragma once
// Holds a view's delegate or data source without owning it. When the object is
// a QObject, the reference clears itself once that object is destroyed, so a
// view never calls into a page that has gone.

#include <QObject>
#include <QPointer>

template <typename T>
class ZVWeakDelegate
{
public:
    void set(T *pointer)
    {
        m_pointer = pointer;
        m_object = dynamic_cast<QObject *>(pointer);
        m_tracked = m_object != nullptr;
    }
    T *get() const
    {
        if (m_tracked && m_object.isNull())
            return nullptr;
        return m_pointer;
    }

private:
    T *m_pointer = nullptr;
    QPointer<QObject> m_object;
    bool m_tracked = false;
};
