/*
 * Colours VRML text and treats a script inside a quoted string as a JavaScript region. The root's
 * Scan inserts a CVrmlStringTag at each quote it meets; the string colours its text itself or,
 * after a script prefix, inserts a CJavaScriptTagNode that ends at the closing quote, and then
 * finishes the string. They pass the position along in the scan context, so each takes up where
 * the one before stopped. Indentation does not use the scan's results directly: GetIndent asks for
 * the innermost open bracket.
 */
#include "languages/vrml/VrmlTags.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/script/JavaScriptTag.h"
#include "text/LineIndex.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::RuntimeClass;
using namespace markup;

const RuntimeClass CVrmlTag::classCVrmlTag { "CVrmlTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CVrmlStringTag::classCVrmlStringTag { "CVrmlStringTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };

namespace {

int LevelOf(const CTextLine* line, CScanSite* editor)
{
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return line ? IndentColumns(line->Text(), nullptr, width, false) : 0;
}

} // namespace

CVrmlTag::CVrmlTag(const CKeywordMap* keywordMap, const CKeywordMap* scriptKeywordMap)
    : CSyntaxTag(nullptr, 0, VRMLTAG, 0)
    , m_keywordMap(keywordMap)
    , m_scriptKeywordMap(scriptKeywordMap)
{
}

void CVrmlTag::Scan(CScanContext& context, bool)
{
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        if (IsLetter(c) || c == u'_') {
            int end = pos + 1;
            while (end < context.Length() && IsIdentifierChar(context.m_text[end]))
                ++end;
            if (const CColorClass* colorClass = m_keywordMap
                    ? m_keywordMap->Find(QStringView(context.m_text).sliced(pos, end - pos))
                    : nullptr)
                context.SetColorRun(pos, end - pos, colorClass->Id());
            // The position passes the whole word even when it has no colour; otherwise the tail of
            // an unknown word could be looked up as a keyword.
            context.m_pos = end;
        } else if (c == u'"') {
            InsertAndScan(this, new CVrmlStringTag(context.m_line, pos, m_scriptKeywordMap), context);
        } else if (c == u'#') {
            // A "#" inside a string does not get here, because the string tag has already moved
            // the position past its text.
            context.SetColorRun(pos, context.Length() - pos, LineCommentClass());
            context.m_pos = context.Length();
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
}

int CVrmlTag::GetIndent(CScanSite* editor, const CTextPos* pos, CTextLine* line, bool, QChar)
{
    if (!editor || !line)
        return -1;
    // The search is given column 0 of this line, so that the level comes from brackets opened on
    // earlier lines.
    const int lineNumber = pos ? pos->m_line : line->LineNumber();
    int counter = 1;
    CTextPos bracket(-1, -1);
    if (!LanguageSiteOf(editor).FindOpenDelimiter(
            editor->Lines(), u"{[", u"}]", bracket, CTextPos(lineNumber, 0), counter, true)) {
        // Outside any bracket the line follows the one before it; -1 says there is no level to
        // offer.
        const CTextLine* previous = line->PrevSibling();
        return previous ? LevelOf(previous, editor) : -1;
    }
    if (bracket.m_line >= lineNumber)
        return -1;
    const CTextLine* bracketLine = editor->Lines().GetLine(bracket.m_line);
    if (!bracketLine)
        return -1;
    const int base = LevelOf(bracketLine, editor);
    // Steps back to the character before the position. With position 1 on a line that holds just
    // "}", column is 0, below the length of 1, so the bracket is looked at below; an empty line
    // goes straight to base + 1.
    const int column = pos ? qMax(pos->m_char - 1, 0) : 0;
    if (column >= line->Length())
        return base + 1;
    const QString text = line->Text();
    const int first = FirstNonBlank(text);
    // A closing bracket lines up with the line that holds its opener: with that at level 2 it gets
    // 2, and other content gets 3.
    if (first < text.size() && (text[first] == u'}' || text[first] == u']'))
        return base;
    return base + 1;
}

CVrmlStringTag::CVrmlStringTag(CTextLine* line, int column, const CKeywordMap* scriptKeywordMap)
    : CSyntaxTag(line, column, STRINGTAG, 1)
    , m_scriptKeywordMap(scriptKeywordMap)
{
    m_isMultiLine = true;
}

// Answers the position behind the quote, which therefore belongs to the string.
int CVrmlStringTag::MatchEnd(CScanContext& context)
{
    return !context.AtEnd() && context.Current() == m_delimiter ? context.m_pos + 1 : -1;
}

void CVrmlStringTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (context.AtEnd())
        return;
    const int from = context.m_pos;
    // A scan that resumes within the string has no opening quote to skip and does not look for a
    // script prefix again.
    if (!atOwnStart) {
        ScanBody(context, from);
        return;
    }
    ++context.m_pos;
    if (!context.StartsWithAt(context.m_pos, u"javascript:")
        && !context.StartsWithAt(context.m_pos, u"vrmlscript:")) {
        ScanBody(context, from);
        return;
    }
    // With the quote at column 0, the ten letters of either prefix fill columns 1 to 10. The
    // region starts at column 11, on the colon, and the 11 units before it get the string colour.
    context.m_pos += 10;
    context.SetColorRun(from, 11, QuotedStringClass());
    // The text length is 0 because the region has no opener of its own, and the quote as end text
    // hands the scan back at the string's end.
    auto* script = new CJavaScriptTagNode(
        context.m_pos, context.m_line, 0, m_scriptKeywordMap, QString(m_delimiter), true, true, true);
    InsertAndScan(this, script, context);
    // The script ended at the closing quote when the line holds it: the
    // string ends there too.
    if (!context.AtEnd())
        ScanBody(context, context.m_pos);
}

void CVrmlStringTag::ScanBody(CScanContext& context, int from)
{
    // A reference, so that moving it also moves the scan for the caller.
    int& pos = context.m_pos;
    const int length = context.Length();
    while (pos < length && context.m_text[pos] != m_delimiter) {
        // The bound is checked first because a backslash may be the last unit of the line. In
        // a\"b" the backslash at column 1 and the quote at column 2 are passed together, and the
        // loop stops at the quote at column 4.
        if (context.m_text[pos] == u'\\' && pos + 1 < length
            && (context.m_text[pos + 1] == m_delimiter || context.m_text[pos + 1] == u'\\'))
            ++pos;
        ++pos;
    }
    // The close stands after the quote, so that a rescan from the quote
    // resumes inside the string.
    if (pos < length) {
        ++pos;
        CreateCloseTag(context, false);
    }
    // The run includes the closing quote if there was one; otherwise it reaches the end of the
    // line and the string stays open.
    context.SetColorRun(from, pos - from, QuotedStringClass());
}
