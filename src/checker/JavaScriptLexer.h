#pragma once

#include "checker/ScriptScanner.h"

// The scanner of the JavaScript parser: tokens, keywords (case-sensitive),
// numbers, strings in either quote and comments, and the rules that decide
// where statements end. The grammar puts a separator (ENDOFSTATEMENT) before
// every statement; the lexer makes it from semicolons, from line breaks that
// end a statement and where a statement starts without either. Inside the
// header of a for statement semicolons stay semicolons.
class CJavaScriptLexer : public CScriptScanner {
public:
    CJavaScriptLexer(const char16_t* text, int firstLine, CHtmlPageOM& page);

protected:
    int ScanCharacter(char16_t c) override;
    int ApplyTokenRules(int token) override;
    QString NamedTokenName(int token) const override;
    bool& PeekProtectedFlag() override { return m_forHeader; }
    int NewlineToken() const override;

private:
    int ScanString(char16_t quote);
    int ScanNumber(char16_t first);
    int ScanWord();
    int ScanSlash();
    int ScanBackslash();
    int ScanCloseParenthesis();
    int ApplySemicolonRule();
    int ApplyNewlineRule();
    int ApplyOtherTokenRule(int token);
    // The character at the position is `c`: consumed, and true.
    bool Accept(char16_t c);

    bool m_forHeader = false; // a for header is open: semicolons pass as ';'
    bool m_elsePending = false; // a separator was dropped because `else` follows
    int m_forParenDepth = -1; // the parentheses open when the for header began
};
