#pragma once

#include "text/SearchLiteralFilter.h"

#include <QString>
#include <atomic>
#include <boost/regex/icu.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace re2 {
class RE2;
}
class CFileDecoding;

// What Find in Files looks for.
struct CFindInFilesOptions {
    QString findText;
    bool matchCase = false;
    bool wholeWord = false; // plain text only: a hit must not touch a letter or digit
    bool regularExpression = false;
};

// One hit: the line that holds a match (the first match of the line) with
// 1-based line numbers and 0-based columns counted in UTF-16 units of the
// decoded line; the end is just past the match.
struct CFileHit {
    int line = 0;
    int column = 0;
    int endLine = 0;
    int endColumn = 0;
    QString lineText;
    bool operator==(const CFileHit&) const = default;
};

// The hits of one file, or why its search gave up (the expression was too
// complex for the engine).
struct CFileSearchResult {
    std::vector<CFileHit> hits;
    QString error;
};

// Matches the text of files given as bytes, line by line, with the editor's
// own expression semantics (the same compiled expression and the same
// literal analysis as the editor's Find). Lines are decoded as the editor
// loads the file (one encoding for the whole file: UTF-8 when all of it is
// valid, else Windows-1252; a UTF-8 mark takes no column); lines end at LF, and
// a CR before the LF belongs to the line break, so a CR LF file gives the
// same hits as its LF twin (a lone CR stays in its line, as in grep). Lines are found by a byte search for
// what every hit must contain (the plain text, or the literal of the expression) before any decoding or
// expression runs; text and expressions of plain ASCII never decode a line
// that does not match. Immutable once made: any number of threads may search
// with one matcher at once.
class CFileTextMatcher {
public:
    // A matcher, or the regex library's reason for refusing the expression.
    static std::variant<CFileTextMatcher, QString> Create(const CFindInFilesOptions& options);

    const CFindInFilesOptions& Options() const noexcept { return m_options; }

    // Every hit of the bytes in order, at most one per line. Returns early
    // (with the hits so far) once `stop` is set.
    CFileSearchResult Search(std::string_view bytes, const std::atomic<bool>& stop) const;
    // Whether the bytes are those of a binary file, which is not searched:
    // they hold a NUL byte, as grep decides.
    static bool IsBinary(std::string_view bytes) noexcept;

private:
    explicit CFileTextMatcher(const CFindInFilesOptions& options);

    void SearchLines(
        const CFileDecoding& decoding, const std::atomic<bool>& stop, CFileSearchResult& result) const;
    void SearchWhole(
        const CFileDecoding& decoding, const std::atomic<bool>& stop, CFileSearchResult& result) const;
    std::optional<CFileHit> MatchLine(std::string_view line, const CFileDecoding& decoding) const;
    std::optional<CFileHit> MatchPlain(const QString& text) const;
    std::optional<CFileHit> MatchExpression(const QString& text) const;
    bool PrefilterUsable(std::string_view chunk, bool asciiChunk) const noexcept;
    static bool HoldsAsciiFoldingLetters(std::string_view bytes) noexcept;
    bool MayHoldMatch(std::string_view bytes) const;
    std::size_t FindLiteral(
        std::string_view bytes, std::size_t from, std::string_view literal) const noexcept;

    CFindInFilesOptions m_options;
    // The bytes every matching line holds (lower case without case); empty
    // when lines cannot be ruled out by bytes alone.
    std::string m_prefilter;
    // Patterns that may span lines: the ASCII literals every match contains
    // (lower case without case); a file must hold them all to be searched.
    std::vector<std::string> m_fileLiterals;
    std::optional<boost::u32regex> m_expression; // regular-expression mode only
    std::optional<boost::regex> m_asciiExpression; // for ASCII lines and texts
    // The same single-line pattern as an automaton that finds, in a chunk of
    // ASCII, the next place a line can match far faster than the expression
    // can (none when it does not take the pattern); each line it points at is
    // then matched by the expression itself.
    std::shared_ptr<const re2::RE2> m_lineFinder;
    bool m_anchored = false; // the pattern holds '^' or '$', which a CR beside a line end affects
    bool m_singleLine = true; // every match lies within one line
};
