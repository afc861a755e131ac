#pragma once

#include "java/parser/JavaLexer.h"
#include "java/parser/JavaModifiers.h"
#include "java/parser/JavaParserBase.h"
#include "platform/grammar/BraceGroups.h"
#include "platform/grammar/ParseToken.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// One value of the Java parser's stack: a token or composed text, and the
// brace depth its token stood at ('{' open before it), which the recovery
// reads to keep a '{' group whole.
struct CJavaParseValue : CParseStackValue {
    using CParseStackValue::operator=;
    int depth = 0;
};

// The state of one Java parse beside the generated parser's own stacks: the
// tokenizer, the lists of interface types and extra declarators, the
// anonymous-class naming, and the steps the grammar actions share. Lives in
// the frame of CJavaParserBase::Parse, on the parsing thread.
class CJavaParse {
public:
    explicit CJavaParse(CJavaParserBase& listener);

    // The tokenizer's next code for the parser; its value is the pending slot.
    int NextToken(CJavaParseValue* value);
    // The parser met a token it cannot take (or its stack is full).
    void Error(const char* message);

    // An error production was reduced with `lookahead` (code and value)
    // pending; a repeat of one error (no token pending) is not reported
    // again. Answers whether the lookahead lies inside a '{' group that the
    // recovery popped: then the parser drops it and the rest of the group is
    // skipped, since the group's '}' must not close a declaration around it.
    bool ErrorAbsorbed(bool newError, int lookahead, const CJavaParseValue& value);
    // The recovery dropped a '{' from its stack (popped) or from the input
    // (discarded): the group's tokens are skipped as one.
    void OpenBraceDropped(const CJavaParseValue& brace, const char* why);
    void ReportType(CParseToken& type);
    void AddInterface(const CParseToken& type);
    void AddExtraDeclarator(const CParseToken& declarator);
    // name "." identifier, at the identifier's place.
    void JoinName(CParseToken& name, CParseToken& identifier);
    // The left value "." at the member's place.
    void SelectMember(CParseToken& value, const CParseToken& member);
    void FieldReference(const CParseToken& left, const CParseToken& member);
    void MethodCall(CParseToken& method, CParseToken* firstArgument);
    void InnerBase(CParseToken& value, CParseToken& identifier);
    // Appends a parameter (and its name) to a parameter list.
    void AppendParameter(CParseToken& list, const CParseToken& parameter);
    void Parameter(CParseToken& value, const CParseToken& type, const CParseToken* modifiers,
        bool variableArity, const CParseToken& name);

    // The listener calls whose answer can stop the parse: false stops it.
    bool ClassBegin(CParseToken& name, CParseToken* super, const CParseToken* modifiers);
    bool InterfaceBegin(CParseToken& name, const CParseToken* modifiers);
    bool AnonymousClassBegin();
    bool MethodBegin(
        const CParseToken* modifiers, CParseToken& resultType, CParseToken& declarator, CParseToken* throws);
    bool ConstructorBegin(
        const CParseToken* modifiers, CParseToken& name, CParseToken* parameters, CParseToken* throws);
    bool Field(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers);
    bool LocalVariable(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers);
    // `x instanceof T name`: the name is a local variable of type T.
    bool PatternVariable(CParseToken& name, CParseToken& type, const CParseToken* modifiers);
    // A record: the class begins, then each component (the chain of type and
    // name pairs of a parameter list) is a private final field. The
    // components stay for the record's compact constructor until RecordEnd.
    bool RecordBegin(CParseToken& name, CParseToken& components);
    void RecordEnd();
    // A compact constructor has the components of the record around it as
    // its parameters.
    bool CompactConstructorBegin(const CParseToken* modifiers, CParseToken& name);
    // A type's or a method's end: its scope closes, then the listener's
    // `end` operation is called with the closing token.
    void End(void (CJavaParserBase::*end)(CParseToken*), CParseToken& token);
    // A lambda opens: its parameters and locals are the enclosing code's.
    void LambdaBegin();
    void LambdaEnd();
    // A lambda's parameter whose type is inferred: a local of type "var",
    // as `var` declares one.
    bool InferredParameter(const CParseToken& name);
    // A lambda's typed parameters (a parameter chain) as locals; the chain
    // goes back to the pool.
    bool LambdaParameters(CParseToken& parameters);
    // The variable of a catch clause; the listener's answer does not stop
    // the parse.
    void CatchParameter(CParseToken& name, CParseToken& type);

    CJavaParserBase& m_listener;
    CParseToken m_firstToken; // the slot the tokenizer starts with, until the parser hands its own
    CJavaLexState m_lex;
    CParseTokenList m_interfaces; // interface types read since the list was last emptied
    CParseTokenList m_extraDeclarators; // the second and later declarators of a declaration
    QByteArray m_anonymousPrefix; // the variable whose initializer is being read
    int m_anonymousCounter = 0;
    CParseToken m_anonymousBase; // the class named by the last `new`
    int m_errorCount = 0;
    bool m_stackFull = false;

private:
    // What a scope of the source is: a type's body, a method's or
    // constructor's body, or a lambda inside either.
    enum class Scope : std::uint8_t { TypeBody, CodeBody, Lambda };

    int Scan(CJavaParseValue& value);
    // The grammar's own code for a token the tokenizer gave as `code`.
    int GrammarCode(int code, CJavaParseValue& value);
    // Whether a local declared here is reported: not inside a lambda of a
    // field's initializer, where it would read as a field of the type.
    bool ReportsLocals() const noexcept;
    // A local's listener call, unless ReportsLocals says no.
    bool DeclareLocal(CParseToken& name, CParseToken& type, int flags);
    void DropOpenLambdas() noexcept;

    std::vector<CParseToken> m_recordComponents; // per record being read, innermost last
    std::vector<Scope> m_scopes; // the open scopes, innermost last
    platform::grammar::BraceGroups m_braces;
};
