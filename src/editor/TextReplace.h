#pragma once

#include "documents/SourceDocClient.h"
#include "editor/TextSearch.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CFindSettings;
class CPendingLineReplacements;
class CTextModel;
class CUndoGroup;

// What Replace Next and Replace All look for and put in place of a match.
struct CReplaceQuery {
    CSearchQuery search;
    QString replacement; // escapes expanded; a format ($1, $&, ...) for an expression
};

// A find or replace command's query as the program's find settings hold it
// when the command starts; the compiled expression is held for the whole
// command. `badExpression`: the expression option is on but the text does
// not compile (the output panel said why).
struct CSettingsQuery {
    CReplaceQuery query;
    std::shared_ptr<CSearchMatcher> compiled;
    bool badExpression = false;
};
CSettingsQuery QueryFromSettings(CFindSettings& settings);

// Replacing matches in one text, with or without a view: the text a
// match is replaced with (the replacement itself, a smart replacement the
// caller's script gives, or the expression's format filled in from the
// match), and Replace All as one undo step named "Replace All". Replace All
// searches each line as it was and rebuilds it once with all its matches
// replaced, kept in one compact record for the whole batch; a match that
// spans lines, or a replacement that holds a line break, is made at once
// as a "Replace" record of its own. The text between matches is never
// touched. Caret hints go to the view the text is edited for. UI thread only.
class CTextReplace {
public:
    // With Smart Replace on, the replacement a script gives for a match; the caller's.
    using SmartReplacement = std::function<QString(CTextRange match, const QString& replacement)>;

    struct CResult {
        int count = 0; // matches replaced (0 after a failure: they were taken back)
        bool failed = false; // the expression engine gave up on a search
    };

    CTextReplace(CTextModel& text, CTextSearch search, CReplaceQuery query, SmartReplacement smart = {});

    // The text the match is replaced with; nothing when the expression has
    // no such match to format.
    std::optional<QString> ReplacementFor(CTextRange match) const;
    // Replaces every match as one undo step: with a selection over several
    // lines, the matches inside it, from its end backward; otherwise from
    // the selection's start to the end of the text, then (unless that start
    // is the text's start) from the top back up to it. When a search fails
    // part way, what was replaced is taken back and the modified flag is as
    // it was.
    CResult ReplaceAll(CTextRange selection);

private:
    // Whether a Replace All may be taken back after it changed the text: an
    // expression's search may give up part way. The records waiting for
    // redo then stay until its own record is pushed; otherwise they go at
    // its first change, which makes them stale, so that a large Replace All
    // builds its record in the memory they held.
    bool MayBeTakenBack() const noexcept { return m_query.search.compiled != nullptr; }
    // The text every match is replaced with, when it is known before any
    // search: no smart replacement, and a format that gives itself.
    std::optional<QString> FixedReplacement() const;
    // Replaces the match by the text at once; the end of the replacement.
    CTextPos ReplaceOne(CTextRange match, const QString& newText, CUndoGroup& group);
    // Both answer false when the expression gave up on a search; `count`
    // counts the matches replaced at once, the held ones count themselves.
    bool ReplaceForward(CTextPos start, CUndoGroup& group, CPendingLineReplacements& held, int& count);
    bool ReplaceInSelection(
        CTextRange selection, CUndoGroup& group, CPendingLineReplacements& held, int& count);

    CTextModel& m_text;
    CTextSearch m_search;
    CReplaceQuery m_query;
    SmartReplacement m_smart;
};
