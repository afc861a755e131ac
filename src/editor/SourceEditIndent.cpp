#include "editor/SourceEdit.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

// The indentation the view's own delimiter sets give a line: the languages
// that indent by brace nesting ask for it through their syntax tags.

namespace {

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
    if (!m_closeDelimiters.isEmpty()) {
        CTextPos found;
        if (FindUnmatchedOpener(m_closeDelimiters, CTextPos(lineNumber, 0), found)) {
            opener = GetLine(found.m_line);
            level = levelOf(opener);
            if (m_nestingIndent) {
                level = NestingLevel(m_openDelimiters, m_closeDelimiters, found.m_line, lineNumber, level);
            } else {
                const bool closesHere = std::max(0, character - 1) < line->Length()
                    && FirstNonBlankChar(line) == m_closeDelimiters[0];
                if (!closesHere)
                    ++level;
            }
        } else if (!m_nestingIndent) {
            level = levelOf(line->PrevInDocument());
        } else {
            level = lineNumber > 0
                ? NestingLevel(m_openDelimiters, m_closeDelimiters, lineNumber - 1, lineNumber, -1)
                : -1;
        }
        level = std::max(level, 0);
    }
    if (!m_nestingIndent) {
        const CTextLine* reference = opener ? opener : line;
        const QChar first = FirstNonBlankChar(line);
        bool openRuleApplied = false;
        if (m_tabs.indentOpenBrace && m_openDelimiters.contains(u'{')
            && FirstNonBlankChar(reference) == u'{') {
            if (first != u'{')
                --level;
            else if (level == 0)
                level = 1;
            openRuleApplied = true;
        }
        if (m_tabs.indentCloseBrace && m_closeDelimiters.contains(u'}')) {
            if (first == u'}')
                ++level;
            else if (!openRuleApplied)
                --level;
        }
    }
    return std::max(level, 0);
}
