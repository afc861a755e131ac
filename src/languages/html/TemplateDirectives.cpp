#include "languages/html/TemplateDirectives.h"

#include "languages/ColorClass.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/script/JavaScriptTag.h"
#include "text/LineTags.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::RuntimeClass;
using namespace markup;

const RuntimeClass CVelocityDirectiveTag::classCVelocityDirectiveTag { "CVelocityDirectiveTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CVelocityBracketTag::classCVelocityBracketTag { "CVelocityBracketTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CVelocityReferenceTag::classCVelocityReferenceTag { "CVelocityReferenceTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

namespace {

// The type of bracket and reference tags; nothing else of this type stands
// inside a directive or a reference.
constexpr quint32 ReferenceType = JAVASCRIPTTAG;

enum class Follower { BlankOrEnd, BlankTabOrParen };

enum class Made { Directive, Block, Begin, End, ElseIf, Else, Stop };

struct CDirectiveWord {
    const char16_t* word;
    Follower follower;
    Made made;
};

// In the order they are tried.
constexpr CDirectiveWord DirectiveWords[] = {
    { u"begin", Follower::BlankOrEnd, Made::Begin },
    { u"end", Follower::BlankOrEnd, Made::End },
    { u"macro", Follower::BlankTabOrParen, Made::Block },
    { u"function", Follower::BlankTabOrParen, Made::Block },
    { u"if", Follower::BlankTabOrParen, Made::Block },
    { u"elseif", Follower::BlankTabOrParen, Made::ElseIf },
    { u"else", Follower::BlankOrEnd, Made::Else },
    { u"foreach", Follower::BlankTabOrParen, Made::Block },
    { u"parse", Follower::BlankTabOrParen, Made::Directive },
    { u"parser", Follower::BlankTabOrParen, Made::Directive },
    { u"set", Follower::BlankTabOrParen, Made::Directive },
    { u"include", Follower::BlankTabOrParen, Made::Directive },
    { u"stop", Follower::BlankOrEnd, Made::Stop },
};

bool FollowerMatches(const CScanContext& context, int at, Follower follower)
{
    if (at >= context.Length())
        return follower == Follower::BlankOrEnd;
    const QChar c = context.m_text[at];
    if (follower == Follower::BlankOrEnd)
        return c == u' ';
    return c == u' ' || c == u'\t' || c == u'(';
}

CSyntaxTag* MakeDirective(Made made, CTextLine* line, int column, qint16 length, QString word)
{
    switch (made) {
    case Made::Block:
        return new CVelocityBlockTag(line, column, length, std::move(word));
    case Made::Begin:
        return new CVelocityBeginTag(line, column, length, std::move(word));
    case Made::End:
        return new CVelocityEndTag(line, column, length, std::move(word));
    case Made::ElseIf:
        return new CVelocityElseIfTag(line, column, length, std::move(word));
    case Made::Else:
        return new CVelocityElseTag(line, column, length, std::move(word));
    case Made::Stop:
        return new CVelocityStopTag(line, column, length, std::move(word));
    case Made::Directive:
        break;
    }
    return new CVelocityDirectiveTag(line, column, length, std::move(word));
}

// The directive that the text after D at `at` names, or null.
CSyntaxTag* MatchDirectiveWord(CScanContext& context, int at, QChar directiveChar)
{
    for (const CDirectiveWord& entry : DirectiveWords) {
        const QStringView word(entry.word);
        if (context.StartsWithAt(at + 1, word, Qt::CaseInsensitive)
            && FollowerMatches(context, at + 1 + int(word.size()), entry.follower))
            return MakeDirective(
                entry.made, context.m_line, at, qint16(1 + word.size()), directiveChar + word.toString());
    }
    return nullptr;
}

int LevelOfText(QStringView text, CScanSite* editor)
{
    const int width = editor ? editor->TabSettings().tabWidth : 4;
    return IndentColumns(text, nullptr, qMax(width, 1), false);
}

// The present level of the line being indented, else that of the tag's line.
int DirectiveIndent(const CSyntaxTag* tag, CScanSite* editor, CTextLine* line)
{
    const int present = line ? LevelOfText(line->Text(), editor) : 0;
    if (present != 0)
        return present;
    return tag->m_line ? LevelOfText(tag->m_line->Text(), editor) : 0;
}

void ColorReferenceBackground(CSyntaxTag* reference, CSyntaxTag* close, CScanContext& context)
{
    context.ColorRegionBetweenTags(reference, close, ScriptBackgroundClass(context.m_editor));
}

} // namespace

bool IsTemplateDirective(const CSyntaxTag* tag)
{
    return dynamic_cast<const CVelocityDirectiveTag*>(tag) != nullptr;
}

// ---- CVelocityDirectiveTag ----

CVelocityDirectiveTag::CVelocityDirectiveTag(CTextLine* line, int column, qint16 textLength, QString word)
    : CVelocityDirectiveTag(line, column, textLength, std::move(word), MULTILINECOMMENTTAG, 0, true, false)
{
}

CVelocityDirectiveTag::CVelocityDirectiveTag(CTextLine* line, int column, qint16 textLength, QString word,
    quint32 type, int step, bool hasArguments, bool reindentByWord)
    : CSyntaxTag(line, column, type, textLength)
    , m_word(std::move(word))
    , m_step(step)
    , m_hasArguments(hasArguments)
    , m_reindentByWord(reindentByWord)
{
    m_isMultiLine = hasArguments;
    MarkupChanged();
}

CVelocityDirectiveTag::~CVelocityDirectiveTag()
{
    MarkupChanged();
}

void CVelocityDirectiveTag::Close(CScanContext& context, bool multiLine)
{
    CSyntaxTag* close = CreateCloseTag(context, false);
    if (close)
        close->m_isMultiLine = multiLine;
}

bool CVelocityDirectiveTag::ArgumentsClosedHere(CScanContext& context) const
{
    if (!context.m_line->HasTags())
        return false;
    const CSyntaxTag* last = context.m_line->Tags().back();
    return !last->m_isOpen && last->m_type == ReferenceType && last->m_parentRef
        && last->m_parentRef->Tag() == this && last->m_column <= context.m_pos;
}

void CVelocityDirectiveTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (atOwnStart) {
        m_openCount = m_closeCount = 0;
        const int start = context.m_pos;
        context.m_pos = qMin(start + int(m_word.size()), context.Length());
        if (const CColorClass* keywords = VelocityKeywordsClass())
            context.SetColorRun(start, context.m_pos - start, keywords->Id());
    }
    if (!m_hasArguments) {
        Close(context, false);
        return;
    }
    if (!atOwnStart && ArgumentsClosedHere(context)) {
        Close(context, true);
        return;
    }
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        if (c == u'(') {
            if (context.m_line == m_line)
                ++m_openCount;
            auto* bracket = new CVelocityBracketTag(context.m_line, pos, u'(', u')', true, this);
            InsertAndScan(this, bracket, context);
            if (ArgumentsClosedHere(context)) {
                if (context.m_line == m_line)
                    m_closeCount = m_openCount;
                Close(context, true);
                return;
            }
        } else if (c == u'"' || c == u'\'') {
            InsertAndScan(this, new CStringTag(context.m_line, pos, 1, c, true, this, u'\\'), context);
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
}

int CVelocityDirectiveTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    return DirectiveIndent(this, editor, line);
}

bool CVelocityDirectiveTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    if (!m_reindentByWord)
        return false;
    return lineText.sliced(qBound(0, firstNonBlank, int(lineText.size()))).startsWith(m_word);
}

// ---- CVelocityBracketTag ----

CVelocityBracketTag::CVelocityBracketTag(
    CTextLine* line, int column, QChar open, QChar close, bool quotedStrings, CSyntaxTag* owner)
    : CSyntaxTag(line, column, ReferenceType, 1)
    , m_open(open)
    , m_close(close)
    , m_quotedStrings(quotedStrings)
    , m_owner(owner)
{
    m_isMultiLine = true;
}

void CVelocityBracketTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (atOwnStart)
        ++context.m_pos;
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        if (c == m_close) {
            context.m_pos = pos + 1;
            CreateCloseTag(context, false);
            return;
        }
        if (c == m_open) {
            InsertAndScan(this,
                new CVelocityBracketTag(context.m_line, pos, m_open, m_close, m_quotedStrings, m_owner.Tag()),
                context);
        } else if (m_quotedStrings && (c == u'"' || c == u'\'')) {
            InsertAndScan(
                this, new CStringTag(context.m_line, pos, 1, c, true, m_owner.Tag(), u'\\'), context);
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
}

// ---- CVelocityReferenceTag ----

CVelocityReferenceTag::CVelocityReferenceTag(CTextLine* line, int column, int endColumn)
    : CSyntaxTag(line, column, ReferenceType, 1)
    , m_endColumn(endColumn)
{
}

CVelocityReferenceTag::CVelocityReferenceTag(CTextLine* line, int column, QChar open, QChar close)
    : CSyntaxTag(line, column, ReferenceType, 2)
    , m_open(open)
    , m_close(close)
{
    m_isMultiLine = true;
}

void CVelocityReferenceTag::Scan(CScanContext& context, bool atOwnStart)
{
    CSyntaxTag* close = nullptr;
    if (m_open.isNull()) {
        context.m_pos = qBound(context.m_pos, m_endColumn, context.Length());
        close = CreateCloseTag(context, false);
        ColorReferenceBackground(this, close, context);
        return;
    }
    if (atOwnStart)
        context.m_pos = qMin(context.m_pos + 2, context.Length());
    while (!context.AtEnd() && !close) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        if (c == m_close) {
            context.m_pos = pos + 1;
            close = CreateCloseTag(context, false);
        } else if (c == m_open) {
            InsertAndScan(
                this, new CVelocityBracketTag(context.m_line, pos, m_open, m_close, false, nullptr), context);
        } else {
            context.m_pos = context.NextCharacter(pos);
        }
    }
    ColorReferenceBackground(this, close, context);
}

int CVelocityReferenceTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    return DirectiveIndent(this, editor, line);
}

// ---- the directive scan ----

void ScanTemplateDirective(CSyntaxTag* tag, CScanContext& context)
{
    const QString directiveChars = tag->GetDirectiveChars();
    if (directiveChars.isEmpty()) {
        ++context.m_pos;
        return;
    }
    const QChar directive = directiveChars[0];
    const QChar reference = directiveChars.size() > 1 ? directiveChars[1] : QChar();
    int p = context.m_pos;
    // An escaped directive character is passed; the one after it is looked at instead.
    if (p > 0 && context.m_text[p - 1] == u'\\')
        ++p;
    context.m_pos = p;
    if (context.AtEnd())
        return;
    const QChar c = context.m_text[p];
    const QChar next = context.At(p + 1);
    CSyntaxTag* made = nullptr;
    if (c == directive) {
        if (next == directive) {
            made = new CEolCommentTag(p, context.m_line, 2, QString(2, directive), false);
        } else if (next == u'*') {
            made = new CBlockCommentTag(
                p, context.m_line, 2, QString(directive) + u'*', QString(u'*') + directive, QString(), false);
        } else if ((made = MatchDirectiveWord(context, p, directive))) {
        } else if (next == u'{') {
            made = new CVelocityReferenceTag(context.m_line, p, u'{', u'}');
        } else if (IsLetter(next)) {
            int end = p + 1;
            while (end < context.Length() && context.m_text[end] != u' ' && context.m_text[end] != u'(')
                ++end;
            made = new CVelocityDirectiveTag(
                context.m_line, p, qint16(qMin(end - p, 0x7FFF)), context.m_text.mid(p, end - p));
        }
    } else if (!reference.isNull() && c == reference) {
        if (next == u'{' || next == u'(') {
            made = new CVelocityReferenceTag(context.m_line, p, next, next == u'{' ? u'}' : u')');
        } else if (context.m_editor) {
            CTextPos end;
            if (LanguageSiteOf(context.m_editor)
                    .FindReferenceEnd(context.m_editor->Lines(),
                        CTextPos(context.m_line->LineNumber(), p + 1), end, directiveChars))
                made = new CVelocityReferenceTag(context.m_line, p, end.m_char);
        }
    }
    if (!made) {
        context.m_pos = context.NextCharacter(p);
        return;
    }
    InsertAndScan(tag, made, context);
}
