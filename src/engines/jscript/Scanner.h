#pragma once

#include "engines/jscript/Token.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

namespace engines::jscript {

struct Punctuator;

// Reads JScript text into tokens, with the language's own lexical rules:
// numbers with a leading zero are octal when they can be (010 is 8, 080 is
// 80), strings take octal escapes and know no "\v", and conditional
// compilation (@cc_on, /*@ … @*/, //@, @if/@elif/@else/@end, @set and the
// @ variables) is applied here, so the parser sees only the code that is
// compiled. A '/' is a division until the parser, which knows where an
// expression may start, asks for it again as a regular expression. Errors
// are thrown as SyntaxError with JScript's number and position.
class Scanner {
public:
    explicit Scanner(QStringView source);

    Token Next();
    // The regular expression literal that starts at `slash` (a Slash or
    // SlashAssign token that Next returned last); scanning goes on after it.
    Token RescanRegExp(const Token& slash);

    // 0-based line and column of an offset into the text.
    void Locate(int offset, int& line, int& column) const;

private:
    struct Condition {
        bool active; // tokens here are compiled
        bool taken; // a branch of this @if has been compiled (or is being)
        bool outerActive; // whether the @if itself stood in compiled text
    };
    // A value of conditional compilation: a number, or a Boolean.
    struct CcValue {
        double number = 0;
        bool isBoolean = false;
    };

    char16_t Peek(int ahead = 0) const noexcept;
    bool AtEnd() const noexcept { return m_pos >= m_source.size(); }
    [[noreturn]] void Fail(JsError error, int offset) const;
    [[noreturn]] void Fail(JsError error) const { Fail(error, m_pos); }

    bool Active() const noexcept { return m_conditions.empty() || m_conditions.back().active; }
    // Skips blanks, line ends and comments, opening and closing the comments
    // that hold conditionally compiled code. Sets m_newline on a line end.
    void SkipSpace();
    void SkipLineEnd();
    Token Scan();
    Token ScanIdentifier(int start);
    Token ScanNumber(int start);
    Token ScanString(int start);
    Token ScanPunctuator(int start);
    // The punctuator at the current position, without reading it.
    const Punctuator* MatchPunctuator() const;
    QString ReadIdentifierName();
    int ReadHex(int digits);
    Token Make(Tok kind, int start) const;

    // Conditional compilation: a word after '@'. Returns true with `token`
    // set when the word stands for a value the parser should see.
    bool Directive(int start, Token& token);
    void ConditionalIf(int start, bool elif);
    CcValue ConditionExpression();
    CcValue ConditionBinary(int precedence);
    CcValue ConditionUnary();
    Token RawNext();

    QStringView m_source;
    int m_pos = 0;
    int m_line = 0;
    int m_lineStart = 0;
    bool m_newline = false;
    std::vector<int> m_lineStarts; // offset of each line seen so far
    bool m_ccOn = false;
    enum class CcComment : std::uint8_t { None, Block, Line } m_ccComment = CcComment::None;
    std::vector<Condition> m_conditions;
    QHash<QString, CcValue> m_ccVariables;
};

// Whether a character may start or continue an identifier.
bool IsIdentifierStart(char16_t c) noexcept;
bool IsIdentifierPart(char16_t c) noexcept;
bool IsLineTerminator(char16_t c) noexcept;
bool IsJsWhiteSpace(char16_t c) noexcept;

} // namespace engines::jscript
