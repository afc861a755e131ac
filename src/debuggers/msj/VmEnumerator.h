#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// A cursor over a list the debug server hands out (threads, groups, fields,
// line-table rows, array elements): Next takes up to `count` items from the
// cursor on, Skip moves past items (false when fewer were left), Reset goes
// back to the start, Count gives the whole list's length. Owned by its
// caller; one thread at a time.
template <class T> class IVmEnumerator {
public:
    virtual ~IVmEnumerator() = default;
    virtual std::vector<T> Next(std::size_t count) = 0;
    virtual bool Skip(std::size_t count) = 0;
    virtual void Reset() = 0;
    virtual std::size_t Count() = 0;
};

// The enumerator over a list read once.
template <class T> class CVmListEnumerator final : public IVmEnumerator<T> {
public:
    explicit CVmListEnumerator(std::vector<T> items)
        : m_items(std::move(items))
    {
    }
    std::vector<T> Next(std::size_t count) override
    {
        const std::size_t end = m_position + std::min(count, m_items.size() - m_position);
        std::vector<T> taken(
            m_items.begin() + std::ptrdiff_t(m_position), m_items.begin() + std::ptrdiff_t(end));
        m_position = end;
        return taken;
    }
    bool Skip(std::size_t count) override
    {
        const bool enough = count <= m_items.size() - m_position;
        m_position = enough ? m_position + count : m_items.size();
        return enough;
    }
    void Reset() override { m_position = 0; }
    std::size_t Count() override { return m_items.size(); }

private:
    std::vector<T> m_items;
    std::size_t m_position = 0; // at most m_items.size()
};

template <class T> std::shared_ptr<IVmEnumerator<T>> MakeVmEnumerator(std::vector<T> items)
{
    return std::make_shared<CVmListEnumerator<T>>(std::move(items));
}
