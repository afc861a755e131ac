#include "text/DelimiterSearch.h"

#include "text/LineIndex.h"
#include "text/TextLine.h"

namespace {

bool StartsAt(QStringView text, int at, QStringView what) noexcept
{
    return !what.isEmpty() && at >= 0 && at + what.size() <= text.size()
        && text.sliced(at, what.size()) == what;
}

bool IsStringQuote(const CLexicalRules& rules, QChar c) noexcept
{
    return (c == u'"' && rules.doubleQuoteStrings) || (c == u'\'' && rules.singleQuoteStrings);
}

// Where a real line comment starts on the line: the first line-comment text
// that lies outside quoted strings and block comments (the line is read from
// its start, in the block-comment state the line below left for it); the
// line length when there is none.
int LineCommentStart(QStringView text, const CLexicalRules& rules, bool inComment)
{
    const int length = int(text.size());
    if (rules.lineComment.isEmpty() || !text.contains(rules.lineComment))
        return length;
    QChar quote;
    for (int at = 0; at < length; ++at) {
        const QChar c = text[at];
        if (inComment) {
            if (StartsAt(text, at, rules.blockCommentClose)) {
                inComment = false;
                at += int(rules.blockCommentClose.size()) - 1;
            }
        } else if (!quote.isNull()) {
            if (!rules.escapeChar.isNull() && c == rules.escapeChar && at + 1 < length)
                ++at;
            else if (c == quote)
                quote = QChar();
        } else if (StartsAt(text, at, rules.lineComment)) {
            return at;
        } else if (StartsAt(text, at, rules.blockCommentOpen)) {
            inComment = true;
            at += int(rules.blockCommentOpen.size()) - 1;
        } else if (IsStringQuote(rules, c)) {
            quote = c;
        }
    }
    return length;
}

// Whether the quote at `at` is escaped: an odd number of escape characters
// stands right before it.
bool IsEscaped(QStringView text, int at, QChar escape) noexcept
{
    if (escape.isNull())
        return false;
    int count = 0;
    while (at - 1 - count >= 0 && text[at - 1 - count] == escape)
        ++count;
    return count % 2 == 1;
}

// The last block-comment open text that starts before `before`, or -1.
int LastOpenBefore(QStringView text, const CLexicalRules& rules, int before)
{
    if (rules.blockCommentOpen.isEmpty())
        return -1;
    const int last = before - int(rules.blockCommentOpen.size());
    for (int at = last; at >= 0; --at) {
        if (StartsAt(text, at, rules.blockCommentOpen))
            return at;
    }
    return -1;
}

} // namespace

bool FindOpenDelimiterBackward(CLineIndex& lines, const CLexicalRules& rules, QStringView openSet,
    QStringView closeSet, CTextPos from, CTextPos& out, int& count)
{
    CTextLine* line = lines.GetLine(from.m_line);
    if (!line)
        return false;
    int end = from.m_char; // the scan looks at the characters before `end`
    bool inComment = false;
    for (; line; line = line->PrevInDocument(), end = -1) {
        const QString text = line->Text();
        const int length = int(text.size());
        end = end < 0 ? length : qMin(end, length);
        if (inComment) {
            const int open = LastOpenBefore(text, rules, end);
            if (open < 0)
                continue;
            inComment = false;
            end = open;
        }
        end = qMin(end, LineCommentStart(text, rules, false));
        while (end > 0 && (text[end - 1].unicode() <= 0x20 || text[end - 1].unicode() == 0x7F))
            --end;
        QChar quote;
        for (int at = end - 1; at >= 0; --at) {
            const QChar c = text[at];
            if (!quote.isNull()) {
                if (c == quote && !IsEscaped(text, at, rules.escapeChar))
                    quote = QChar();
                continue;
            }
            const int closeLength = int(rules.blockCommentClose.size());
            if (closeLength > 0 && at - closeLength + 1 >= 0
                && StartsAt(text, at - closeLength + 1, rules.blockCommentClose)) {
                const int open = LastOpenBefore(text, rules, at - closeLength + 1);
                if (open < 0) {
                    inComment = true;
                    break;
                }
                at = open;
                continue;
            }
            if (IsStringQuote(rules, c) && !IsEscaped(text, at, rules.escapeChar)) {
                quote = c;
            } else if (closeSet.contains(c)) {
                ++count;
            } else if (openSet.contains(c)) {
                if (count-- == 1) {
                    out = CTextPos(line->LineNumber(), at);
                    return true;
                }
            }
        }
    }
    return false;
}

bool FindCloseDelimiterForward(CLineIndex& lines, const CLexicalRules& rules, QStringView openText,
    QStringView closeText, CTextPos from, CTextPos& out, int& count)
{
    CTextLine* line = lines.GetLine(from.m_line);
    if (!line || openText.isEmpty() || closeText.isEmpty())
        return false;
    int start = from.m_char + 1;
    bool inComment = false;
    QChar quote;
    for (; line; line = line->NextInDocument(), start = -1) {
        const QString text = line->Text();
        const int length = int(text.size());
        int at = start;
        if (at < 0) {
            at = 0;
            while (at < length && (text[at] == u' ' || text[at] == u'\t'))
                ++at;
        }
        for (; at < length; ++at) {
            const QChar c = text[at];
            if (!quote.isNull()) {
                if (!rules.escapeChar.isNull() && c == rules.escapeChar && at + 1 < length
                    && (text[at + 1] == quote || text[at + 1] == rules.escapeChar))
                    ++at;
                else if (c == quote)
                    quote = QChar();
            } else if (inComment) {
                if (StartsAt(text, at, rules.blockCommentClose)) {
                    inComment = false;
                    at += int(rules.blockCommentClose.size()) - 1;
                }
            } else if (StartsAt(text, at, rules.lineComment)) {
                break;
            } else if (StartsAt(text, at, rules.blockCommentOpen)) {
                inComment = true;
                at += int(rules.blockCommentOpen.size()) - 1;
            } else if (IsStringQuote(rules, c)) {
                quote = c;
            } else if (StartsAt(text, at, openText)) {
                ++count;
                at += int(openText.size()) - 1;
            } else if (StartsAt(text, at, closeText)) {
                if (count == 1) {
                    out = CTextPos(line->LineNumber(), at + int(closeText.size()));
                    return true;
                }
                --count;
                at += int(closeText.size()) - 1;
            }
        }
    }
    return false;
}
