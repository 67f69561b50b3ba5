#pragma once
// The rarely set fields of a sync record, kept in a block made on the first
// set to a value other than zero, so the hundreds of thousands of records of
// a plan that never set them carry one empty pointer instead. A record
// without the block answers zero for every field; copies copy the block.

#include <memory>

template <typename Extras>
class ZVSyncLazyExtras
{
public:
    ZVSyncLazyExtras() = default;
    ZVSyncLazyExtras(const ZVSyncLazyExtras &other)
        : m_extras(other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr)
    {}
    ZVSyncLazyExtras &operator=(const ZVSyncLazyExtras &other)
    {
        if (this != &other)
            m_extras = other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr;
        return *this;
    }
    ZVSyncLazyExtras(ZVSyncLazyExtras &&) noexcept = default;
    ZVSyncLazyExtras &operator=(ZVSyncLazyExtras &&) noexcept = default;

    const Extras &get() const
    {
        static const Extras none;
        return m_extras ? *m_extras : none;
    }
    template <typename T>
    void set(T Extras::*field, const T &value)
    {
        // Zero is what a record without the block answers: nothing to make.
        if (!m_extras && value == T())
            return;
        if (!m_extras)
            m_extras = std::make_unique<Extras>();
        (*m_extras).*field = value;
    }

private:
    std::unique_ptr<Extras> m_extras;
};
