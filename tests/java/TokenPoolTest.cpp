// The chains of token slots a listener hands out from its pool.

#include "java/parser/JavaParserBase.h"
#include "java/parser/JavaSilentListener.h"
#include "platform/grammar/ParseToken.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

CParseToken WithText(const QByteArray& text, int line = 1, int column = 0)
{
    CParseToken token;
    token.AppendText(std::string_view(text.constData(), std::size_t(text.size())));
    token.line = line;
    token.column = column;
    return token;
}

class PoolListener final : public CJavaSilentListener { };

TEST(CJavaParserBase, ChainsTakeSlotsFromThePoolUntilItIsEmptyAndGiveThemBack)
{
    PoolListener listener;
    CParseToken head = WithText("head");
    for (int i = 0; i < CJavaParserBase::PoolSize + 5; ++i)
        listener.AppendToChain(head, WithText(QByteArray::number(i)));
    EXPECT_EQ(listener.FreePoolSlots(), 0);
    int length = 0;
    for (const CParseToken* slot = head.next; slot; slot = slot->next)
        ++length;
    EXPECT_EQ(length, CJavaParserBase::PoolSize);

    // A copied slot brings its chain along.
    CParseToken other = WithText("other");
    listener.ReleaseChain(head);
    EXPECT_EQ(listener.FreePoolSlots(), CJavaParserBase::PoolSize);
    CParseToken parameter = WithText("int");
    listener.AppendToChain(parameter, WithText("x"));
    listener.AppendToChain(other, parameter);
    ASSERT_TRUE(other.next && other.next->next);
    EXPECT_EQ(other.next->Text(), "int");
    EXPECT_EQ(other.next->next->Text(), "x");

    // Releasing a chain whose slots are already back stops at the first of them.
    listener.ReleaseChain(parameter);
    listener.ReleaseChain(other);
    EXPECT_EQ(listener.FreePoolSlots(), CJavaParserBase::PoolSize);
}

// Listeners on one thread share the pool's storage one after another: the
// next starts with every slot free, and a chain it builds holds only what it
// appended, whatever the slots held before.
TEST(CJavaParserBase, ANewListenerStartsWithEveryPoolSlotFree)
{
    {
        PoolListener first;
        CParseToken head = WithText("head");
        for (int i = 0; i < CJavaParserBase::PoolSize; ++i)
            first.AppendToChain(head, WithText("old"));
        ASSERT_EQ(first.FreePoolSlots(), 0);
    }
    PoolListener second;
    EXPECT_EQ(second.FreePoolSlots(), CJavaParserBase::PoolSize);
    CParseToken head = WithText("head");
    second.AppendToChain(head, WithText("a"));
    second.AppendToChain(head, WithText("b"));
    ASSERT_TRUE(head.next && head.next->next);
    EXPECT_EQ(head.next->Text(), "a");
    EXPECT_EQ(head.next->next->Text(), "b");
    EXPECT_EQ(head.next->next->next, nullptr);
    EXPECT_EQ(second.FreePoolSlots(), CJavaParserBase::PoolSize - 2);
}

} // namespace
