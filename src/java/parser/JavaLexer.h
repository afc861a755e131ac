#pragma once

class CJavaParserBase;
struct CParseToken;

// The state of one scan of a Java source: bytes (any single-byte or UTF-8
// text) ending in a NUL that the scan never reads past. Bytes of 128 and
// more are identifier bytes, so names beyond ASCII in UTF-8 are identifiers.
// Lives for one scan on the scanning thread; the parse keeps it in its frame.
struct CJavaLexState {
    // Starts a scan at the first byte of the text, on line 1.
    CJavaLexState(const char* text, CJavaParserBase* listener, CParseToken* token) noexcept;

    CJavaParserBase* listener; // asked before each token and at the end; may be null
    const char* textStart;
    const char* position; // next byte to read
    const char* tokenStart; // first byte of the token being scanned
    int line; // line of the position, counted from 1
    const char* lineStart; // first byte of the position's line
    CParseToken* token; // receives each token's position
    int openTypeArguments = 0; // '<' read as type-argument brackets whose '>' is still to come
};

// The code of the next token (JavaTokens.h), 0 at the end of the input or
// what the listener supplies there, -1 when the listener stopped the scan.
// Writes the token's position (not its text) into the state's token slot.
int JavaNextToken(CJavaLexState* state);

// Whether the text after a '<' reads as a type-argument or type-parameter
// list: a look at the bytes up to the matching '>', not at the grammar.
bool IsTypeArgumentList(const char* afterOpen) noexcept;

// Whether the text after a '(' is a lambda's parameter list: names, types
// and commas up to the matching ')', and "->" after it.
bool IsLambdaParameterList(const char* afterOpen) noexcept;

// Whether a `yield` followed by this text begins a yield statement: what
// comes next starts an operand. `yield()` stays a call, as older sources
// wrote it (Thread.yield takes nothing), and `yield =` an assignment.
bool IsYieldStatement(const char* afterWord) noexcept;
