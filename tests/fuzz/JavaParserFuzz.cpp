// Java sources for the class view and completion: the tokenizer's token
// stream, then a whole parse with a listener that wants every reference.

#include "FuzzTarget.h"
#include "java/parser/JavaKeywords.h"
#include "java/parser/JavaLexer.h"
#include "java/parser/JavaParserBase.h"

#include <QByteArray>

namespace {

// Answers yes to everything and counts the calls, so that every action runs.
class CCountingListener final : public CJavaParserBase {
public:
    int m_calls = 0;

    void OnSyntaxError(CJavaLexState*, bool) override { ++m_calls; }
    bool OnTokenPosition(int line, int column) override
    {
        FuzzCheck(line >= 1 && column >= 0, "a token position is on a line, after its start");
        return true;
    }
    void OnClassEnd(CParseToken* end) override { Touch(end); }
    void OnAnonymousClassEnd(CParseToken* end) override { Touch(end); }
    void OnInterfaceEnd(CParseToken* end) override { Touch(end); }
    void OnMethodEnd(CParseToken* end) override { Touch(end); }
    void OnConstructorEnd(CParseToken* end) override { Touch(end); }
    bool OnClassBegin(CParseToken* name, CParseToken* extends, int, CParseTokenList*, int, int) override
    {
        // Touch returns true even for a null token, so the && never stops early and both chains
        // are walked.
        return Touch(name) && Touch(extends);
    }
    bool OnAnonymousClassBegin(const char*, CParseToken* type, int, int, int) override { return Touch(type); }
    bool OnInterfaceBegin(CParseToken* name, int, CParseTokenList*, int, int) override { return Touch(name); }
    bool OnConstructorBegin(
        int, CParseToken* name, CParseToken* parameters, CParseToken* throws, int, int) override
    {
        return Touch(name) && Touch(parameters) && Touch(throws);
    }
    bool OnMethodBegin(
        int, CParseToken* type, CParseToken* declarator, CParseToken* throws, int, int) override
    {
        return Touch(type) && Touch(declarator) && Touch(throws);
    }
    bool OnField(CParseToken* declarator, CParseToken* type, int) override
    {
        return Touch(declarator) && Touch(type);
    }
    bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int) override
    {
        return Touch(declarator) && Touch(type);
    }
    void OnNameReference(CParseToken* name) override { Touch(name); }
    void OnMethodCall(CParseToken* method, CParseToken* argument) override
    {
        Touch(method);
        Touch(argument);
    }
    bool WantsReferences() override { return true; }
    void OnType(CParseToken* type) override { Touch(type); }
    void OnPackage(const char*) override { ++m_calls; }
    void OnImport(const char*) override { ++m_calls; }
    void OnImportOnDemand(const char*) override { ++m_calls; }

private:
    // Walks the token's chain, as listeners do, and checks its text.
    bool Touch(const CParseToken* token)
    {
        ++m_calls;
        // A null token skips the loop and still counts as a call.
        for (int steps = 0; token; token = token->next, ++steps) {
            // Bounds the walk by the pool's size: a chain that loops back on itself fails here
            // once steps reaches PoolSize + 2.
            FuzzCheck(steps <= PoolSize + 1, "a token chain ends");
            // The order matters: the length is tested against both limits before it is used as an
            // index. The longest length that passes is MaxTextBytes - 1, which leaves one byte for
            // the closing zero.
            FuzzCheck(token->textLength >= 0 && token->textLength < CParseToken::MaxTextBytes
                    && token->text[token->textLength] == 0,
                "a token's text fits its slot");
        }
        return true;
    }
};

} // namespace

TAVELIN_FUZZ_TARGET(java_parser)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // The input's length picks the table, so the whole input stays source text: 7 bytes make enum
    // a keyword, 8 do not. The table is shared state and must be filled before the tokenizer and
    // the parser run.
    FillJavaKeywordTable(size % 2 ? JavaEnumKeyword::Included : JavaEnumKeyword::Excluded);
    CParseToken slot;
    CJavaLexState state(text.constData(), nullptr, &slot);
    // Zero or a negative code ends the stream. The slot is checked after each token, before the
    // next call can change it.
    for (int code = JavaNextToken(&state); code > 0; code = JavaNextToken(&state)) {
        // rawText points into the source buffer itself, so text must stay alive and unchanged
        // during the loop. A token may end exactly at the end of the text.
        FuzzCheck(slot.rawText >= text.constData()
                && slot.rawText + slot.rawLength <= text.constData() + text.size(),
            "a token lies inside the text");
    }
    CCountingListener listener;
    // The parse gets the whole text again, independent of the lexer state used up above.
    listener.SetSourceText(text);
    const int answer = listener.Parse();
    // Either answer is fine, since arbitrary input need not be valid Java.
    FuzzCheck(answer == 0 || answer == 1, "a parse answers 0 or 1");
    // The table outlives this call, so it is put back to the setting java_outline also leaves
    // behind.
    FillJavaKeywordTable(JavaEnumKeyword::Excluded);
}
