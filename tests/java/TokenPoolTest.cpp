// The chains of token slots a listener hands out from its pool.

#include "java/parser/JavaParserBase.h"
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

class PoolListener final : public CJavaParserBase {
public:
    void OnSyntaxError(CJavaLexState*, bool) override { }
    bool OnTokenPosition(int, int) override { return true; }
    void OnClassEnd(CParseToken*) override { }
    void OnAnonymousClassEnd(CParseToken*) override { }
    void OnInterfaceEnd(CParseToken*) override { }
    void OnMethodEnd(CParseToken*) override { }
    void OnConstructorEnd(CParseToken*) override { }
    bool OnClassBegin(CParseToken*, CParseToken*, int, CParseTokenList*, int, int) override { return true; }
    bool OnAnonymousClassBegin(const char*, CParseToken*, int, int, int) override { return true; }
    bool OnInterfaceBegin(CParseToken*, int, CParseTokenList*, int, int) override { return true; }
    bool OnConstructorBegin(int, CParseToken*, CParseToken*, CParseToken*, int, int) override { return true; }
    bool OnMethodBegin(int, CParseToken*, CParseToken*, CParseToken*, int, int) override { return true; }
    bool OnField(CParseToken*, CParseToken*, int) override { return true; }
    bool OnLocalVariable(CParseToken*, CParseToken*, int) override { return true; }
    void OnType(CParseToken*) override { }
    void OnPackage(const char*) override { }
    void OnImport(const char*) override { }
    void OnImportOnDemand(const char*) override { }
};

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

} // namespace
