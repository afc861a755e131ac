#pragma once

#include "editor/CodeRules.h"
#include "text/TextPos.h"

#include <QString>
#include <QStringView>

class CLineIndex;

// The bracket searches of a view's language over its document's lines: the
// standard form counts the open and close characters as sets and skips the
// comments and strings of the code rules; a language editor gives its own
// form where its brackets are texts (HTML's "<" and ">", which leave out
// the tags that nest nothing) or fixed (VRML's braces and brackets). Every
// search answers false without lines. The view makes one for a search
// (CSourceEdit::BracketSearch); UI thread only, as the line store is.
class CBracketSearch {
public:
    CBracketSearch(CLineIndex* lines, CCodeRules rules);
    virtual ~CBracketSearch();
    CBracketSearch(const CBracketSearch&) = delete;
    CBracketSearch& operator=(const CBracketSearch&) = delete;

    // Forward from just after `from`: the close text that balances one open
    // text (with `count` 1), skipping strings and comments; `out` is just after it.
    virtual bool FindCloseForward(
        const QString& open, const QString& close, CTextPos from, CTextPos& out, int count) const;
    // Backward from just before `from`: the opener (any of `openSet`) that the
    // closers (any of `closeSet`) met on the way leave unbalanced.
    virtual bool FindOpenBackward(
        const QString& openSet, const QString& closeSet, CTextPos from, CTextPos& out, int count) const;
    // Whether the text at a "<" (or a "</" or an end text) names an element
    // that opens (closes) no nesting level; false outside HTML editors.
    virtual bool IsExcludedOpenTag(QStringView text) const;
    virtual bool IsExcludedCloseTag(QStringView text) const;

    // The opener of the rules' pairs that a close character balances.
    bool FindOpenForClose(QChar close, CTextPos from, CTextPos& out) const;
    // For an opener of the pairs: `out` just after its closer; for a closer:
    // `from` moves to its opener and `out` stays.
    bool FindMatchingDelimiter(QChar character, CTextPos& from, CTextPos& out) const;
    // The nearest opener before `from` that one of the close characters leaves unbalanced.
    bool FindUnmatchedOpener(const QString& closeSet, CTextPos from, CTextPos& out) const;
    // `base` plus the openers less the closers on lines first to end - 1,
    // each from its first non-blank character, outside strings and comments.
    int NestingLevel(const QString& openSet, const QString& closeSet, int first, int end, int base) const;

protected:
    CLineIndex* Lines() const noexcept { return m_lines; }
    const CCodeRules& Rules() const noexcept { return m_rules; }

private:
    CLineIndex* m_lines;
    CCodeRules m_rules;
};
