#include "platform/CountedRef.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace platform;

namespace {

// An object that counts its references and records that the last release
// freed it.
class Counted {
public:
    explicit Counted(bool& freed)
        : m_freed(freed)
    {
    }
    virtual ~Counted() { m_freed = true; }
    void AddRef() noexcept { ++m_count; }
    void Release() noexcept
    {
        if (--m_count == 0)
            delete this;
    }
    int Count() const noexcept { return m_count; }

private:
    bool& m_freed;
    int m_count = 0;
};

class DerivedCounted final : public Counted {
public:
    using Counted::Counted;
};

// A reference to a derived class becomes one to its base without a word; the
// other way round would be an unchecked cast, so it does not compile.
static_assert(std::is_convertible_v<CountedRef<DerivedCounted>, CountedRef<Counted>>);
static_assert(std::is_convertible_v<CountedRef<DerivedCounted>&&, CountedRef<Counted>>);
static_assert(!std::is_constructible_v<CountedRef<DerivedCounted>, CountedRef<Counted>>);
static_assert(!std::is_constructible_v<CountedRef<DerivedCounted>, CountedRef<Counted>&&>);

} // namespace

TEST(CountedRef, CopiesCountMovesHandOverAndTheLastReleaseFrees)
{
    bool freed = false;
    auto* object = new DerivedCounted(freed);
    {
        CountedRef<DerivedCounted> first(object);
        EXPECT_EQ(object->Count(), 1);
        CountedRef<Counted> copy = first;
        EXPECT_EQ(object->Count(), 2);
        CountedRef<Counted> moved = std::move(first);
        EXPECT_EQ(object->Count(), 2);
        EXPECT_FALSE(first);
        EXPECT_EQ(moved, copy);
        copy.Reset();
        EXPECT_EQ(object->Count(), 1);
        EXPECT_FALSE(freed);
    }
    EXPECT_TRUE(freed);
}

TEST(CountedRef, AdoptAndDetachHandOverAReferenceWithoutCounting)
{
    bool freed = false;
    auto* object = new Counted(freed);
    object->AddRef();
    {
        CountedRef<Counted> adopted = CountedRef<Counted>::Adopt(object);
        EXPECT_EQ(object->Count(), 1);
        Counted* detached = adopted.Detach();
        EXPECT_EQ(detached, object);
        EXPECT_FALSE(adopted);
        EXPECT_EQ(object->Count(), 1);
    }
    EXPECT_FALSE(freed);
    object->Release();
    EXPECT_TRUE(freed);
}
