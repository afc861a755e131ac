#pragma once

#include <vector>

struct CParseToken;
class CCSharpParseListener;

// Cuts one C# source (UTF-8 bytes ended by a NUL) into tokens for the
// parser, one per NextToken. It drops blanks, comments and preprocessor
// lines (every branch of a conditional block is scanned), counts lines and
// byte columns, decides from the text after a ')' whether it closes a cast,
// and reads array rank specifiers and the ends of pointer casts as single
// tokens. It never copies token text: the token record points into the
// source. One scanner serves one parse on the parser's thread; it never
// reads past the terminating NUL.
class CCSharpScanner {
public:
    CCSharpScanner(const char* text, CCSharpParseListener& listener);

    // The kind of the next token (CSharpTokens.h), its place written into
    // `token`. Once the listener has refused to go on, every call answers
    // t_error without reading the text.
    int NextToken(CParseToken& token);
    // A using directive ends any statement header that seemed open.
    void ResetStatementKeyword() noexcept { m_statementKeyword = 0; }
    // The line the scanner has reached, 1-based.
    int Line() const noexcept { return m_line; }
    // Whether the listener refused to go on.
    bool Stopped() const noexcept { return m_stopped; }

private:
    // The result of a handler that consumed text and found no token.
    static constexpr int Skip = -1;

    int ScanOne();
    int ScanByFirstByte(unsigned char first);
    void SkipBlanks();
    // Steps over one line break at the position (CR LF counts once).
    bool StepOverLineBreak();
    int ScanWord();
    int ScanEscapedName();
    void TakeNameBytes(bool moreThanAscii);
    int ScanNumber();
    void TakeNumberSuffix() noexcept;
    int ScanString();
    int ScanCharacter();
    int ScanCloseParenthesis();
    int ScanStar();
    int ScanOpenBracket();
    int ScanBackslash();
    void SkipBlockComment();
    void SkipToLineEnd();
    // Takes `second` when it is the next byte.
    bool Accept(char second) noexcept;

    // Later forms (CSharpScannerLaterForms.cpp).
    int ScanName();
    int ScanRef();
    int ScanQuestion();
    int ScanExclamation();
    int ScanOpenParenthesis();
    // Whether a '[' here opens an attribute section: it begins a
    // declaration or a parameter, where no operand stands before it.
    bool OpensAttributeSection() const noexcept;
    int ScanCloseBracket();
    // Whether the text after a '$' opens an interpolated string: more
    // dollars (a raw one), an '@', then the opening quote. Dollars that
    // open none are names, as a lone '$' is.
    static bool OpensInterpolatedString(const char* afterDollar) noexcept;
    // After the first '$' of a text that opens an interpolated string.
    int ScanDollar();
    int ScanInterpolatedString(bool verbatim);
    void SkipInterpolationHole();
    int ScanRawString();
    // Moves the position to `end`, counting the line breaks passed.
    void AdvanceTo(const char* end);
    // Whether the token begins right after a name, '>', ']' or ')'.
    bool AttachedToOperand() const noexcept;

    const char* const m_textStart;
    const char* m_position;
    const char* m_tokenStart;
    const char* m_lineStart;
    int m_line = 1;
    int m_tokenLine = 1; // the line and line start where the current token began
    const char* m_tokenLineStart;
    int m_statementKeyword = 0; // the last statement keyword since the last '(', or 0
    std::vector<int> m_parenthesisKeywords; // per open '(': the statement keyword then current
    std::vector<bool> m_bracketsOpenAttributes; // per open '[': whether it opened an attribute section
    bool m_closedAttribute = false; // the last ']' closed an attribute section
    bool m_verbatim = false; // '@' came before the string being read
    int m_holeDepth = 0; // interpolation holes open around the string being read
    int m_lastKind = 0; // the kinds of the last two tokens delivered
    int m_kindBeforeLast = 0;
    bool m_stopped = false;
    CCSharpParseListener& m_listener;
};
