/*
 * Finds the indent level of one script line by replaying the text above it against a stack of open
 * constructs. ComputeRegionIndent empties the stack and calls ComputeSmartIndent, which picks a
 * starting point (an unmatched bracket or the region's start), seeds the base entry and passes the
 * lines down to the wanted one to ComputeLineIndent. There LineLevel decides the level from the
 * line's first token, and HandleCharacter then works through the rest, leaving the stack ready for
 * the next line. Because g_stack carries the state from line to line, lines must be read in
 * document order after a reset.
 */
#include "languages/script/JavaScriptIndent.h"

#include "languages/LanguageSite.h"
#include "text/DelimiterSearch.h"
#include "text/LineIndex.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <array>

namespace {

// Carry-over from earlier server regions recurses through them; this many
// regions back are enough for any page a person writes and keep one
// computation bounded.
constexpr int MaxCarryOverDepth = 16;

// Index 0 holds the base entry, which the popping methods keep however many closers the text has.
// A top of -1 means that nothing has been seeded yet, and ComputeSmartIndent reads it as the start
// of a new computation.
struct CIndentStack {
    std::array<CIndentEntry, IndentStackSize> entries {};
    int top = -1;
    int forCounter = 0; // further ";" that belong to a for header
    int carryOverDepth = 0;

    // On an empty stack this answers slot 0, which may still hold an entry of an earlier
    // computation, since a reset moves only the top.
    CIndentEntry& Top() noexcept { return entries[top < 0 ? 0 : top]; }
    // Puts an entry at the index (dropping the entries above it); refused at the stack's end.
    void PutAt(int index, int level, int line, int kind) noexcept
    {
        if (index < 0 || index >= IndentStackSize)
            return;
        entries[index] = { level, line, kind };
        top = index;
    }
    void Push(int level, int line, int kind) noexcept { PutAt(top + 1, level, line, kind); }
    void PopAboveBase() noexcept
    {
        if (top > 0)
            --top;
    }
    // Removes entries down to and including the highest brace above index 0
    // (none: the top becomes 0).
    void PopThroughBrace() noexcept
    {
        // With base, brace, if, continuation on the stack (top 3), the search stops at index 1 and
        // the top becomes 0: whatever was left open inside the braces goes with them.
        int index = top;
        while (index > 0 && entries[index].kind != INDENT_BRACE)
            --index;
        top = index > 0 ? index - 1 : 0;
    }
    void PopStatements() noexcept
    {
        // One ";" can end several nested statements, as in an "if" whose body is a "for". A brace,
        // continuation, comment or base entry stops the popping.
        while (top > 0 && (entries[top].kind & IndentStatementKinds))
            --top;
    }
};

CIndentStack g_stack;

// Where the last reading down from an anchor stopped, kept while a shared
// bracket search lives (its session): the stack after that line, and what
// the reading started from.
struct CResumePoint {
    quint64 session = 0;
    CTextPos anchor;
    const CSyntaxTag* tag = nullptr;
    int working = 0;
    QString endText;
    int indentWidth = 0;
    int lastLine = -1;
    CIndentStack stack;
};
CResumePoint g_resume;

// What stays fixed while one line is read. The end text is a view, so the caller's string must
// outlive the reader.
struct CLineReader {
    CScanSite* editor;
    CIndentOptions options;
    int indentWidth;
    int lineNumber;
    QStringView endText;
};

bool IsWhite(QChar c) noexcept
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

bool IsWordChar(QChar c) noexcept
{
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'_';
}

bool HasVisibleChars(QStringView text) noexcept
{
    // The no-break space is tested here because IsWhite does not count it as blank.
    for (QChar c : text) {
        if (!IsWhite(c) && c != u'\u00a0')
            return true;
    }
    return false;
}

int LevelOf(QStringView text, int indentWidth)
{
    return IndentColumns(text, nullptr, indentWidth, false);
}

CIndentOptions OptionsOf(CScanSite* editor)
{
    return LanguageSiteOf(editor).IndentOptions();
}

// One step of the character handlers at `at`; answers the next position.
int HandleCharacter(QStringView text, int at, const CLineReader& reader)
{
    const QChar c = text[at];
    const int length = int(text.size());
    CIndentStack& stack = g_stack;
    switch (c.unicode()) {
    case u'"':
    case u'\'': {
        // A backslash is skipped together with a following quote or backslash, so in "a\\" the
        // last quote still closes the string. An unclosed string ends with its line; nothing is
        // carried to the next one.
        int end = at + 1;
        while (end < length && text[end] != c) {
            if (text[end] == u'\\' && end + 1 < length && (text[end + 1] == c || text[end + 1] == u'\\'))
                ++end;
            ++end;
        }
        return qMin(end + 1, length);
    }
    case u'/': {
        if (at + 1 < length && text[at + 1] == u'*') {
            // The comment entry takes the level around it, so the comment's further lines stay at
            // that level. It remains on the stack only if the comment does not close on this line.
            stack.Push(stack.Top().level, reader.lineNumber, INDENT_COMMENT);
            const qsizetype close = text.indexOf(u"*/", at + 2);
            if (close < 0)
                return length;
            stack.PopAboveBase();
            return int(close) + 2;
        }
        if (at + 1 < length && text[at + 1] == u'/')
            return length;
        // A slash after "(" or "=" starts a regular expression, which is skipped whole so that a
        // brace or quote inside it has no effect. With no closing slash on the line it is passed
        // over as a single character.
        int back = at - 1;
        while (back >= 0 && (text[back] == u' ' || text[back] == u'\t'))
            --back;
        if (back >= 0 && (text[back] == u'(' || text[back] == u'=')) {
            for (int end = at + 1; end < length; ++end) {
                if (text[end] == u'\\')
                    ++end;
                else if (text[end] == u'/')
                    return end + 1;
            }
        }
        return at + 1;
    }
    case u'*':
        if (at + 1 < length && text[at + 1] == u'/') {
            // Reached for a comment opened on an earlier line; one that closes on its own line was
            // skipped whole at its opener.
            stack.PopAboveBase();
            return at + 2;
        }
        return at + 1;
    case u';':
        // The continuation has to go first, since it lies above the statements that this ";" may
        // end. In "for (i = 0; i < n; i++) f();" the first two semicolons take forCounter from 2
        // to 0 and the third pops the for entry.
        if (stack.Top().kind == INDENT_CONTINUATION)
            stack.PopAboveBase();
        if (stack.Top().kind != INDENT_COMMENT) {
            if (stack.forCounter != 0)
                --stack.forCounter;
            else
                stack.PopStatements();
        }
        return at + 1;
    case u'{':
        if (stack.Top().kind == INDENT_CONTINUATION)
            stack.PopAboveBase();
        if (stack.Top().kind != INDENT_COMMENT) {
            // The brace takes the place of the statements that introduce it, so the body is
            // indented once, not twice. For "if (a) {" at level 0, the if entry at index 1 (level
            // 1) is overwritten by a brace entry, also at level 1.
            int index = qMax(stack.top, 0);
            while (index > 0 && (stack.entries[index].kind & IndentStatementKinds))
                --index;
            stack.PutAt(index + 1, stack.entries[index].level + 1, reader.lineNumber, INDENT_BRACE);
        }
        return at + 1;
    case u'}':
        if (stack.Top().kind != INDENT_COMMENT) {
            stack.PopThroughBrace();
            stack.PopStatements();
        }
        return at + 1;
    default:
        if (IsWordChar(c)) {
            // Words are stepped over whole, so a keyword in mid-line opens nothing; LineLevel
            // looks for keywords at the line's start only.
            int end = at + 1;
            while (end < length && IsWordChar(text[end]))
                ++end;
            return end;
        }
        return at + 1;
    }
}

// Reads on from the given column to the line's end or the region's end text, whichever comes
// first. At the end text an unfinished continuation is dropped, unless the line began with a
// brace.
void RunHandlers(QStringView text, int at, const CLineReader& reader, bool lineBeginsWithBrace)
{
    const int length = int(text.size());
    while (at < length && IsWhite(text[at]))
        ++at;
    while (at < length) {
        if (!reader.endText.isEmpty() && text.sliced(at).startsWith(reader.endText)) {
            if (!lineBeginsWithBrace && g_stack.Top().kind == INDENT_CONTINUATION)
                g_stack.PopAboveBase();
            return;
        }
        at = HandleCharacter(text, at, reader);
        while (at < length && IsWhite(text[at]))
            ++at;
    }
}

// Answers the line's own level and updates the stack for the lines below it. The two differ, so
// the level is taken before the line's own constructs are pushed. The character at the given
// column must exist and not be blank.
int LineLevel(QStringView text, int at, const CLineReader& reader)
{
    CIndentStack& stack = g_stack;
    const QChar first = text[at];
    if (first == u'{') {
        // At most one continuation and one statement are removed, which lines the brace up with
        // the innermost statement. After "if (a)" and "for (...)" on lines of level 0 and 1, the
        // brace entry gets level 2 and the brace itself stands at 1, or at 2 with indentOpenBrace.
        int index = qMax(stack.top, 0);
        if (stack.entries[index].kind == INDENT_CONTINUATION && index > 0)
            --index;
        if ((stack.entries[index].kind & IndentStatementKinds) && index > 0)
            --index;
        const int level = stack.entries[index].level + 1;
        stack.PutAt(index + 1, level, reader.lineNumber, INDENT_BRACE);
        RunHandlers(text, at + 1, reader, true);
        return reader.options.indentOpenBrace ? level : level - 1;
    }
    if (first == u'}') {
        // Must be read before the pops below, while the top still gives the level of the block's
        // contents: contents at 2 put the brace at 1, or at 2 with indentCloseBrace.
        const int level = stack.Top().level - (reader.options.indentCloseBrace ? 0 : 1);
        stack.PopThroughBrace();
        if ((stack.Top().kind & IndentStatementKinds) && stack.top > 0)
            stack.PopAboveBase();
        RunHandlers(text, at + 1, reader, true);
        return level;
    }
    if (first == u']' || first == u')')
        return stack.Top().level - 1;
    int level = stack.Top().level;
    const QStringView rest = text.sliced(at);
    const auto commentLevel = [&](int before) {
        // With indentComment off, a comment line answers the indentation it already has, so it
        // stays where it was put.
        return reader.options.indentComment ? before : LevelOf(text, reader.indentWidth);
    };
    if (rest.startsWith(u"//") || rest.startsWith(u"/*")) {
        RunHandlers(text, at, reader, false);
        return commentLevel(level);
    }
    if (rest.startsWith(u"<!--") || rest.startsWith(u"<![CDATA[")) {
        if (!reader.endText.isEmpty() && rest.contains(reader.endText)
            && stack.Top().kind == INDENT_CONTINUATION)
            stack.PopAboveBase();
        return commentLevel(level);
    }
    int end = at;
    if (end < text.size() && text[end] == u'@')
        ++end;
    while (end < text.size() && (text[end].unicode() >= 0x80 || text[end].isLetterOrNumber()))
        ++end;
    const QStringView word = text.sliced(at, end - at);
    const auto push = [&](int kind) { stack.Push(stack.Top().level + 1, reader.lineNumber, kind); };
    if (word == u"if") {
        push(INDENT_IF);
    } else if (word == u"else") {
        push(INDENT_ELSE);
    } else if (word == u"while") {
        push(INDENT_WHILE);
    } else if (word == u"for") {
        push(INDENT_FOR);
        // The two semicolons inside the header must not end the statement.
        stack.forCounter = 2;
    } else if (word == u"switch") {
        push(INDENT_SWITCH);
    } else if (word == u"do") {
        push(INDENT_DO);
    } else if (word == u"until") {
        if (stack.Top().kind == INDENT_DO && stack.top > 0)
            stack.PopAboveBase();
    } else if (word == u"case" || word == u"default") {
        // Only this line moves out by one; the stack is untouched, so the statements under the
        // label keep the level of the switch's block.
        --level;
    } else if (word == u"@if" || word == u"@else" || word == u"@elif" || word == u"@end") {
    } else if (stack.Top().kind != INDENT_CONTINUATION && stack.Top().kind != INDENT_COMMENT
        && HasVisibleChars(text.sliced(end))) {
        // Assumes the statement goes on below: "a = b +" leaves the entry, so the next line is one
        // step deeper, while the ";" of "a = b;" removes it again in RunHandlers. Further lines of
        // the same statement add no second entry. The empty branch above keeps conditional
        // compilation lines from counting as statements.
        push(INDENT_CONTINUATION);
    }
    RunHandlers(text, end, reader, false);
    return level;
}

} // namespace

void ResetIndentStack() noexcept
{
    g_stack.top = -1;
    g_stack.forCounter = 0;
}

int IndentStackTop() noexcept
{
    return g_stack.top;
}

const CIndentEntry& IndentStackEntry(int index) noexcept
{
    return g_stack.entries[qBound(0, index, IndentStackSize - 1)];
}

int ComputeLineIndent(
    CTextLine* line, int lineNumber, CScanSite* editor, int startColumn, QStringView endText)
{
    const QString text = line ? line->Text() : QString();
    const CLineReader reader { editor, OptionsOf(editor), editor ? editor->TabSettings().indentWidth : 4,
        lineNumber, endText };
    int at = qBound(0, startColumn, int(text.size()));
    while (at < text.size() && IsWhite(text[at]))
        ++at;
    // A blank or null line changes nothing and gets the level of the innermost open construct.
    if (at >= text.size())
        return g_stack.Top().level;
    return LineLevel(text, at, reader);
}

// Chooses where reading starts, then replays the lines down to the wanted one. It may be entered
// with entries already on the stack, in which case it continues from them instead of seeding a
// base.
int ComputeSmartIndent(CSyntaxTag* tag, CTextPos position, CTextLine* line, CScanSite* editor, bool nested,
    bool indentInside, int& bracketCounter)
{
    CIndentStack& stack = g_stack;
    const int indentWidth = editor ? editor->TabSettings().indentWidth : 4;
    int base = 0;
    CTextPos anchor(0, 0);
    if (tag) {
        // Region contents start from the indentation of the tag's own line: level 2 with
        // indentInside gives 3.
        base = (tag->m_line ? LevelOf(tag->m_line->Text(), indentWidth) : 0) + (indentInside ? 1 : 0);
        if (tag->m_line)
            anchor = tag->Position();
    }
    if (!editor)
        return qMax(base, 0);
    CLanguageSite& site = LanguageSiteOf(editor);
    CLineIndex& lines = editor->Lines();

    bool bracketFound = false;
    const int counterBefore = bracketCounter;
    CTextPos bracket(-1, -1);
    // Going down a document line by line (a reformat), the search and the
    // re-reading above each line are shared with the line before.
    CLineStartBracketCache* shared
        = !nested && bracketCounter == 1 && site.Rules() != CLanguageSite::DelimiterRules::Vrml
        ? CLineStartBracketCache::Active(lines)
        : nullptr;
    if (shared ? shared->Find(site.LexicalRules(), u"{[(", u"}])", position.m_line, bracket)
               : site.FindOpenDelimiter(
                   lines, u"{[(", u"}])", bracket, CTextPos(position.m_line, 0), bracketCounter, true)) {
        // A bracket before the region's start belongs to other code, so it is ignored and the
        // count put back.
        if (bracket >= anchor) {
            anchor = bracket;
            bracketFound = true;
        } else {
            bracketCounter = counterBefore;
        }
    }

    // A block opened in one server region may close in a later one. With no open bracket in this
    // region, the previous region of the same type is replayed first and its open entries stay on
    // the stack for this one.
    if (!bracketFound && nested && tag && stack.carryOverDepth < MaxCarryOverDepth) {
        CSyntaxTag* earlier = site.RegionTags().FindBefore(tag, tag->m_type);
        CSyntaxTag* close = earlier ? earlier->FindPartner() : nullptr;
        if (close && close->m_line) {
            const int savedTop = stack.top;
            const int savedCounter = bracketCounter;
            ++stack.carryOverDepth;
            ComputeSmartIndent(
                earlier, close->Position(), close->m_line, editor, nested, indentInside, bracketCounter);
            --stack.carryOverDepth;
            // An unchanged count is taken to mean that the earlier regions left no bracket open,
            // so their entries are dropped.
            if (bracketCounter == savedCounter)
                stack.top = savedTop;
        }
    }

    int working = stack.top < 0 ? base : 0;
    CTextLine* current = lines.GetLine(anchor.m_line);
    const QString endText = tag ? tag->GetEndText() : QString();
    if (!current)
        return qMax(working, 0);
    if (bracketFound) {
        const QString bracketText = current->Text();
        working = LevelOf(bracketText, indentWidth);
        const int first = int(std::find_if(bracketText.begin(), bracketText.end(), [](QChar c) {
            return !IsWhite(c);
        }) - bracketText.begin());
        // The replay adds a step for this brace again, so it is taken off first: a "{" standing at
        // level 2 gives a base of 1, and reading it leads back to 2.
        if (site.IndentOptions().indentOpenBrace && first < bracketText.size() && bracketText[first] == u'{')
            working = qMax(working - 1, 0);
    }
    const bool fresh = stack.top < 0;
    if (fresh)
        stack.PutAt(0, working, anchor.m_line, INDENT_BASE);
    // The reading of the line before stopped where this one starts: go on from there.
    CResumePoint& resume = g_resume;
    const bool resumable = shared && fresh && stack.carryOverDepth == 0;
    bool firstLine = true;
    // The saved stack fits only if every input is the same and the last reading ended on the line
    // directly above; otherwise the text is read again from the anchor.
    if (resumable && resume.session == shared->Session() && resume.anchor == anchor && resume.tag == tag
        && resume.working == working && resume.endText == endText && resume.indentWidth == indentWidth
        && resume.lastLine == position.m_line - 1) {
        if (CTextLine* next = lines.GetLine(position.m_line)) {
            stack = resume.stack;
            current = next;
            firstLine = false;
        }
    }

    int level = 0;
    for (; current; current = current->NextInDocument(), firstLine = false) {
        const int number = current->LineNumber();
        // Inside a block comment only the text from its closer on is read, so braces and keywords
        // in the comment do not count.
        if (stack.Top().kind == INDENT_COMMENT) {
            level = stack.Top().level;
            const QString text = current->Text();
            const qsizetype close = text.indexOf(u"*/");
            if (close >= 0) {
                const CLineReader reader { editor, site.IndentOptions(), indentWidth, number, endText };
                RunHandlers(text, int(close), reader, false);
            }
        } else {
            // The anchor's line is read from the anchor's column, so code before the bracket is
            // not counted a second time.
            level = ComputeLineIndent(current, number, editor, firstLine ? anchor.m_char : 0, endText);
        }
        if (current == line || number >= position.m_line)
            break;
    }
    if (resumable && current) {
        // Saved after the wanted line has been read, so the stack is the one the next line starts
        // with.
        resume
            = { shared->Session(), anchor, tag, working, endText, indentWidth, current->LineNumber(), stack };
    }
    // A stray "}" at base level 0 yields -1, which is raised to 0.
    return qMax(level, 0);
}

int ComputeRegionIndent(CSyntaxTag* region, CScanSite* editor, const CTextPos* pos, CTextLine* line,
    bool nested, bool indentInside)
{
    ResetIndentStack();
    int counter = 1;
    const CTextPos position = pos ? *pos : CTextPos(line ? line->LineNumber() : 0, 0);
    return ComputeSmartIndent(region, position, line, editor, nested, indentInside, counter);
}

bool StartsWithEndText(const CTextLine& line, int column, QStringView endText)
{
    // Every text starts with an empty string, so without this test a region with no end text would
    // seem to end on each line.
    if (endText.isEmpty())
        return false;
    const QString text = line.Text();
    int at = qBound(0, column, int(text.size()));
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return QStringView(text).sliced(at).startsWith(endText, Qt::CaseInsensitive);
}
