/*
 * Works out a line's indent level from the nearest unmatched opener above it. The opener's own
 * level is the base; the nesting count or the one-step rule refines it, and the two brace options
 * then shift it. The result is never negative.
 */
#include "editor/BracketSearch.h"
#include "editor/SourceEdit.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

// The indentation the view's own delimiter sets give a line: the languages
// that indent by brace nesting ask for it through their syntax tags.

namespace {

// A missing or blank line gives a null QChar, which equals no brace.
QChar FirstNonBlankChar(const CTextLine* line)
{
    if (!line)
        return {};
    for (int at = 0; at < line->Length(); ++at) {
        const char16_t c = line->CharAt(at);
        if (c != u' ' && c != u'\t')
            return QChar(c);
    }
    return {};
}

} // namespace

int CSourceEdit::GetBraceIndentLevel(int lineNumber, int character, const CTextLine* line) const
{
    const auto levelOf = [this](const CTextLine* of) {
        return of ? IndentColumns(of->Text(), nullptr, m_tabs.indentWidth, m_tabs.spacesForTab != 0) : -1;
    };
    if (!line)
        line = GetLine(lineNumber);
    if (!line)
        return 0;
    int level = 0;
    const CTextLine* opener = nullptr; // the line of the unmatched opener
    if (!m_code.delimiters.close.isEmpty()) {
        const std::unique_ptr<CBracketSearch> search = BracketSearch();
        CTextPos found;
        // The search starts at column 0, so brackets on the line itself do not count.
        if (search->FindUnmatchedOpener(m_code.delimiters.close, CTextPos(lineNumber, 0), found)) {
            opener = GetLine(found.m_line);
            level = levelOf(opener);
            if (m_code.nestingIndent) {
                level = search->NestingLevel(
                    m_code.delimiters.open, m_code.delimiters.close, found.m_line, lineNumber, level);
            } else {
                // With the opener at level 2, a line inside gets 3, while one that begins with the
                // closer stays at 2.
                const bool closesHere = std::max(0, character - 1) < line->Length()
                    && FirstNonBlankChar(line) == m_code.delimiters.close[0];
                if (!closesHere)
                    ++level;
            }
        } else if (!m_code.nestingIndent) {
            // Without a previous line this is -1, which the clamp below turns into 0.
            level = levelOf(line->PrevInDocument());
        } else {
            level = lineNumber > 0 ? search->NestingLevel(
                        m_code.delimiters.open, m_code.delimiters.close, lineNumber - 1, lineNumber, -1)
                                   : -1;
        }
        level = std::max(level, 0);
    }
    if (!m_code.nestingIndent) {
        // With no opener found, the line is judged by its own first character.
        const CTextLine* reference = opener ? opener : line;
        const QChar first = FirstNonBlankChar(line);
        bool openRuleApplied = false;
        if (m_tabs.indentOpenBrace && m_code.delimiters.open.contains(u'{')
            && FirstNonBlankChar(reference) == u'{') {
            // With both options on and "{" at level 3, a body line gets 3 + 1 - 1 = 3. A "}" line
            // starts at 3, drops to 2 here and returns to 3 below, so all three align.
            if (first != u'{')
                --level;
            else if (level == 0)
                level = 1;
            openRuleApplied = true;
        }
        if (m_tabs.indentCloseBrace && m_code.delimiters.close.contains(u'}')) {
            if (first == u'}')
                ++level;
            else if (!openRuleApplied)
                --level;
        }
    }
    return std::max(level, 0);
}
