#pragma once
// Fields most objects of a kind never set, kept in a block made on the first
// set of a value, so the hundreds of thousands of objects that never set
// them carry one empty pointer instead. An object without the block answers
// the unset value of every field (a null text, zero, an empty list or date);
// setting an unset value on it makes no block. Copies copy the block.

#include <QString>
#include <memory>
#include <type_traits>

namespace platform {

template <typename Fields>
class LazyFields
{
public:
    LazyFields() = default;
    LazyFields(const LazyFields &other) : m_fields(other.m_fields ? std::make_unique<Fields>(*other.m_fields) : nullptr)
    {}
    LazyFields &operator=(const LazyFields &other)
    {
        if (this != &other)
            m_fields = other.m_fields ? std::make_unique<Fields>(*other.m_fields) : nullptr;
        return *this;
    }
    LazyFields(LazyFields &&) noexcept = default;
    LazyFields &operator=(LazyFields &&) noexcept = default;

    const Fields &get() const
    {
        static const Fields none;
        return m_fields ? *m_fields : none;
    }
    template <typename T>
    void set(T Fields::*field, const T &value)
    {
        if (!m_fields && isUnset(value))
            return;
        if (!m_fields)
            m_fields = std::make_unique<Fields>();
        (*m_fields).*field = value;
    }

private:
    // An empty text that is not null is a value of its own: it is kept.
    template <typename T>
    static bool isUnset(const T &value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.isNull();
        else
            return value == T();
    }

    std::unique_ptr<Fields> m_fields;
};

} // namespace platform
