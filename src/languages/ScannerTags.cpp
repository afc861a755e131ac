/*
 * Scans strings, comments and plain-text regions, one tag object to a region. Scan starts at the
 * context's position and moves it to the region's end; a region that goes on past the line gets no
 * close, and a scan with atOwnStart false resumes inside it without skipping an opening. MatchEnd
 * tells at which column the region ends as seen from the current position, so it and Scan must
 * agree on what an end is. Block comments also carry an indent shift from OnReindent to GetIndent.
 */
#include "languages/ScannerTags.h"

#include "languages/ColorClassTable.h"
#include "text/LineIndex.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using platform::RuntimeClass;

const RuntimeClass CStringTag::classCStringTag { "CStringTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CEolCommentTag::classCEolCommentTag { "CEolCommentTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CBlockCommentTag::classCBlockCommentTag { "CBlockCommentTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CUnformattedTextTag::classCUnformattedTextTag { "CUnformattedTextTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

namespace {

ColorClassId ClassId(CColorClass* CBuiltInClasses::*member)
{
    const CColorClass* colorClass = BuiltInColorClasses().*member;
    return colorClass ? colorClass->Id() : PlainTextClass;
}

// A missing line counts as level 0, and without an editor the indent width is 4.
int IndentLevel(const CTextLine* line, CScanSite* editor)
{
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return line ? IndentColumns(line->Text(), nullptr, width, false) : 0;
}

} // namespace

// ---- CStringTag ----

CStringTag::CStringTag(CTextLine* line, int column, qint16 textLength, QChar delimiter, bool isMultiLine,
    CSyntaxTag* attributeOwner, QChar escape)
    : CSyntaxTag(line, column, STRINGTAG, textLength)
    , m_delimiter(delimiter)
    , m_escape(escape)
    , m_attributeOwner(attributeOwner)
{
    m_isMultiLine = isMultiLine;
}

void CStringTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    // The opening delimiter is stepped over first; otherwise the search would take it for the
    // closing one. The start column is kept so that it is still coloured.
    if (atOwnStart)
        ++context.m_pos;
    ScanString(context, start);
    // The owner hears last, when the end marker of a finished value exists. Each call reports,
    // including one that resumes a string on a later line.
    if (CSyntaxTag* owner = m_attributeOwner.Tag())
        owner->OnAttributeValue(context.m_editor, this);
}

void CStringTag::ScanString(CScanContext& context, int start)
{
    const QString& text = context.m_text;
    const int length = context.Length();
    int& pos = context.m_pos;
    while (pos < length && text[pos] != m_delimiter) {
        // An escape counts only before the delimiter or another escape. In a\"b" the pair at
        // columns 1 and 2 is skipped and the string ends at column 4; in a\\" the two backslashes
        // form a pair, so the quote after them closes. An escape equal to the delimiter never gets
        // here, because the loop stops on it first.
        if (!m_escape.isNull() && text[pos] == m_escape && pos + 1 < length
            && (text[pos + 1] == m_delimiter || text[pos + 1] == m_escape))
            ++pos;
        ++pos;
    }
    if (pos < length) {
        // The marker is made while the position is still on the delimiter; stepping over it
        // afterwards includes the delimiter in the colour run.
        CreateEndMarker(context);
        ++pos;
    } else if (!m_isMultiLine) {
        // An unclosed string on a single line is closed at the line end. One that may span lines
        // gets no marker and stays open.
        CreateEndMarker(context);
    }
    context.SetColorRun(start, pos - start, ClassId(&CBuiltInClasses::quotedString));
}

int CStringTag::MatchEnd(CScanContext& context)
{
    // The end test keeps whatever Current gives past the text from passing as a delimiter.
    return context.Current() == m_delimiter && !context.AtEnd() ? context.m_pos + 1 : -1;
}

int CStringTag::GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar)
{
    return -1;
}

// ---- CEolCommentTag ----

CEolCommentTag::CEolCommentTag(
    int column, CTextLine* line, qint16 textLength, CSharedText commentStart, bool rescanFromPrevious)
    : CSyntaxTag(line, column, EOLCOMMENTTAG, textLength)
    , m_commentStart(std::move(commentStart))
    , m_rescanFromPrevious(rescanFromPrevious)
{
}

int CEolCommentTag::EndOnLine(const CScanContext& context, int from)
{
    // Inside a region that ends with a text (a server block's "%>", a script
    // block's end tag) the comment ends before that text, as the servers and
    // browsers that read the page end it.
    CSyntaxTag* parent = GetParent(false);
    const QString endText = parent && parent != this ? parent->GetEndText() : QString();
    if (endText.isEmpty())
        return context.Length();
    // The end text is short and its first unit rules out nearly every
    // position: a plain walk beats the general caseless search's set-up.
    for (int at = qMax(from, 0); at + endText.size() <= context.Length(); ++at) {
        if (context.StartsWithAt(at, endText, Qt::CaseInsensitive))
            return at;
    }
    return context.Length();
}

void CEolCommentTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    if (atOwnStart)
        context.m_pos += int(m_commentStart.size());
    const int end = EndOnLine(context, context.m_pos);
    context.SetColorRun(start, end - start, ClassId(&CBuiltInClasses::lineComment));
    context.m_pos = end;
    // The position is already at the end when the close is made, and an enclosing end text there
    // stays unread for the parent.
    CreateCloseTag(context, false);
}

int CEolCommentTag::MatchEnd(CScanContext& context)
{
    // This never gives -1: from any position the comment ends on the same line.
    return EndOnLine(context, context.m_pos);
}

// ---- CBlockCommentTag ----

CBlockCommentTag::CBlockCommentTag(int column, CTextLine* line, qint16 textLength, QString openText,
    QString closeText, QString enclosingEndText, bool nested)
    : CSyntaxTag(line, column, MULTILINECOMMENTTAG, textLength)
    , m_openText(std::move(openText))
    , m_closeText(std::move(closeText))
    , m_enclosingEndText(std::move(enclosingEndText))
    , m_nested(nested)
{
    m_isMultiLine = true;
}

bool CBlockCommentTag::ClosesNestedComment(CScanContext& context, int closeAt) const
{
    // Backwards from the close: closes count +1 and opens -1; the open that
    // brings the count to 0 matches the close. Only a match after this
    // comment's own start makes the close a nested comment's, so the walk
    // ends at this comment's opening text.
    const CTextPos start = Position();
    int count = 0;
    CTextLine* line = context.m_line;
    QString text = context.m_text;
    int at = closeAt;
    for (;;) {
        if (!(start < CTextPos(line->LineNumber(), at)))
            return false;
        const QStringView rest = QStringView(text).sliced(qMin(at, int(text.size())));
        if (rest.startsWith(m_closeText)) {
            ++count;
        } else if (rest.startsWith(m_openText) && --count == 0) {
            return true;
        }
        if (--at < 0) {
            line = line->PrevInDocument();
            if (!line)
                return false;
            text = line->Text();
            // An empty line gives 0 instead of -1, so the slice stays valid and the next step
            // moves on to the line before.
            at = qMax(int(text.size()) - 1, 0);
        }
    }
}

CBlockCommentTag::CEnd CBlockCommentTag::FindEnd(CScanContext& context, int from) const
{
    if (!m_enclosingEndText.isEmpty()) {
        for (int at = from; at < context.Length(); ++at) {
            if (context.StartsWithAt(at, m_closeText, Qt::CaseInsensitive))
                return { at + int(m_closeText.size()) };
            if (context.StartsWithAt(at, m_enclosingEndText, Qt::CaseInsensitive))
                return { at };
        }
        return {};
    }
    // Searching for an empty text would succeed at once and end the comment with nothing in it;
    // without a close text it runs on instead.
    if (m_closeText.isEmpty())
        return {};
    const QString& text = context.m_text;
    // A close that belongs to a nested comment is passed over, and the search goes on one column
    // later.
    for (qsizetype at = text.indexOf(m_closeText, from); at >= 0; at = text.indexOf(m_closeText, at + 1)) {
        if (!m_nested || !ClosesNestedComment(context, int(at)))
            return { int(at + m_closeText.size()) };
    }
    return {};
}

void CBlockCommentTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    // Clamped so that an opening text longer than the rest of the line cannot put the position
    // past its end.
    if (atOwnStart)
        context.m_pos = qMin(context.m_pos + int(m_openText.size()), context.Length());
    const ColorClassId comment = ClassId(&CBuiltInClasses::comment);
    const CEnd end = FindEnd(context, context.m_pos);
    // Without an end the rest of the line is coloured and no close is made, which leaves the
    // comment open for the next line.
    if (!end.found()) {
        context.SetColorRun(start, context.Length() - start, comment);
        context.m_pos = context.Length();
        return;
    }
    context.SetColorRun(start, end.column - start, comment);
    context.m_pos = end.column;
    CreateCloseTag(context, false);
}

int CBlockCommentTag::MatchEnd(CScanContext& context)
{
    // The position comes back unchanged here, so the enclosing scanner still finds its end text;
    // the comment's own close text below is stepped over.
    if (!m_enclosingEndText.isEmpty()
        && context.StartsWithAt(context.m_pos, m_enclosingEndText, Qt::CaseInsensitive))
        return context.m_pos;
    if (!m_closeText.isEmpty() && context.StartsWithAt(context.m_pos, m_closeText))
        return context.m_pos + int(m_closeText.size());
    return -1;
}

CSyntaxTag* CBlockCommentTag::FindNextClose()
{
    CSyntaxTag* close = CSyntaxTag::FindNextClose();
    // A close counts only when its line holds the close text. A comment cut off by the enclosing
    // end text therefore gives null, unless that line contains the close text as well.
    if (close && close->m_line && close->m_line->Text().contains(m_closeText))
        return close;
    return nullptr;
}

bool CBlockCommentTag::OnReindent(int newIndent, int oldIndent, CScanSite*)
{
    // The shift waits here for the GetIndent calls on the comment's lines: moving from 4 to 8
    // stores 4. An unchanged indent stores 0 and returns false.
    m_indentShift = newIndent - oldIndent;
    return newIndent != oldIndent;
}

int CBlockCommentTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar typedChar)
{
    const CTextLine* previous = line ? line->PrevInDocument() : nullptr;
    // With no shift pending, only a typed line break gets an answer, the level of the line above;
    // a level of 0 is reported as -1.
    if (m_indentShift == 0) {
        if (typedChar != u'\n' || !previous)
            return -1;
        const int level = IndentLevel(previous, editor);
        return level > 0 ? level : -1;
    }
    int level = IndentLevel(line, editor) + m_indentShift;
    // A line at 6 with a shift of 4 goes to 10. With a shift of -8 it would land at -2, so it
    // takes the level of the line above instead, or that of the comment's first line when the line
    // above has none. Empty lines do the same.
    if (level <= 0 || !line || line->Length() == 0) {
        const int previousLevel = IndentLevel(previous, editor);
        level = previousLevel > 0 ? previousLevel : IndentLevel(m_line, editor);
    }
    // The shift is dropped only after this line's level is worked out, so the closing line still
    // moves with the rest and later calls do not.
    if (line && line->Text().contains(m_closeText))
        m_indentShift = 0;
    return level;
}

// ---- CUnformattedTextTag ----

CUnformattedTextTag::CUnformattedTextTag(int column, CTextLine* line, qint16 textLength, CSharedText endText)
    : CSyntaxTag(line, column, UNFORMATTEDTEXT, textLength)
    , m_endText(std::move(endText))
{
}

void CUnformattedTextTag::Scan(CScanContext& context, bool)
{
    while (!context.AtEnd()) {
        // The end is tested before the position moves, so a region whose end text follows at once
        // closes empty. No colour is set on the way.
        if (MatchEnd(context) >= 0) {
            CreateCloseTag(context, false);
            return;
        }
        context.m_pos = context.NextCharacter(context.m_pos);
    }
}

int CUnformattedTextTag::MatchEnd(CScanContext& context)
{
    // An empty end text never matches, so such a region takes everything to the end of each line
    // it scans.
    return !m_endText.isEmpty() && context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive)
        ? context.m_pos
        : -1;
}
