#pragma once

#include "text/LinesPromotedList.h"
#include "text/TextPos.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CLineFoldStream;
class CSearchMatcher;
namespace platform {
class Variant;
}

// The request records of the source editor's messages (WM_IDE_GET_TEXT and
// the rest, sent to CSourceEdit::MessageHandle()). A sender keeps its record
// and passes it by pointer; the handler reads and writes it during the send.
// Texts are QStrings and lists the handler fills as far as they need to
// grow, so no handler ever writes into a buffer of a size the sender chose.
// Removed texts, fold streams and fold records that a handler hands back
// belong to the sender. Positions are document lines and UTF-16 offsets.

// WM_IDE_GET_TEXT. An end line of -1 means the last line.
struct CTextRequest {
    int startLine = 0;
    int startChar = 0;
    int endLine = -1;
    int endChar = 0;
    QString text; // out; left as it was for an empty range
    CLineFoldStream* shape = nullptr; // receives the fold shape of the lines when given
    int mode = 0; // nonzero: the text the tag chain makes (each tag's CopyText with this mode)
};

// WM_IDE_REPLACE_TEXT.
struct CReplaceTextRequest {
    int startLine = 0;
    int startChar = 0;
    int endLine = 0;
    int endChar = 0;
    int insertedEndLine = 0; // out
    int insertedEndChar = 0; // out
    QString newText;
    std::optional<QString> removedText; // out; nothing when nothing was removed
    CLineFoldStream* removedShape = nullptr; // receives the removed text's fold shape when given
    std::unique_ptr<CLinesPromotedList> removedFolds; // out
};

// WM_IDE_DELETE_TEXT.
struct CDeleteTextRequest {
    int startLine = 0;
    int startChar = 0;
    int endLine = 0;
    int endChar = 0;
    std::optional<QString> removedText; // out
    CLineFoldStream* removedShape = nullptr;
    std::unique_ptr<CLinesPromotedList> removedFolds; // out
};

// WM_IDE_SET_INDENT_LEVEL.
struct CIndentLevelRequest {
    int line = 0;
    int level = 0;
    QString oldIndent; // out
};

// WM_IDE_FIND. The start is in and, on a match, out; the end is out.
struct CFindRequest {
    int startLine = 0;
    int startChar = 0;
    int endLine = 0;
    int endChar = 0;
    bool searchDown = true;
    bool caseSensitive = false;
    bool wholeWord = false;
    CSearchMatcher* regex = nullptr; // the compiled expression; null for a plain-text search
    QString key;
    QString replaceValue; // in; with an expression, rewritten for the match
};

// WM_IDE_GET_NEXT_WORD (the word itself goes to the QString in wParam).
struct CNextWordRequest {
    int line = 0; // in and out
    int character = 0; // in: where to start; out: the word's start
    int endLine = 0; // out
    int endChar = 0; // out: just past the word
    QString skipChars;
    QString stopChars;
    bool wrap = false;
};

// WM_IDE_STEP_POSITION.
struct CStepRequest {
    bool forward = true;
    int line = 0;
    int character = 0;
};

// WM_IDE_TRIM_RANGE.
struct CTrimRequest {
    int startLine = 0;
    int startChar = 0;
    int endLine = 0;
    int endChar = 0;
    QString charSet;
};

// WM_IDE_CREATE_FOLD, WM_IDE_SET_FOLD_SHAPE, WM_IDE_SET_LINE_METADATA and
// WM_IDE_SET_COLOR_FLAG: a range of lines and the one value the message reads.
struct CLineRangeRequest {
    int firstLine = 0;
    int lastLine = 0;
    int flag = 0; // keep expanded (create fold), rescan (colour flag)
    CLineFoldStream* shape = nullptr; // set fold shape
    const platform::Variant* metadata = nullptr; // set line metadata; null removes it
};

// WM_IDE_GET_COLOR_STYLE.
struct CColorStyleRequest {
    int line = 0;
    int character = 0;
    int runStart = 0; // out
    int runEnd = 0; // out
    QString className; // out
};

// WM_IDE_FIND_MATCHING_DELIMITER.
struct CMatchDelimiterRequest {
    int line = 0; // in and out
    int character = 0; // in and out
    int endChar = 0; // out
    QString delimiter;
};

// WM_IDE_FIND_NEXT_DELIMITERS: element i of the lists belongs to the i-th
// open delimiter found.
struct CDelimiterScanRequest {
    int startLine = 0;
    int startChar = 0;
    QString open;
    QString close;
    int lastOpen = -1; // out
    int lastClose = -1; // out
    int openLimit = -1; // -1: no limit
    std::vector<qint32> openLines;
    std::vector<qint32> openChars;
    std::vector<qint32> closeLines; // -1 while unclosed
    std::vector<qint32> closeChars; // just after the close's first character; -1 while unclosed
};

// One keyword occurrence of WM_IDE_GET_KEYWORD_LIST, the data of a token
// object for the scripts.
struct CKeywordOccurrence {
    QString word;
    int charIndex = 0;
    int lineIndex = 0;
    QString lineSource;
};

// WM_IDE_GET_KEYWORD_LIST: the words looked for (wParam) and the occurrences
// found, appended (lParam).
struct CKeywordListRequest {
    QStringList words;
    std::vector<CKeywordOccurrence> found;
};
