/*
 * Scans and closes the code regions that sit inside web pages, and adapts their comments,
 * indentation and text copying to the page around them. The PHP region has its own scan loop here,
 * while the JavaScript, JSP Java and VBScript regions inherit theirs and override the hooks for
 * closing and comments. The regions share CloseWithRegionEnd, which puts two tags into the chain
 * at the end text: the plain close, then the tag for the end text itself.
 */
#include "languages/html/EmbeddedCodeTags.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlMarkupTags.h"
#include "languages/script/JavaScriptIndent.h"
#include "text/LineIndex.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::RuntimeClass;

// The third argument is the descriptor of the C++ base class, so it has to change together with
// the base in the class declaration.
const RuntimeClass CPhpCodeTag::classCPhpCodeTag { "CPhpCodeTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CHtmlJavaScriptTag::classCHtmlJavaScriptTag { "CHtmlJavaScriptTag",
    RuntimeClass::NotSerializable, &CJavaScriptTagNode::classCJavaScriptTagNode, nullptr };
const RuntimeClass CJspJavaTag::classCJspJavaTag { "CJspJavaTag", RuntimeClass::NotSerializable,
    &CHtmlJavaScriptTag::classCHtmlJavaScriptTag, nullptr };
const RuntimeClass CHtmlVBScriptCodeTag::classCHtmlVBScriptCodeTag { "CHtmlVBScriptCodeTag",
    RuntimeClass::NotSerializable, &CVBScriptCodeTag::classCVBScriptCodeTag, nullptr };

CSyntaxTag* CloseWithRegionEnd(CSyntaxTag* region, CScanContext& context, const CSharedText& endText)
{
    // The qualified name switches off virtual dispatch. The overrides of CreateCloseTag call this
    // function, so a virtual call would recurse without end.
    CSyntaxTag* close = region->CSyntaxTag::CreateCloseTag(context, false);
    // Takes line and position from the context only now, after the base close has been made.
    auto* end = new CRegionEndTag(0, &HtmlKeywordMap(), endText, context.m_line, context.m_pos);
    if (CSyntaxTag* parent = region->GetParent(false)) {
        markup::InsertAndScan(parent, end, context);
    } else {
        // A region without a parent has nothing to insert under, so the end tag goes straight into
        // the chain and is scanned by hand.
        end->InsertInChain(region, context);
        end->Scan(context, true);
    }
    return close;
}

// ---- CPhpCodeTag ----

CPhpCodeTag::CPhpCodeTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* keywordMap,
    CSharedText endText, bool nested)
    : CSyntaxTag(line, column, PHPSCRIPTTAG, textLength)
    , m_endText(std::move(endText))
    , m_keywordMap(keywordMap)
    , m_nested(nested)
{
    m_isMultiLine = true;
}

void CPhpCodeTag::Scan(CScanContext& context, bool)
{
    // The end text is tested before each token. Every branch below has to move the scan position
    // on, or the loop would not finish.
    while (!context.AtEnd() && MatchEnd(context) < 0) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        QString commentText;
        if (markup::IsLetter(c)) {
            markup::ScanLowerKeyword(m_keywordMap, context);
        } else if (c == u'"' || c == u'\'') {
            markup::InsertAndScan(
                this, new CStringTag(context.m_line, pos, 1, c, true, nullptr, u'\\'), context);
        } else if (c == u'#') {
            markup::InsertAndScan(this, new CEolCommentTag(pos, context.m_line, 1, u"#"_s, false), context);
        } else if ((c == u'/' && context.At(pos + 1) == u'/')
            || MatchLineCommentStart(context.Rest(), commentText)) {
            // Still empty when the "//" test matched, because the matcher that fills it was then
            // skipped. Its size becomes the length of the comment tag, so it must hold the opener
            // actually found.
            if (commentText.isEmpty())
                commentText = u"//"_s;
            markup::InsertAndScan(this,
                new CEolCommentTag(pos, context.m_line, qint16(commentText.size()), commentText, false),
                context);
        } else if (markup::ScanCloserOrBlockComment(this, context,
                       MatchCommentCloser(context.Rest(), commentText) ? commentText : QString(),
                       m_endText)) {
        } else {
            // Reached when no branch took the text. The branch above has an empty body because its
            // call does the scanning within the condition.
            context.m_pos = context.NextCharacter(pos);
        }
    }
    // The loop also stops when the text runs out, so the end is tested again; without one there is
    // no close and null is passed on to the colouring.
    CSyntaxTag* close = MatchEnd(context) >= 0 ? CreateCloseTag(context, false) : nullptr;
    context.ColorRegionBetweenTags(this, close, ScriptBackgroundClass(context.m_editor));
}

bool CPhpCodeTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    // The bound keeps sliced within the line: for a line of 5 units, -1 becomes 0 and 9 becomes 5,
    // which gives an empty view.
    return IsBraceOrContinuationKeyword(lineText.sliced(qBound(0, firstNonBlank, int(lineText.size()))));
}

int CPhpCodeTag::GetIndent(CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar)
{
    // A line that starts with the end text takes its indent from the parent, so it lines up with
    // the enclosing block and not with the code. `noRedirect` turns this off, and without a
    // position the test starts at column 0.
    if (!noRedirect && line && StartsWithEndText(*line, pos ? pos->m_char : 0, m_endText)) {
        CSyntaxTag* parent = GetParent(true);
        // GetParent(true) may answer this tag itself; asking it again would recurse without end.
        if (parent != this)
            return parent->GetIndent(editor, pos, line, false, QChar());
    }
    return ComputeRegionIndent(this, editor, pos, line, m_nested, true);
}

int CPhpCodeTag::MatchEnd(CScanContext& context)
{
    // A region without an end text never matches and so runs to the end of what is scanned.
    // Otherwise case is ignored: the end text "</script" is also found at "</SCRIPT".
    if (m_endText.isEmpty())
        return -1;
    return context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive) ? context.m_pos : -1;
}

CSyntaxTag* CPhpCodeTag::CreateCloseTag(CScanContext& context, bool)
{
    return CloseWithRegionEnd(this, context, m_endText);
}

bool CPhpCodeTag::MatchLineCommentStart(QStringView text, QString& commentText)
{
    return MatchPageCommentStart(text, commentText, false);
}

bool CPhpCodeTag::MatchCommentCloser(QStringView text, QString& commentText)
{
    return MatchPageCommentCloser(text, commentText);
}

// ---- CHtmlJavaScriptTag ----

CSyntaxTag* CHtmlJavaScriptTag::CreateCloseTag(CScanContext& context, bool)
{
    return CloseWithRegionEnd(this, context, m_endText);
}

bool CHtmlJavaScriptTag::MatchLineCommentStart(QStringView text, QString& commentText)
{
    return MatchPageCommentStart(text, commentText, true);
}

bool CHtmlJavaScriptTag::MatchCommentCloser(QStringView text, QString& commentText)
{
    return MatchPageCommentCloser(text, commentText);
}

// ---- CJspJavaTag ----

CSyntaxTag* CJspJavaTag::CopyText(
    CScanSite* editor, QString& out, quint32 flags, const CTextPos* from, const CTextPos* to)
{
    // Requests without the JAVATAG bit, or without an editor to read lines from, get the ordinary
    // copy.
    if (!(flags & JAVATAG) || !editor)
        return CSyntaxTag::CopyText(editor, out, flags, from, to);
    // The whole block up to its partner, or to the document end without one.
    CSyntaxTag* partner = FindPartner();
    // The largest int serves as a column beyond any real one, so the whole last line is included.
    const CTextPos end = partner ? partner->Position() : CTextPos(editor->Lines().LastLine(), 0x7FFFFFFF);
    return CopyTextUpTo(*editor, end, partner, out, from, to);
}

// ---- CHtmlVBScriptCodeTag ----

bool CHtmlVBScriptCodeTag::MatchLineCommentStart(QStringView text, QString& commentText, bool)
{
    // Cleared first, so that a false answer never leaves the text of an earlier match with the
    // caller.
    commentText.clear();
    // Asked at nearly every position of the code: most units start neither opener.
    if (text.isEmpty() || (text.front() != u'<' && text.front() != u'-'))
        return false;
    // "<!--x" gives "<!--", while "-1" passes the quick test above but matches neither opener and
    // ends in false.
    for (const char16_t* opener : { u"<!--", u"-->" }) {
        if (text.startsWith(QStringView(opener))) {
            commentText = QString::fromUtf16(opener);
            return true;
        }
    }
    return false;
}

CSyntaxTag* CHtmlVBScriptCodeTag::CreateCloseTag(CScanContext& context, bool)
{
    return CloseWithRegionEnd(this, context, m_endText);
}
