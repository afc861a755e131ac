#pragma once

#include "checker/ObjectModel.h"

#include <QString>
#include <QStringView>

class CHtmlPageOM;

// The semantic value of one grammar symbol: the token's text in the script
// and its position, and the node a reduction built (null for a token).
struct ParseValue {
    const char16_t* text;
    int length;
    int line;
    int column;
    CObjectModel* node;

    PositionRecord Position() const noexcept { return { line, column }; }
    QStringView Text() const noexcept { return text ? QStringView(text, length) : QStringView(); }
};

// The scanning both script languages share: the token stream over one
// NUL-ended text with its line count, the one-token push-back, the peek
// that restores everything it moved, the counts of open brackets with their
// messages, and the report of a syntax error at the latest token with the
// offending line and a caret. A language adds its character handlers, its
// token rules and its token names. Lines end at a carriage return; the line
// feed of a CR LF pair is the language's newline token and a lone line feed
// is plain white space. No step moves past the final NUL. One scanner per
// parse, on the thread of the check.
class CScriptScanner {
public:
    static constexpr int EndOfInput = 0;
    static constexpr int ErrorToken = 256; // no grammar state takes it
    static constexpr int NoToken = -1;

    CScriptScanner(const char16_t* text, int firstLine, CHtmlPageOM& page);
    virtual ~CScriptScanner();
    CScriptScanner(const CScriptScanner&) = delete;
    CScriptScanner& operator=(const CScriptScanner&) = delete;

    // The next token for the parser; `value` receives its text and position.
    int Next(ParseValue& value);
    // The next raw token (no token rules), leaving the scanner as it was;
    // with `skipNewlines` newline tokens are passed over too.
    int Peek(bool skipNewlines);
    // The token most recently returned to the parser (-1 before the first).
    int LastToken() const noexcept { return m_lastToken; }
    // Reports "<message> at <latest token's name>" with the offending line
    // and the caret, at the line of the token.
    void ReportSyntaxError(QStringView message);
    // The text under which messages name a token.
    QString TokenName(int token) const;
    CHtmlPageOM& Page() const noexcept { return m_page; }

protected:
    // One token from the character just passed (at m_position - 1), or -1
    // when it made none (white space, a comment).
    virtual int ScanCharacter(char16_t c) = 0;
    // The rules that turn a handler's token into the parser's (statement
    // separators, dropped newlines, inserted tokens); -1 drops it.
    virtual int ApplyTokenRules(int token) = 0;
    // Rules applied once to the token the scan yields, after the dropped
    // ones were passed over.
    virtual int ApplyYieldRules(int token) { return token; }
    // The name of a named token; empty for any other number.
    virtual QString NamedTokenName(int token) const = 0;
    // The language's flag that a peek must keep as it was.
    virtual bool& PeekProtectedFlag() = 0;
    // The token the line-feed handler makes.
    virtual int NewlineToken() const = 0;

    // ---- mechanics for the handlers ----
    void SkipWhiteSpace();
    // A bracket: counts it and reports a closing one without an opening one.
    int Bracket(char16_t c);
    // The control character ended a string literal.
    void ReportControlInString();
    void PushBack(int token) noexcept { m_pushedBack = token; }
    bool IsPeeking() const noexcept { return m_peeking; }
    // Counts the line break at `at` (CR LF, lone CR or lone LF) and answers
    // the character after it.
    const char16_t* PassLineBreak(const char16_t* at);

    const char16_t* m_textStart;
    const char16_t* m_position;
    const char16_t* m_tokenStart;
    const char16_t* m_lineStart;
    int m_line;
    int m_lastToken = NoToken;
    int m_parenDepth = 0;
    int m_bracketDepth = 0;
    int m_braceDepth = 0;

private:
    struct SavedState;
    // A message of the scan, at the current line; none while peeking.
    void Report(QStringView message);
    int ScanOne();

    CHtmlPageOM& m_page;
    ParseValue m_value {}; // the value of the latest token scanned
    int m_pushedBack = NoToken;
    bool m_peeking = false;
};

bool IsAsciiLetter(char16_t c) noexcept;
bool IsAsciiDigit(char16_t c) noexcept;
bool IsHexDigit(char16_t c) noexcept;
bool IsScriptWhiteSpace(char16_t c) noexcept;
