#pragma once

#include "platform/grammar/ParseToken.h"
#include "platform/grammar/ParseTokenPool.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct CJavaLexState;

// Heap copies of tokens handed to a listener (the interfaces of a class
// header); the listener may move entries out and keep them.
using CParseTokenList = std::vector<std::unique_ptr<CParseToken>>;

// The base of every Java parse listener: it holds the source text and the
// token-chain pool a parse works in, runs the parse (Parse) and receives
// what the parse finds through the virtual operations below. One parse at a
// time, on the thread that calls Parse; a listener may parse again.
// Tokens handed to an operation belong to the parse and live only during the
// call: a listener that keeps a text copies it.
class CJavaParserBase {
public:
    // Slots of the token-chain pool; also the most values and states a
    // parse's stacks hold.
    static constexpr int PoolSize = platform::grammar::ParseTokenPool::Size;

    CJavaParserBase();
    virtual ~CJavaParserBase();
    CJavaParserBase(const CJavaParserBase&) = delete;
    CJavaParserBase& operator=(const CJavaParserBase&) = delete;

    // Parses the source text: 0 when it was accepted or a listener operation
    // stopped it, 1 when it gave up on a syntax error or on a text nested
    // deeper than the stacks hold (after OnSyntaxError(state, true)).
    int Parse();

    void SetSourceText(QByteArray text) { m_sourceText = std::move(text); }
    const QByteArray& SourceText() const { return m_sourceText; }

    virtual bool GetResultText(QString& out);
    // fatal false: an error production was reduced and the parse goes on;
    // fatal true: the parse gives up.
    virtual void OnSyntaxError(CJavaLexState* state, bool fatal) = 0;
    // Asked before each token; false ends the input there.
    virtual bool OnTokenPosition(int line, int column) = 0;
    virtual void OnClassEnd(CParseToken* end) = 0;
    virtual void OnAnonymousClassEnd(CParseToken* end) = 0;
    virtual void OnInterfaceEnd(CParseToken* end) = 0;
    virtual void OnMethodEnd(CParseToken* end) = 0;
    virtual void OnConstructorEnd(CParseToken* end) = 0;
    // A false answer from OnClassBegin to OnLocalVariable stops the parse.
    virtual bool OnClassBegin(
        CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int)
        = 0;
    virtual bool OnAnonymousClassBegin(
        const char* name, CParseToken* type, int firstOption, int secondOption, int)
        = 0;
    virtual bool OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int) = 0;
    virtual bool OnConstructorBegin(int flags, CParseToken* name, CParseToken* parameters,
        CParseToken* throws, int firstOption, int secondOption)
        = 0;
    virtual bool OnMethodBegin(int flags, CParseToken* resultType, CParseToken* declarator,
        CParseToken* throws, int firstOption, int secondOption)
        = 0;
    virtual bool OnField(CParseToken* declarator, CParseToken* type, int flags) = 0;
    virtual bool OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags) = 0;
    virtual void OnNameReference(CParseToken* name);
    virtual void OnMethodCall(CParseToken* method, CParseToken* firstArgument);
    // Whether member selections and method calls are reported.
    virtual bool WantsReferences();
    virtual void OnType(CParseToken* type) = 0;
    virtual void OnPackage(const char* dottedName) = 0;
    virtual void OnImport(const char* dottedName) = 0;
    virtual void OnImportOnDemand(const char* dottedName) = 0;
    // A token code to read at the end of the text (0: none).
    virtual int GetEndOfInputToken();
    // Whether a new syntax error keeps the pending token's position rather
    // than taking the tokenizer's.
    virtual bool KeepsErrorPosition();

    // Token chains in the pool: a copy of the slot (with its own chain) goes
    // to the end of the chain; it is dropped when the pool has no more than
    // keepFree slots left.
    void AppendToChain(CParseToken& chain, const CParseToken& slot, int keepFree = 0) noexcept;
    // Puts every slot after the chain's head back into the pool.
    void ReleaseChain(CParseToken& chain) noexcept;
    int FreePoolSlots() const noexcept;

    int m_firstScopeOption = 0; // handed on to the anonymous class, constructor and method calls
    int m_secondScopeOption = 0;
    int m_thirdOption = 0; // the subclass's own
    int m_lastErrorLine = -1; // the line of the last syntax error a listener reported

private:
    friend class CJavaParse;

    QByteArray m_sourceText; // NUL-terminated by QByteArray
    platform::grammar::ParseTokenPool m_pool;
};
