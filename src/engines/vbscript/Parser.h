#pragma once

#include "engines/vbscript/Ast.h"
#include "engines/vbscript/ExpressionParser.h"
#include "engines/vbscript/TokenStream.h"

#include <memory>

namespace engines::vbscript {

// Turns VBScript text into a SourceUnit: top-level code, procedures and
// classes, with locals numbered into slots. Text for Execute/Eval inside a
// procedure is parsed with that procedure as `outer`, so its names reach the
// caller's locals. Throws ParseError on the first syntax error.
class ScriptException;

// A syntax error as a run-time error (Execute, Eval), placed where it was found.
ScriptException CompileError(const ParseError& e);

class Parser {
public:
    static std::unique_ptr<SourceUnit> ParseUnit(const QString& text, const Procedure* outer = nullptr);
    // One expression and nothing else (Eval).
    static std::unique_ptr<SourceUnit> ParseExpression(
        const QString& text, const Procedure* outer, ExprPtr& expression);

private:
    friend class DeclarationParser;
    explicit Parser(SourceUnit& unit, const Procedure* outer);

    void ParseTopLevel();
    void ParseStatement(Block& block);
    void ParseBlock(Block& block);
    void ParseLineRest(Block& block);
    void EndStatement();
    bool AtBlockEnd() const;

    void ParseDeclaration(Block& block);
    void ParseConst(Block& block);
    void ParseReDim(Block& block);
    void ParseErase(Block& block);
    void ParseIf(Block& block, const Token& start);
    void ParseSelect(Block& block, const Token& start);
    void ParseFor(Block& block, const Token& start);
    void ParseForBody(Block& body);
    void ParseDo(Block& block, const Token& start);
    void ParseWhile(Block& block, const Token& start);
    void ParseWith(Block& block, const Token& start);
    void ParseExit(Block& block, const Token& start);
    void ParseOnError(Block& block, const Token& start);
    void ParseSimple(Block& block, const Token& start, bool isSet, bool isCall);
    void ParseNestedProcedure();
    void ParseEnd(Kw what, int error);

    void AddClassMethod(ClassDef& cls, Procedure* proc);

    int DeclareLocal(const QString& name);
    int HiddenSlot();
    void ResolveProcedure(Procedure& proc);

    SourceUnit& m_unit;
    TokenStream m_tokens;
    ExpressionParser m_expr;
    const Procedure* m_outer = nullptr;
    Procedure* m_proc = nullptr; // procedure being parsed (the unit's top level outside any)
    std::vector<int> m_withSlots; // hidden slots of the enclosing With blocks
    int m_doDepth = 0;
    int m_forDepth = 0;
    int m_nesting = 0;
};

} // namespace engines::vbscript
