#include "text/DelimiterSearch.h"

#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <vector>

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

namespace {

// One line of the backward search: from `end` (the line's length when -1)
// towards its start, in the block-comment state the line below left for it.
// Each counted delimiter goes to `visit` (position, true for an opener), right
// to left, until `visit` answers true (the search is over). Answers whether
// the scan leaves the line inside a block comment that opened further up.
template <typename Visit>
bool ScanLineBackward(QStringView text, const CLexicalRules& rules, QStringView openSet, QStringView closeSet,
    int end, bool inComment, Visit&& visit)
{
    const int length = int(text.size());
    end = end < 0 ? length : qMin(end, length);
    if (inComment) {
        const int open = LastOpenBefore(text, rules, end);
        if (open < 0)
            return true;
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
            if (open < 0)
                return true;
            at = open;
            continue;
        }
        if (IsStringQuote(rules, c) && !IsEscaped(text, at, rules.escapeChar)) {
            quote = c;
        } else if (closeSet.contains(c)) {
            if (visit(at, false))
                return false;
        } else if (openSet.contains(c)) {
            if (visit(at, true))
                return false;
        }
    }
    return false;
}

CLineStartBracketCache*& ActiveCache()
{
    static CLineStartBracketCache* active = nullptr;
    return active;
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
        bool found = false;
        const int number = line->LineNumber();
        inComment = ScanLineBackward(
            line->Text(), rules, openSet, closeSet, end, inComment, [&](int at, bool open) {
                if (!open) {
                    ++count;
                } else if (count-- == 1) {
                    out = CTextPos(number, at);
                    found = true;
                }
                return found;
            });
        if (found)
            return true;
    }
    return false;
}

// ---- CLineStartBracketCache ----

CLineStartBracketCache::CLineStartBracketCache(CLineIndex& lines)
    : m_lines(lines)
    , m_previous(ActiveCache())
{
    static quint64 sessions = 0;
    m_session = ++sessions;
    ActiveCache() = this;
}

CLineStartBracketCache::~CLineStartBracketCache()
{
    ActiveCache() = m_previous;
}

CLineStartBracketCache* CLineStartBracketCache::Active(const CLineIndex& lines) noexcept
{
    CLineStartBracketCache* active = ActiveCache();
    return active && &active->m_lines == &lines ? active : nullptr;
}

bool CLineStartBracketCache::Find(
    const CLexicalRules& rules, QStringView openSet, QStringView closeSet, int line, CTextPos& out)
{
    const bool sameKey = m_keyed && m_rules.blockCommentOpen == rules.blockCommentOpen
        && m_rules.blockCommentClose == rules.blockCommentClose && m_rules.lineComment == rules.lineComment
        && m_rules.singleQuoteStrings == rules.singleQuoteStrings
        && m_rules.doubleQuoteStrings == rules.doubleQuoteStrings && m_rules.escapeChar == rules.escapeChar
        && m_openSet == openSet && m_closeSet == closeSet;
    if (!sameKey) {
        // Another search than the one this cache holds: a plain search, once.
        if (m_keyed) {
            int count = 1;
            return FindOpenDelimiterBackward(
                m_lines, rules, openSet, closeSet, CTextPos(line, 0), out, count);
        }
        m_keyed = true;
        m_rules = rules;
        m_openSet = openSet.toString();
        m_closeSet = closeSet.toString();
    }
    if (line <= 0 || !m_lines.GetLine(line))
        return false;
    ExtendTo(line - 1);
    const int head = m_heads[std::size_t(line - 1)];
    if (head < 0)
        return false;
    out = m_nodes[std::size_t(head)].position;
    return true;
}

void CLineStartBracketCache::ExtendTo(int line)
{
    for (int number = int(m_heads.size()); number <= line; ++number) {
        const CTextLine* textLine = m_lines.GetLine(number);
        const QString text = textLine ? textLine->Text() : QString();
        const int previousOpen = number > 0 ? m_lastCommentOpenLine[std::size_t(number - 1)] : -1;
        m_lastCommentOpenLine.push_back(
            LastOpenBefore(text, m_rules, int(text.size())) >= 0 ? number : previousOpen);
        m_heads.push_back(Resolve(number, -1));
    }
}

int CLineStartBracketCache::Resolve(int line, int end)
{
    // The segments the search reads, nearest first: each is a run of
    // delimiters of one line; a block comment that opened further up sends
    // the search to the nearest earlier line with a comment opening.
    struct Segment {
        int line;
        std::vector<std::pair<int, bool>> delimiters;
    };
    std::vector<Segment> segments;
    int tail = -1;
    for (int number = line; number >= 0;) {
        if (end < 0 && number < line) {
            // A whole line already resolved: its list ends the chain.
            tail = m_heads[std::size_t(number)];
            break;
        }
        Segment segment { number, {} };
        const CTextLine* textLine = m_lines.GetLine(number);
        const QString text = textLine ? textLine->Text() : QString();
        const bool inComment
            = ScanLineBackward(text, m_rules, m_openSet, m_closeSet, end, false, [&](int at, bool open) {
                  segment.delimiters.emplace_back(at, open);
                  return false;
              });
        segments.push_back(std::move(segment));
        if (!inComment) {
            --number;
            end = -1;
            continue;
        }
        // Skipped up to the line where the comment opens, read before its opening.
        const int opener = number > 0 ? m_lastCommentOpenLine[std::size_t(number - 1)] : -1;
        if (opener < 0)
            break;
        const CTextLine* openLine = m_lines.GetLine(opener);
        const QString openText = openLine ? openLine->Text() : QString();
        number = opener;
        end = LastOpenBefore(openText, m_rules, int(openText.size()));
    }
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment)
        tail = Apply(segment->line, segment->delimiters, tail);
    return tail;
}

int CLineStartBracketCache::Apply(int line, const std::vector<std::pair<int, bool>>& delimiters, int tail)
{
    // Read right to left: an opener with no closer to its right that it
    // answers is unmatched and comes first; closers left over match openers
    // further up, which drop out of the list.
    int surplus = 0;
    std::vector<int> unmatched;
    for (const auto& [at, open] : delimiters) {
        if (!open)
            ++surplus;
        else if (surplus == 0)
            unmatched.push_back(at);
        else
            --surplus;
    }
    for (; surplus > 0 && tail >= 0; --surplus)
        tail = m_nodes[std::size_t(tail)].next;
    for (auto at = unmatched.rbegin(); at != unmatched.rend(); ++at) {
        m_nodes.push_back({ CTextPos(line, *at), tail });
        tail = int(m_nodes.size()) - 1;
    }
    return tail;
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
