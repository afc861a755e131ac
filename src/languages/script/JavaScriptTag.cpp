#include "languages/script/JavaScriptTag.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageLinks.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/WebKeywords.h"
#include "languages/script/JavaScriptIndent.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"

#include <array>

using namespace Qt::StringLiterals;
using platform::RuntimeClass;

namespace {

// A "//" comment is a block comment up to "-->" when one follows on its
// line, else a comment to the end of the line: text edited anywhere on that
// line may change which, so a rescan there starts before the comment and
// the script decides again, instead of scanning the comment on as the kind
// it was. That holds too where the comment has ended already, at its
// block's end text, before the edit.
template <class Comment> class CLookaheadComment final : public Comment {
public:
    using Comment::Comment;
    bool IsOutsideOpening(const CTextLine* line, int) const override { return line != this->Line(); }
    bool EndReadsTextAfter() const override { return true; }
};

} // namespace

const RuntimeClass CJavaScriptTagNode::classCJavaScriptTagNode { "CJavaScriptTagNode",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

CJavaScriptTagNode::CJavaScriptTagNode(int column, CTextLine* line, qint16 textLength,
    const CKeywordMap* keywordMap, CSharedText endText, bool nested, bool indentInside, bool colorRegion)
    : CSyntaxTag(line, column, JAVASCRIPTTAG, textLength)
    , m_keywordMap(keywordMap)
    , m_endText(std::move(endText))
    , m_nested(nested)
    , m_indentInside(indentInside)
    , m_colorRegion(colorRegion)
{
    m_isMultiLine = true;
}

namespace {

bool IsJsWordStart(QChar c) noexcept
{
    return markup::IsLetter(c);
}

// ASCII units that start nothing a script scan makes: no word, string,
// comment, regular expression or server block, and no comment opener or
// closer of a subclass (those start with "<", "-" or "]"). Operators,
// brackets and digits are most of the units between a script's words.
constexpr auto PlainScriptUnits = [] {
    std::array<bool, 128> plain {};
    for (char16_t u = 0x21; u < 0x7F; ++u)
        plain[u] = !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'));
    for (char16_t u : { u'@', u'"', u'\'', u'/', u'<', u'-', u']' })
        plain[u] = false;
    return plain;
}();

// A slash after "(" or "=" (blanks between) opens a regular expression.
bool SlashOpensRegex(const CScanContext& context)
{
    for (int at = context.m_pos - 1; at >= 0; --at) {
        const QChar c = context.m_text[at];
        if (c == u' ' || c == u'\t')
            continue;
        return c == u'(' || c == u'=';
    }
    return false;
}

} // namespace

void ReadScanIdentifier(CScanContext& context, int from, const CKeywordMap* keywordMap)
{
    int end = context.m_pos;
    while (end < context.Length() && markup::IsIdentifierChar(context.m_text[end]))
        ++end;
    if (keywordMap && end > from) {
        if (const CColorClass* colorClass
            = keywordMap->Find(QStringView(context.m_text).sliced(from, end - from)))
            context.SetColorRun(from, end - from, colorClass->Id());
    }
    context.m_pos = end;
}

ColorClassId ScriptBackgroundClass(CScanSite* site)
{
    CSyntaxTag* first = site ? site->FirstTag() : nullptr;
    return first ? first->GetBackgroundClass(QStringView()) : BackgroundWindowClass;
}

bool IsBraceOrContinuationKeyword(QStringView text) noexcept
{
    if (text.isEmpty())
        return false;
    if (QStringView(u"()[]{}").contains(text.front()))
        return true;
    for (const char16_t* word : { u"else", u"catch", u"finally", u"case", u"default" }) {
        if (text.startsWith(QStringView(word)))
            return true;
    }
    return false;
}

void CJavaScriptTagNode::Scan(CScanContext& context, bool)
{
    // The end text is asked for only where its first unit stands.
    const QChar endStart = m_endText.isEmpty() ? QChar() : QStringView(m_endText).front();
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        if (!endStart.isNull() && CScanContext::FirstUnitsMayMatch(c, endStart, Qt::CaseInsensitive)
            && MatchEnd(context) >= 0)
            break;
        const int pos = context.m_pos;
        if (c == u' ' || c == u'\t' || (c.unicode() < 128 && PlainScriptUnits[c.unicode()])) {
            // Nothing but the region's end starts with a blank or a plain
            // unit, and they are most of a script's positions.
            ++context.m_pos;
            continue;
        }
        QString commentText;
        if (IsJsWordStart(c)) {
            ReadScanIdentifier(context, pos, m_keywordMap);
        } else if (c == u'@') {
            ++context.m_pos;
            ReadScanIdentifier(context, pos, m_keywordMap);
        } else if (c == u'"' || c == u'\'') {
            markup::InsertAndScan(
                this, new CStringTag(context.m_line, pos, 1, c, false, nullptr, u'\\'), context);
        } else if (c == u'/' && context.At(pos + 1) == u'/') {
            CSyntaxTag* comment;
            if (context.Rest().contains(u"-->"))
                comment = new CLookaheadComment<CBlockCommentTag>(
                    pos, context.m_line, 2, u"//"_s, u"-->"_s, m_endText, false);
            else
                comment = new CLookaheadComment<CEolCommentTag>(pos, context.m_line, 2, u"//"_s, false);
            markup::InsertAndScan(this, comment, context);
        } else if (MatchLineCommentStart(context.Rest(), commentText)) {
            auto* comment
                = new CEolCommentTag(pos, context.m_line, qint16(commentText.size()), commentText, false);
            comment->m_isMultiLine = true;
            markup::InsertAndScan(this, comment, context);
        } else if (markup::ScanCloserOrBlockComment(this, context,
                       MatchCommentCloser(context.Rest(), commentText) ? commentText : QString(),
                       m_endText)) {
        } else if (c == u'<' && context.At(pos + 1) == u'%' && OpenServerBlock(context)) {
        } else if (c == u'/' && pos > 0 && SlashOpensRegex(context)) {
            markup::InsertAndScan(
                this, new CStringTag(context.m_line, pos, 1, u'/', false, nullptr, u'\\'), context);
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
    CSyntaxTag* close = MatchEnd(context) >= 0 ? CreateCloseTag(context, false) : nullptr;
    if (m_colorRegion)
        context.ColorRegionBetweenTags(this, close, ScriptBackgroundClass(context.m_editor));
}

bool CJavaScriptTagNode::OpenServerBlock(CScanContext& context)
{
    const auto& makeServerBlock = LanguageLinks().makeServerBlock;
    CSyntaxTag* block = makeServerBlock ? makeServerBlock(context, m_keywordMap) : nullptr;
    if (!block)
        return false;
    markup::InsertAndScan(this, block, context);
    return true;
}

int CJavaScriptTagNode::RegionKey() const
{
    return int(qHash(m_endText.Text()) & 0xFFFF) | (m_colorRegion ? 0x10000 : 0) | (m_nested ? 0x20000 : 0)
        | (m_indentInside ? 0x40000 : 0);
}

bool CJavaScriptTagNode::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    return IsBraceOrContinuationKeyword(lineText.sliced(qBound(0, firstNonBlank, int(lineText.size()))));
}

int CJavaScriptTagNode::MatchEnd(CScanContext& context)
{
    if (m_endText.isEmpty())
        return -1;
    return context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive) ? context.m_pos : -1;
}

bool CJavaScriptTagNode::MatchLineCommentStart(QStringView, QString& commentText)
{
    commentText.clear();
    return false;
}

bool CJavaScriptTagNode::MatchCommentCloser(QStringView, QString& commentText)
{
    commentText.clear();
    return false;
}

int CJavaScriptTagNode::GetIndent(
    CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar)
{
    if (!noRedirect && line && pos && StartsWithEndText(*line, pos->m_char, m_endText)) {
        CSyntaxTag* parent = GetParent(true);
        if (parent != this)
            return parent->GetIndent(editor, pos, line, false, QChar());
    }
    return ComputeRegionIndent(this, editor, pos, line, m_nested, m_indentInside);
}
