#pragma once

#include "checker/ScriptScanner.h"

// The scanner of the VBScript parser: keywords and the built-in functions
// without regard to case, numbers, strings with doubled quotes, comments
// (a single quote or Rem), line continuation with "_", and the separators
// the grammar puts before every statement (STARTOFSTATEMENT, from line
// breaks, colons and the start of the text). A procedure call written
// without parentheses gets them from the lexer: two operands in a row open
// one, and the end of the statement closes it.
class CVBScriptLexer : public CScriptScanner {
public:
    CVBScriptLexer(const char16_t* text, int firstLine, CHtmlPageOM& page);

protected:
    int ScanCharacter(char16_t c) override;
    int ApplyTokenRules(int token) override;
    int ApplyYieldRules(int token) override;
    QString NamedTokenName(int token) const override;
    bool& PeekProtectedFlag() override { return m_continuation; }
    int NewlineToken() const override;

private:
    int ScanString();
    int ScanNumber(char16_t first);
    int ScanWord();
    // A comment to the end of its line.
    void SkipComment();
    bool Accept(char16_t c);

    bool m_continuation = false; // a "_" asks to drop the next line break
    bool m_implicitParens = false; // an inserted "(" still owes its ")"
};
