/*
 * Scans the parts of a page that hold other text than markup: script, style and preformatted
 * blocks, "<?" and "<%" blocks, comments, and server directives. A block tag closes right behind
 * its opener, and StartRegion then links a separate region tag that scans the content up to the
 * block's end text. Script, style and preformatted blocks do this when their start tag closes,
 * server blocks in their own Scan. Comments and directives read their content themselves, line by
 * line, and hand the "name=value" pairs in it to the enclosing tag through PassAttributes, which
 * is how a language named there reaches the page.
 */
#include "languages/html/HtmlRegionTags.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/WebKeywords.h"
#include "languages/html/EmbeddedCodeTags.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"
#include "text/LineIndex.h"
#include "text/LineWords.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::RuntimeClass;
using namespace markup;

const RuntimeClass CScriptBlockTag::classCScriptBlockTag { "CScriptBlockTag", RuntimeClass::NotSerializable,
    &CHtmlTag::classCHtmlTag, nullptr };
const RuntimeClass CStyleBlockTag::classCStyleBlockTag { "CStyleBlockTag", RuntimeClass::NotSerializable,
    &CHtmlTag::classCHtmlTag, nullptr };
const RuntimeClass CPreBlockTag::classCPreBlockTag { "CPreBlockTag", RuntimeClass::NotSerializable,
    &CHtmlTag::classCHtmlTag, nullptr };
const RuntimeClass CServerBlockTag::classCServerBlockTag { "CServerBlockTag", RuntimeClass::NotSerializable,
    &CHtmlTag::classCHtmlTag, nullptr };
const RuntimeClass CPhpScriptTag::classCPhpScriptTag { "CPhpScriptTag", RuntimeClass::NotSerializable,
    &CServerBlockTag::classCServerBlockTag, nullptr };
const RuntimeClass CAspScriptTag::classCAspScriptTag { "CAspScriptTag", RuntimeClass::NotSerializable,
    &CServerBlockTag::classCServerBlockTag, nullptr };
const RuntimeClass CJspScriptTag::classCJspScriptTag { "CJspScriptTag", RuntimeClass::NotSerializable,
    &CServerBlockTag::classCServerBlockTag, nullptr };
const RuntimeClass CMarkupCommentTag::classCMarkupCommentTag { "CMarkupCommentTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CServerDirectiveTag::classCServerDirectiveTag { "CServerDirectiveTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

namespace {

// Opens a region right after its block's opener: the region lies in the
// block's parent, since the block tag closed at its opener.
void StartRegion(CSyntaxTag* block, CSyntaxTag* region, CScanContext& context, bool registerRegion)
{
    // Call this after the block's close tag has been made. The region then follows that close tag
    // in the chain, and OnAttributeValue relies on finding it there.
    if (CSyntaxTag* parent = block->GetParent(false)) {
        parent->InsertChild(region, context);
    } else {
        region->InsertInChain(block, context);
    }
    // Script, style and preformatted regions are not registered. The regions of server blocks are,
    // apart from the JSP forms with a three-character opener.
    if (registerRegion)
        LanguageSiteOf(context.m_editor).RegionTags().Add(region);
    region->Scan(context, true);
}

// Looks in the shared HTML map, not in the page's own name map, so a page with a template map gets
// the same opener colours. A key without a class yields the fallback.
ColorClassId SharedHtmlClass(QStringView key, ColorClassId fallback)
{
    const CColorClass* colorClass = HtmlKeywordMap().Find(key);
    return colorClass ? colorClass->Id() : fallback;
}

// Whole values are compared, ignoring case. An empty value, "jscript" and any unknown name count
// as JavaScript.
ScriptBlockLanguage LanguageOfValue(QStringView value)
{
    if (value.compare(u"vbscript", Qt::CaseInsensitive) == 0)
        return ScriptBlockLanguage::VBScript;
    if (value.compare(u"php", Qt::CaseInsensitive) == 0)
        return ScriptBlockLanguage::Php;
    return ScriptBlockLanguage::JavaScript;
}

bool IsBlank(QChar c) noexcept
{
    return c == u' ' || c == u'\t';
}

} // namespace

// Only an "=" from `from` up to, but not including, `to` starts a pair. Callers pass the limits of
// the tag's own text on this line, which keeps attributes of neighbouring markup out.
void PassAttributes(CSyntaxTag* tag, CScanContext& context, int from, int to, QStringView valueDelimiters)
{
    const QString& text = context.m_text;
    const QChar escape = context.m_editor ? context.m_editor->EscapeChar() : QChar();
    // A value that starts this line, its "=" in the region on a line above.
    const CEqualsAbove equals = EqualsEndingLineAbove(context, from);
    // Handles a pair split over lines, such as "language =" at the end of one line and "vbscript"
    // at the start of the next. The position test makes sure that the "=" lies behind the start of
    // this tag and not in text before it.
    if (equals.line && equals.valueColumn < to
        && tag->Position() < CTextPos(equals.line->LineNumber(), equals.column)) {
        QString name;
        CSyntaxTag::GetWordBefore(equals.column, context.m_editor, equals.line, u" \t", name, nullptr);
        const std::optional<QStringView> value
            = WordAfterIn(text, equals.valueColumn, escape, valueDelimiters);
        // The column is that of the value, because a language marker is made on the scanned line
        // and the "=" is on another. A missing value is passed on as an empty one.
        ForwardAttribute(tag, context, equals.valueColumn, name, value.value_or(QStringView()));
    }
    for (qsizetype at = text.indexOf(u'=', from); at >= 0 && at < to; at = text.indexOf(u'=', at + 1)) {
        // A value on a later line is handed on by the scan of its line.
        const std::optional<QStringView> value = WordAfterIn(text, int(at) + 1, escape, valueDelimiters);
        if (!value)
            continue;
        QString name;
        CSyntaxTag::GetWordBefore(int(at), context.m_editor, context.m_line, u" \t", name, nullptr);
        ForwardAttribute(tag, context, int(at), name, *value);
    }
}

// ---- CScriptBlockTag ----

CScriptBlockTag::CScriptBlockTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap,
    quint32 tagFlags, CSharedText endText)
    : CHtmlTag(line, column, textLength, nameMap, 0, tagFlags, QString())
    , m_endText(std::move(endText))
{
}

// Finds the block's language by reading the start tag's text from its "<" to the scan position,
// over as many lines as it takes. Reading the text anew each time makes the result independent of
// the order in which lines were scanned or attributes reported.
ScriptBlockLanguage CScriptBlockTag::LanguageFromText(CScanContext& context) const
{
    QString joined;
    for (CTextLine* line = m_line; line; line = line->NextInDocument()) {
        const bool last = line == context.m_line;
        // The line being scanned is cut at the scan position, so script code behind the start tag
        // is not read as attributes.
        const QString lineText = last ? context.m_text.left(context.m_pos) : line->Text();
        joined += line == m_line ? lineText.mid(m_column) : lineText;
        // The blank stands for the line break; without it the last word of one line and the first
        // of the next would run together.
        joined += u' ';
        if (last)
            break;
    }
    // Read only: the writable string's index operator checks at every unit
    // whether to copy the buffer first.
    const QString& text = joined;
    ScriptBlockLanguage language = ScriptBlockLanguage::JavaScript;
    QChar quote;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // Quoted text is passed over, so title="language=vbscript" does not set a language.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c != u'=')
            continue;
        // In <script language="VBScript"> the "=" is at 16. The name is found backwards from 8 to
        // 16 and the value forwards from 18 to 26, quotes left out. Blanks on either side of the
        // "=" are allowed.
        qsizetype end = at;
        while (end > 0 && IsBlank(text[end - 1]))
            --end;
        qsizetype start = end;
        while (start > 0 && !IsBlank(text[start - 1]) && text[start - 1] != u'<')
            --start;
        if (!IsLanguageName(QStringView(text).sliced(start, end - start)))
            continue;
        qsizetype value = at + 1;
        while (value < text.size() && IsBlank(text[value]))
            ++value;
        qsizetype valueEnd = value;
        if (value < text.size() && (text[value] == u'"' || text[value] == u'\'')) {
            const QChar open = text[value++];
            valueEnd = value;
            // A quote that is not closed lets the value run to the end of the collected text.
            while (valueEnd < text.size() && text[valueEnd] != open)
                ++valueEnd;
        } else {
            while (valueEnd < text.size() && !IsBlank(text[valueEnd]) && text[valueEnd] != u'/'
                && text[valueEnd] != u'>')
                ++valueEnd;
        }
        // The search goes on after a match, so the last language attribute of the tag wins.
        language = LanguageOfValue(QStringView(text).sliced(value, valueEnd - value));
    }
    return language;
}

CSyntaxTag* CScriptBlockTag::CreateCloseTag(CScanContext& context, bool)
{
    // Both fields start out equal, so a later OnAttribute call reports a change only when the
    // value differs from the language this region is scanned in.
    m_language = m_attributeLanguage = LanguageFromText(context);
    CSyntaxTag* close = CSyntaxTag::CreateCloseTag(context, false);
    CSyntaxTag* region;
    switch (m_language) {
    case ScriptBlockLanguage::VBScript:
        region = new CHtmlVBScriptCodeTag(context.m_line, context.m_pos, 0, &VBScriptKeywordMap(), m_endText);
        break;
    case ScriptBlockLanguage::Php:
        region = new CPhpCodeTag(context.m_line, context.m_pos, 0, &PhpKeywordMap(), m_endText, false);
        break;
    default:
        region = new CHtmlJavaScriptTag(
            context.m_pos, context.m_line, 0, &JavaScriptKeywordMap(), m_endText, false, true, true);
        break;
    }
    StartRegion(this, region, context, false);
    return close;
}

bool CScriptBlockTag::OnAttributeAt(CScanContext& context, int, QStringView name, QStringView value)
{
    return OnAttribute(context.m_editor, name, value);
}

// True means that the language has changed, not merely that the name was known: going from
// "jscript" to "javascript" returns false, since both stand for JavaScript. OnAttributeValue
// recolours on true alone.
bool CScriptBlockTag::OnAttribute(CScanSite*, QStringView name, QStringView value)
{
    if (!IsLanguageName(name))
        return false;
    const ScriptBlockLanguage language = LanguageOfValue(value);
    if (language == m_attributeLanguage)
        return false;
    m_attributeLanguage = language;
    return true;
}

// Reacts to a value tag standing directly behind an "=". It reads the name before the "=" and the
// value after it from the line, and has the affected lines recoloured if the block's language
// changes.
void CScriptBlockTag::OnAttributeValue(CScanSite* editor, CSyntaxTag* at)
{
    if (!editor || !at || !at->m_line || at->m_column < 1 || at->m_line->CharAt(at->m_column - 1) != u'=')
        return;
    QString name;
    QString value;
    CSyntaxTag::GetWordBefore(at->m_column - 1, editor, at->m_line, u" \t<", name, nullptr);
    CSyntaxTag::GetWordAfter(at->m_line, at->m_column - 1, editor, u" \t/>", value);
    if (!OnAttribute(editor, name, value))
        return;
    // Starts from the end of the document, which remains the limit while the region has no end
    // tag: an unclosed script may reach that far.
    int lastLine = editor->Lines().LastLine();
    CSyntaxTag* owner = at->GetParent(true);
    CSyntaxTag* close = owner ? owner->FindPartner() : nullptr;
    // The start tag's partner is its close tag, and the tag after that is the region StartRegion
    // linked there. The region's partner then gives the last line that depends on the language.
    CSyntaxTag* region = close ? close->m_next.Get() : nullptr;
    CSyntaxTag* regionEnd = region ? region->FindPartner() : nullptr;
    if (regionEnd && regionEnd->m_line)
        lastLine = regionEnd->GetLineNumber();
    editor->MarkLinesForRecolor(*at->m_line, lastLine);
}

// ---- CStyleBlockTag ----

namespace {

const CSharedText& StyleBlockEnd()
{
    static const CSharedText end(u"</STYLE>");
    return end;
}

} // namespace

CStyleBlockTag::CStyleBlockTag(
    CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap, quint32 tagFlags)
    : CHtmlTag(line, column, textLength, nameMap, 0, tagFlags, QString())
    , m_endText(StyleBlockEnd())
{
}

CSyntaxTag* CStyleBlockTag::CreateCloseTag(CScanContext& context, bool)
{
    CSyntaxTag* close = CSyntaxTag::CreateCloseTag(context, false);
    // Style content goes through the scanner used for JavaScript code, with the same keyword map;
    // its last argument is false where a script block passes true.
    StartRegion(this,
        new CHtmlJavaScriptTag(
            context.m_pos, context.m_line, 0, &JavaScriptKeywordMap(), m_endText, false, true, false),
        context, false);
    return close;
}

// ---- CPreBlockTag ----

CPreBlockTag::CPreBlockTag(CTextLine* line, int column, const CKeywordMap* nameMap)
    : CHtmlTag(line, column, 4, nameMap, 0, 0, QString())
    , m_endText(u"</PRE"_s)
{
}

CSyntaxTag* CPreBlockTag::CreateCloseTag(CScanContext& context, bool)
{
    CSyntaxTag* close = CSyntaxTag::CreateCloseTag(context, false);
    auto* region = new CUnformattedTextTag(context.m_pos, context.m_line, 0, m_endText);
    // The text may run over many lines: a change of the start tag must reach them.
    region->m_isMultiLine = true;
    StartRegion(this, region, context, false);
    return close;
}

// ---- server-side blocks ----

CServerBlockTag::CServerBlockTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap,
    int serverLanguage, CSharedText endText)
    : CHtmlTag(line, column, textLength, nameMap, serverLanguage, 0, QString())
    , m_endText(std::move(endText))
{
    // The block tag covers just its opener, which lies on one line. What may run over further
    // lines is the region's concern.
    m_isMultiLine = false;
}

// The opener's line keeps its own level and other lines go one deeper: with the opener at level 2,
// the code below it gets 3.
int CServerBlockTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    const int level = m_line ? IndentColumns(m_line->Text(), nullptr, width, false) : 0;
    return level + (line != m_line ? 1 : 0);
}

// Leaves the scan position behind the opener, clamped to the end of the line, and closes the block
// tag there. Callers create the region afterwards, since it takes its start from that position.
void CServerBlockTag::ScanOpener(CScanContext& context, int openerLength, ColorClassId openerClass)
{
    context.SetColorRun(context.m_pos, openerLength, openerClass);
    context.m_pos = qMin(context.m_pos + openerLength, context.Length());
    CSyntaxTag::CreateCloseTag(context, false);
}

CPhpScriptTag::CPhpScriptTag(CTextLine* line, int column, const CKeywordMap* nameMap)
    : CServerBlockTag(line, column, 2, nameMap, 0, u"?>"_s)
    , m_openText(u"<?"_s)
{
}

void CPhpScriptTag::Scan(CScanContext& context, bool atOwnStart)
{
    // A block tag has nothing left to scan on a later line, because it closed at its opener.
    if (!atOwnStart)
        return;
    ScanOpener(context, 2, SharedHtmlClass(u"<?", PlainTextClass));
    StartRegion(this, new CPhpCodeTag(context.m_line, context.m_pos, 0, &PhpKeywordMap(), m_endText, true),
        context, true);
}

namespace {

// The end of every ASP and JSP block, found once rather than at every block.
const CSharedText& PercentBlockEnd()
{
    static const CSharedText end(u"%>");
    return end;
}

} // namespace

CAspScriptTag::CAspScriptTag(CTextLine* line, int column, const CKeywordMap* nameMap, int serverLanguage)
    : CServerBlockTag(line, column, 2, nameMap, serverLanguage, PercentBlockEnd())
{
}

void CAspScriptTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (!atOwnStart)
        return;
    ScanOpener(context, 2, SharedHtmlClass(u"<%", PlainTextClass));
    CSyntaxTag* region;
    // Only 0 selects JavaScript; any other number gives VBScript. A page with language="c#" has 0
    // and so gets the JavaScript scanner.
    if (m_serverLanguage != 0)
        region = new CHtmlVBScriptCodeTag(context.m_line, context.m_pos, 0, &VBScriptKeywordMap(), m_endText);
    else
        region = new CHtmlJavaScriptTag(
            context.m_pos, context.m_line, 0, &JavaScriptKeywordMap(), m_endText, true, true, true);
    StartRegion(this, region, context, true);
}

CJspScriptTag::CJspScriptTag(CTextLine* line, int column, const CKeywordMap* javaMap)
    : CServerBlockTag(line, column, 2, javaMap, 3, PercentBlockEnd())
{
}

void CJspScriptTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (!atOwnStart)
        return;
    const ColorClassId blockClass = SharedHtmlClass(u"<%", PlainTextClass);
    const QChar next = context.At(context.m_pos + 2);
    // Tested before the other forms, since "<%--" would otherwise be read as plain Java code
    // starting with "--".
    if (next == u'-' && context.At(context.m_pos + 3) == u'-') {
        ScanOpener(context, 4, SharedHtmlClass(u"<%--", CommentClass()));
        StartRegion(this, new CJspCommentTag(context.m_line, context.m_pos), context, true);
        return;
    }
    // "<%!", "<%=" and "<%@" have three-character openers and other blocks two. From
    // ScanMarkupOpen a "<%@" does not come here, as it is made a CServerDirectiveTag first.
    const bool javaCode = !(next == u'!' || next == u'=' || next == u'@');
    const int openerLength = javaCode ? 2 : 3;
    // The three characters are sure to exist, since the third one was just recognised. An opener
    // without a class of its own takes that of "<%".
    const ColorClassId openerClass = javaCode
        ? blockClass
        : SharedHtmlClass(QStringView(context.m_text).sliced(context.m_pos, 3), blockClass);
    ScanOpener(context, openerLength, openerClass);
    StartRegion(this,
        new CJspJavaTag(context.m_pos, context.m_line, 0, m_nameMap, m_endText, javaCode, true, true),
        context, javaCode);
}

// ---- comment-like regions ----

CMarkupCommentTag::CMarkupCommentTag(Kind kind, CTextLine* line, int column, qint16 textLength)
    : CSyntaxTag(line, column, MULTILINECOMMENTTAG, textLength)
    , m_kind(kind)
{
    m_isMultiLine = true;
}

// Skipping the opener keeps its characters from being taken for the end: in "<!-->" the search
// starts at the ">", so the opener's own dashes do not close the comment.
int CMarkupCommentTag::OpenerLength(CScanContext& context) const
{
    switch (m_kind) {
    case Kind::HtmlComment:
    case Kind::TemplateComment:
        return 4;
    case Kind::CData:
        return 9;
    case Kind::MarkedSection:
        return 3;
    case Kind::Doctype:
    case Kind::ProcessingInstruction:
        return 2;
    case Kind::JspComment:
        // Gives 0 when the scan starts behind an opener that was already consumed, as
        // CJspScriptTag does through ScanOpener before it starts the region.
        return context.StartsWithAt(context.m_pos, u"<%--") ? 4 : 0;
    }
    return 0;
}

// Gives the position behind the end text, or -1 when none starts here. The JSP comment differs: it
// gives the start of "--%>", because CreateCloseTag makes a separate end tag for those characters.
int CMarkupCommentTag::MatchEnd(CScanContext& context)
{
    const int pos = context.m_pos;
    const auto after = [&](QStringView text, Qt::CaseSensitivity cs) {
        return context.StartsWithAt(pos, text, cs) ? pos + int(text.size()) : -1;
    };
    switch (m_kind) {
    case Kind::HtmlComment:
    case Kind::TemplateComment: {
        if (!context.StartsWithAt(pos, u"--"))
            return -1;
        // Blanks may stand between the dashes and the ">": with "-- >" at 10, the search moves
        // from 12 to 13, finds the ">" and returns 14.
        int at = pos + 2;
        while (at < context.Length() && IsBlank(context.m_text[at]))
            ++at;
        return context.At(at) == u'>' ? at + 1 : -1;
    }
    case Kind::CData:
        return after(u"]]>", Qt::CaseInsensitive);
    case Kind::MarkedSection:
        return after(u"]>", Qt::CaseInsensitive);
    case Kind::Doctype:
        // A "[" ends the tag too, so the declarations inside the brackets are left to the page
        // scan as markup of their own.
        return context.Current() == u'>' || context.Current() == u'[' ? pos + 1 : -1;
    case Kind::ProcessingInstruction:
        return after(u"?>", Qt::CaseInsensitive);
    case Kind::JspComment:
        return context.StartsWithAt(pos, u"--%>", Qt::CaseInsensitive) ? pos : -1;
    }
    return -1;
}

// Handles the comment's part of one line. On a later line atOwnStart is false, no opener is
// skipped and both colouring and attributes begin at the scan position.
void CMarkupCommentTag::ScanComment(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    if (atOwnStart)
        context.m_pos = qMin(context.m_pos + OpenerLength(context), context.Length());
    const int from = context.m_pos;
    while (!context.AtEnd()) {
        const int end = MatchEnd(context);
        if (end >= 0) {
            context.SetColorRun(start, end - start, CommentClass());
            // Done before the close tag is made, so a language marker is inserted as a child while
            // the comment is still open.
            if (PassesAttributes())
                PassAttributes(this, context, from, end, u" \t%");
            context.m_pos = end;
            CreateCloseTag(context, false);
            return;
        }
        ++context.m_pos;
    }
    // No end on this line: the rest is coloured, no close tag is made, and the comment stays open
    // for the next line.
    context.SetColorRun(start, context.Length() - start, CommentClass());
    if (PassesAttributes())
        PassAttributes(this, context, from, context.Length(), u" \t%");
}

void CMarkupCommentTag::Scan(CScanContext& context, bool atOwnStart)
{
    ScanComment(context, atOwnStart);
}

CSyntaxTag* CMarkupCommentTag::CreateCloseTag(CScanContext& context, bool atInnerClose)
{
    if (m_kind != Kind::JspComment)
        return CSyntaxTag::CreateCloseTag(context, atInnerClose);
    // The comment closes in front of "--%>", and only then is the end tag for that text linked and
    // scanned. It is given the comment colour, so the whole comment looks alike although two tags
    // cover it.
    CSyntaxTag* close = CSyntaxTag::CreateCloseTag(context, false);
    auto* end = new CRegionEndTag(0, &HtmlKeywordMap(), u"--%>"_s, context.m_line, context.m_pos);
    if (CSyntaxTag* parent = GetParent(false))
        parent->InsertChild(end, context);
    else
        end->InsertInChain(this, context);
    end->ScanWithClass(context, true, CommentClass());
    return close;
}

bool CMarkupCommentTag::OnAttribute(CScanSite* editor, QStringView name, QStringView value)
{
    CSyntaxTag* parent = GetParent(true);
    // Without the comparison, a comment that gets itself back as parent would call this method
    // again without end.
    return parent != this && parent->OnAttribute(editor, name, value);
}

bool CMarkupCommentTag::IsNestedOpen(CScanContext& context, int)
{
    if (m_kind == Kind::HtmlComment)
        return context.StartsWithAt(context.m_pos, u"<!--");
    if (m_kind == Kind::TemplateComment)
        return context.StartsWithAt(context.m_pos, u"<#--");
    return true;
}

int CMarkupCommentTag::GetIndent(
    CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typed)
{
    // Lines inside CDATA get -1, the same answer the page gives for a line that starts with
    // "<pre".
    if (m_kind == Kind::CData)
        return -1;
    return CSyntaxTag::GetIndent(editor, pos, line, noRedirect, typed);
}

// ---- CServerDirectiveTag ----

CServerDirectiveTag::CServerDirectiveTag(CTextLine* line, int column, qint16 textLength, QString openText)
    : CSyntaxTag(line, column, HTMLTAG, textLength)
    , m_endText(u"%>"_s)
    , m_openText(std::move(openText))
{
    m_isMultiLine = true;
}

int CServerDirectiveTag::MatchEnd(CScanContext& context)
{
    return context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive)
        ? context.m_pos + int(m_endText.size())
        : -1;
}

void CServerDirectiveTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    if (atOwnStart)
        context.m_pos = qMin(context.m_pos + int(m_openText.size()), context.Length());
    const int from = context.m_pos;
    CSyntaxTag* close = nullptr;
    int end = -1;
    // The step after a match still runs, so m_pos ends one past the place where "%>" began: for
    // "%>" at 20, end is 22 and m_pos is 21. It is therefore set again from stop below.
    for (; !context.AtEnd() && end < 0; ++context.m_pos)
        end = MatchEnd(context);
    const int stop = end >= 0 ? end : context.Length();
    context.SetColorRun(start, stop - start, CommentClass());
    // With "%" among the delimiters, an unquoted value directly before the end, as in
    // language=vbscript%>, stops in front of the "%>".
    PassAttributes(this, context, from, stop, u" \t%");
    context.m_pos = stop;
    if (end >= 0)
        close = CreateCloseTag(context, false);
    // `close` is still null when the directive goes on past this line, and the background is then
    // coloured without an end tag.
    context.ColorRegionBetweenTags(this, close, ScriptBackgroundClass(context.m_editor));
}

bool CServerDirectiveTag::OnAttribute(CScanSite* editor, QStringView name, QStringView value)
{
    CSyntaxTag* parent = GetParent(true);
    return parent != this && parent->OnAttribute(editor, name, value);
}
