/*
 * Works out how deep a VBScript line is indented from the text of the lines before it, and maps
 * VBScript words to token numbers. ComputeVBScriptIndent finds the line where the previous
 * statement starts or ends, has ClassifyVBScriptLine judge that line and the new one, and adds
 * their steps to the level of the earlier line. The classifier looks words up in ClassTable and
 * leaves the test for a block If to ClassifyIf. Nothing is kept between calls except the two word
 * tables, each built on first use.
 */
#include "languages/script/VBScriptIndent.h"

#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QHash>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// Pair answers with the stored steps at once, If depends on what follows "then", and NextWord
// leaves the decision to the word after it.
enum class Rule { Pair, If, NextWord };

struct CClassEntry {
    Rule rule;
    CVBScriptLineClass pair;
};

// The keys are lower case, so a word has to be lowered before it is looked up.
const QHash<QString, CClassEntry>& ClassTable()
{
    static const QHash<QString, CClassEntry> table = [] {
        QHash<QString, CClassEntry> entries;
        const auto pair = [&](const char16_t* word, int thisStep, int nextStep) {
            entries.insert(QString::fromUtf16(word), { Rule::Pair, { thisStep, nextStep } });
        };
        pair(u"call", 0, 0);
        pair(u"case", 0, 0);
        pair(u"do", 0, 1);
        // With a body at level 2, "Else" itself goes to 2 - 1 = 1 and the line after it to 1 + 1 =
        // 2.
        pair(u"else", -1, 1);
        pair(u"elseif", -1, 1);
        // The word after "end" is not read, so "End If" and "End Sub" both step back by one.
        pair(u"end", -1, 0);
        pair(u"err", 0, 0);
        pair(u"for", 0, 1);
        pair(u"function", 0, 1);
        pair(u"loop", -1, 0);
        pair(u"next", -1, 0);
        pair(u"select", 0, 1);
        pair(u"sub", 0, 1);
        pair(u"while", 0, 1);
        pair(u"wend", -1, 0);
        pair(u"with", 0, 1);
        pair(u"then", 0, 1);
        entries.insert(u"if"_s, { Rule::If, {} });
        // "Private Sub" is thus classed by "sub", while "Option Explicit" runs out of words and
        // gets no steps.
        for (const char16_t* word : { u"explicit", u"option", u"private", u"public", u"static" })
            entries.insert(QString::fromUtf16(word), { Rule::NextWord, {} });
        return entries;
    }();
    return table;
}

bool IsBlank(QChar c) noexcept
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

bool IsWordChar(QChar c) noexcept
{
    return c.isLetterOrNumber() || c == u'_';
}

// A block If: "then" followed by nothing but blanks, or by a comment.
CVBScriptLineClass ClassifyIf(QStringView rest)
{
    const qsizetype then = rest.indexOf(u"then", 0, Qt::CaseInsensitive);
    if (then < 0)
        return {};
    qsizetype at = then + 4;
    while (at < rest.size() && IsBlank(rest[at]))
        ++at;
    // "If a Then" and "If a Then ' note" indent the lines after them; "If a Then b = 1" is
    // complete on its line and does not.
    if (at >= rest.size() || rest[at] == u'\'')
        return { 0, 1 };
    return {};
}

bool EndsWithContinuation(const CTextLine* line)
{
    // The text must end in exactly a blank and an underscore with something before them; a blank
    // after the underscore ends the statement.
    const int length = line->Length();
    return length > 2 && line->CharAt(length - 2) == u' ' && line->CharAt(length - 1) == u'_';
}

// A missing line counts as level 0, and without an editor the indent width is taken as 4.
int LevelOf(const CTextLine* line, CScanSite* editor)
{
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return line ? IndentColumns(line->Text(), nullptr, width, false) : 0;
}

// Whether the last four non-blank characters are "then", in any case.
bool EndsWithThen(const QString& text)
{
    QString visible;
    for (QChar c : text) {
        if (!IsBlank(c))
            visible.append(c);
    }
    return visible.endsWith(u"then", Qt::CaseInsensitive);
}

} // namespace

CVBScriptLineClass ClassifyVBScriptLine(QStringView text)
{
    // Each word the table sends on to the next one consumes text, so the walk ends.
    for (;;) {
        int at = 0;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        int end = at;
        while (end < text.size() && IsWordChar(text[end]))
            ++end;
        if (end == at)
            return {};
        const auto found = ClassTable().constFind(text.sliced(at, end - at).toString().toLower());
        if (found == ClassTable().constEnd())
            return {};
        // The rest starts right after the word, so the next turn reads the following word and
        // ClassifyIf sees only what stands behind "if".
        text = text.sliced(end);
        if (found->rule == Rule::Pair)
            return found->pair;
        if (found->rule == Rule::If)
            return ClassifyIf(text);
    }
}

int ComputeVBScriptIndent(CTextLine* line, CSyntaxTag* regionTag, CScanSite* editor)
{
    // Code of a block in a page sits at least one level deeper than the
    // block's line. A VBScript file's root has no line: its top-level code
    // stays at level 0 rather than being pushed one level in on every line.
    const int floor = regionTag && regionTag->m_line ? LevelOf(regionTag->m_line, editor) + 1 : 0;
    if (!line)
        return floor;
    const CVBScriptLineClass own = ClassifyVBScriptLine(line->Text());
    CTextLine* reference = line->PrevInDocument();
    if (!reference)
        return floor;
    bool continuation = false;
    // When the line before ends in " _", this climbs to the first line of that statement, so that
    // the second and the fifth line of a long statement get the same level: one deeper than the
    // first.
    while (EndsWithContinuation(reference)) {
        continuation = true;
        CTextLine* before = reference->PrevInDocument();
        if (!before || !EndsWithContinuation(before))
            break;
        reference = before;
    }
    // The last line of a continued statement was itself pushed in by one, which a new statement
    // has to undo. After "x = a + _" at level 1 and "b" at level 2, the next line gets 2 + 0 - 1 =
    // 1. If that last line ends in "then", its depth already suits the body of the If and is kept.
    int stepBack = 0;
    if (const CTextLine* before = reference->PrevInDocument();
        before && before->Length() > 4 && EndsWithContinuation(before) && !EndsWithThen(reference->Text()))
        stepBack = 1;
    const CVBScriptLineClass referenceClass = ClassifyVBScriptLine(reference->Text());
    // Inside a continued statement the first word of the reference line does not count: the step
    // is one, even after "For" or "If".
    const int step = continuation ? 1 : referenceClass.nextStep;
    const int thisStep = continuation ? own.thisStep : own.thisStep - stepBack;
    // The floor wins over steps back, so a stray "Loop" cannot leave its block.
    return qMax(LevelOf(reference, editor) + step + thisStep, floor);
}

int LookupVBScriptKeyword(QStringView lowerCaseWord)
{
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> table;
        // Numbers follow the order of the words, from 257 for "byref" to 294 for "wend". A word
        // added or moved shifts the numbers of those behind it, which readers of the tokens must
        // follow; the assertions catch a changed count, not a changed order.
        int number = 257;
        for (const char16_t* word :
            { u"byref", u"byval", u"call", u"case", u"dim", u"do", u"each", u"else", u"elseif", u"end",
                u"erase", u"err", u"error", u"exit", u"explicit", u"for", u"function", u"if", u"in", u"loop",
                u"next", u"on", u"option", u"preserve", u"set", u"randomize", u"redim", u"rem", u"resume",
                u"select", u"static", u"step", u"sub", u"then", u"to", u"until", u"while", u"wend" })
            table.insert(QString::fromUtf16(word), number++);
        Q_ASSERT(number == 295);
        for (const char16_t* word : { u"abs", u"array", u"asc", u"ascb", u"atn", u"cbool", u"cbyte", u"cdate",
                 u"cdbl", u"chr", u"chrb", u"cint", u"clng", u"cos", u"csng", u"cstr", u"cverr", u"date",
                 u"dateserial", u"datevalue", u"day", u"exp", u"fix", u"hex", u"hour", u"inputbox", u"instr",
                 u"instrb", u"int", u"isarray", u"isdate", u"isempty", u"iserror", u"isnull", u"isnumeric",
                 u"isobject", u"lbound", u"lcase", u"left", u"leftb", u"len", u"lenb", u"log", u"ltrim",
                 u"mid", u"midb", u"minute", u"month", u"msgbox", u"now", u"oct", u"right", u"rightb", u"rnd",
                 u"rtrim", u"second", u"sgn", u"sin", u"space", u"sqr", u"strcomp", u"string", u"tan",
                 u"time", u"timeserial", u"timevalue", u"trim", u"ubound", u"ucase", u"val", u"vartype",
                 u"weekday", u"year" })
            table.insert(QString::fromUtf16(word), number++);
        Q_ASSERT(number == 368);
        // The operators have fixed numbers with gaps, starting right after "year" at 367, so they
        // do not use the running counter.
        const std::pair<const char16_t*, int> operators[]
            = { { u"and", 368 }, { u"eqv", 369 }, { u"imp", 372 }, { u"is", 373 }, { u"mod", 376 },
                  { u"not", 378 }, { u"or", 379 }, { u"xor", 380 } };
        for (const auto& [word, token] : operators)
            table.insert(QString::fromUtf16(word), token);
        return table;
    }();
    return tokens.value(lowerCaseWord.toString(), 0);
}
