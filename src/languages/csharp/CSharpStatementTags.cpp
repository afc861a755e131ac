/*
 * Scans C# statements as a tree of tags, colouring keywords and deciding where a statement, a
 * wrapper or a case label closes. A statement colours its first word when scanned from its own
 * start, then walks on, opening child tags at '(' and '{' and testing at ';' and ',' whether it
 * has ended. When a child reports its close, statement and wrapper close as well and hand the
 * value to their parent, so one close can climb several levels. The tags share the position in
 * CScanContext: each starts where the last one stopped. A case label has its own loop, which runs
 * to the colon.
 */
#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/csharp/CSharpIndent.h"
#include "languages/csharp/CSharpTags.h"
#include "languages/csharp/CSharpWords.h"
#include "text/ScanContext.h"
#include "text/TextLine.h"

using platform::RuntimeClass;

// Each record points at its base's record, so this chain must follow the C++ inheritance: bare
// block, switch and continuation hang from the statement tag, wrapper and case directly from
// CCSharpTag. Only addresses are taken, so the order in which the records are initialised does not
// matter.
const RuntimeClass CCSharpStatementTag::classCCSharpStatementTag { "CCSharpStatementTag",
    RuntimeClass::NotSerializable, &CCSharpTag::classCCSharpTag, nullptr };
const RuntimeClass CCSharpBareBlockTag::classCCSharpBareBlockTag { "CCSharpBareBlockTag",
    RuntimeClass::NotSerializable, &CCSharpStatementTag::classCCSharpStatementTag, nullptr };
const RuntimeClass CCSharpSwitchTag::classCCSharpSwitchTag { "CCSharpSwitchTag",
    RuntimeClass::NotSerializable, &CCSharpStatementTag::classCCSharpStatementTag, nullptr };
const RuntimeClass CCSharpContinuationTag::classCCSharpContinuationTag { "CCSharpContinuationTag",
    RuntimeClass::NotSerializable, &CCSharpStatementTag::classCCSharpStatementTag, nullptr };
const RuntimeClass CCSharpWrapperTag::classCCSharpWrapperTag { "CCSharpWrapperTag",
    RuntimeClass::NotSerializable, &CCSharpTag::classCCSharpTag, nullptr };
const RuntimeClass CCSharpCaseTag::classCCSharpCaseTag { "CCSharpCaseTag", RuntimeClass::NotSerializable,
    &CCSharpTag::classCCSharpTag, nullptr };

// The match is exact and case-sensitive, and looks at the word alone: "default" gives Case
// wherever it stands, and "If" gives Other.
CSharpWord CSharpWordKind(QStringView word) noexcept
{
    struct Entry {
        QStringView text;
        CSharpWord kind;
    };
    static constexpr Entry Words[] = {
        { u"if", CSharpWord::If },
        { u"else", CSharpWord::Else },
        { u"try", CSharpWord::Try },
        { u"case", CSharpWord::Case },
        { u"default", CSharpWord::Case },
        { u"catch", CSharpWord::Catch },
        { u"finally", CSharpWord::Catch },
        { u"for", CSharpWord::Loop },
        { u"while", CSharpWord::Loop },
        { u"do", CSharpWord::Loop },
        { u"switch", CSharpWord::Switch },
    };
    // The bounds are the shortest and longest table words, "if" and "do" with 2 and "default" and
    // "finally" with 7. A longer or shorter word added to the table would not be found until they
    // are widened.
    if (word.size() < 2 || word.size() > 7)
        return CSharpWord::Other;
    for (const Entry& entry : Words) {
        if (word == entry.text)
            return entry.kind;
    }
    return CSharpWord::Other;
}

// ---- CCSharpStatementTag ----

CCSharpStatementTag::CCSharpStatementTag(CTextLine* line, int column, quint32 type)
    : CCSharpTag(type, column, CSharedText(), line, -1)
{
}

void CCSharpStatementTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (atOwnStart)
        ScanFirstWord(context);
    ScanBody(context);
}

void CCSharpStatementTag::ScanFirstWord(CScanContext& context)
{
    // Without a word here, end equals start: nothing is coloured and the position stays. Without a
    // keyword map the word is still stepped over.
    const int start = context.m_pos;
    const int end = CSharpWordEnd(context.m_text, start);
    context.m_pos = end;
    const CKeywordMap* keywords = TagKeywords(context);
    if (const CColorClass* colorClass = keywords && end > start
            ? keywords->Find(QStringView(context.m_text).sliced(start, end - start))
            : nullptr)
        context.SetColorRun(start, end - start, colorClass->Id());
}

void CCSharpStatementTag::ScanBody(CScanContext& context)
{
    // A scan can resume in a statement that has already closed; the text from here on is then not
    // its own.
    if (IsClosedAt(context))
        return;
    while (!context.AtEnd()) {
        if (MatchEnd(context) >= 0 || ClosedOnScannedLine(context))
            return;
        const QChar c = context.Current();
        if (IsCSharpWordStart(c)) {
            HandleWord(context, false);
        } else if (ScanCommon(context)) {
        } else if (c == u'(') {
            OpenChild(new CCSharpBlockTag(context.m_line, context.m_pos, true, false), context);
        } else if (c == u')' || c == u'}') {
            // The position stays on the closer, which this statement did not open, so that the
            // caller can still deal with it.
            return;
        } else if (c == u',') {
            // A comma or semicolon that does not end the statement is part
            // of it: the scan goes on (the loop's test ends it when it did),
            // so that the text after it is the statement's on every scan,
            // as the chain, where the statement is still open, says.
            EndAtComma(context, false);
        } else if (c == u';') {
            EndAtSemicolon(context, false);
        } else if (c == u'{') {
            // Both are needed: the tag must carry SWITCHTAG and the settings must ask for indented
            // case labels. Any other brace block gets false.
            const bool switchBody
                = (m_type & SWITCHTAG) && CSharpSettingsOf(context.m_editor).indentCaseLabels;
            OpenChild(new CCSharpBlockTag(context.m_line, context.m_pos, false, switchBody), context);
        } else {
            context.m_pos = context.NextCharacter(context.m_pos);
        }
    }
}

bool CCSharpStatementTag::LiesAt(const CSyntaxTag* tag, QChar c)
{
    // The column is checked against the line's length before the character is read; a null tag or
    // one without a line simply answers false.
    const CTextLine* line = tag ? tag->Line() : nullptr;
    return line && tag->m_column < line->Length() && line->Text().at(tag->m_column) == c;
}

void CCSharpStatementTag::OnChildClosed(CSyntaxTag*, CScanContext& context, int value)
{
    // The statement's own close tag is made first, and only then is the parent told, which may
    // close in its turn.
    CreateCloseTag(context, value != 0);
    CloseInParent(context, value);
}

void CCSharpStatementTag::EndAtSemicolon(CScanContext& context, bool value)
{
    // What stands before the semicolon decides. After "f(a)" the tag found is the ')', so the
    // search jumps to its '(' and takes the tag before that; unless that one lies at a '}', the
    // statement closes. A ')' without a partner closes nothing.
    CSyntaxTag* before = FindTagBefore(context.m_pos, context.m_line, this);
    bool closes = true;
    if (LiesAt(before, u')')) {
        CSyntaxTag* partner = before->FindPartner();
        closes = partner != nullptr;
        before = partner ? static_cast<CSyntaxTag*>(partner->m_prev) : nullptr;
    }
    // With no tag before it, the semicolon still closes the statement, since LiesAt answers false
    // for null. EndAtComma differs here: it needs a tag.
    if (closes && !LiesAt(before, u'}')) {
        CreateCloseTag(context, value);
        CloseInParent(context, 0);
    }
    ++context.m_pos;
    context.SkipControlAndBlanks();
}

void CCSharpStatementTag::EndAtComma(CScanContext& context, bool value)
{
    CSyntaxTag* before = FindTagBefore(context.m_pos, context.m_line, this);
    // A comma closes the statement only after a tag that is still open or lies at a ')', and never
    // after a '}'.
    if (before && !LiesAt(before, u'}') && (before->m_isOpen || LiesAt(before, u')'))) {
        CreateCloseTag(context, value);
        CloseInParent(context, 0);
    }
    ++context.m_pos;
    context.SkipControlAndBlanks();
}

// ---- bare block, switch ----

CCSharpBareBlockTag::CCSharpBareBlockTag(CTextLine* line, int column)
    : CCSharpStatementTag(line, column)
{
}

// SWITCHTAG is what ScanBody tests when it meets the opening brace.
CCSharpSwitchTag::CCSharpSwitchTag(CTextLine* line, int column)
    : CCSharpStatementTag(line, column, JAVATAG | SWITCHTAG)
{
}

// ---- CCSharpContinuationTag ----

CCSharpContinuationTag::CCSharpContinuationTag(CTextLine* line, int column, const char16_t* next)
    : CCSharpStatementTag(line, column)
    , m_nextWord(next)
{
}

void CCSharpContinuationTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (atOwnStart) {
        ScanFirstWord(context);
        context.SkipControlAndBlanks();
        // The whole next word is compared: with "if" as the next word, "else if" has both words
        // coloured, while in "else iffy" the second word is left to ScanBody.
        const int end = CSharpWordEnd(context.m_text, context.m_pos);
        if (QStringView(context.m_text).sliced(context.m_pos, end - context.m_pos) == QStringView(m_nextWord))
            ScanFirstWord(context);
    }
    ScanBody(context);
}

void CCSharpContinuationTag::KeepReopened(CSyntaxTag* construct, CSyntaxTag* after)
{
    // The two are kept as a pair and must be replaced together.
    m_reopened.Reset(construct);
    m_reopenedAfter.Reset(after);
}

bool CCSharpContinuationTag::TakesOverReopened(CSyntaxTag* construct, CSyntaxTag* after)
{
    // Made while the construct was still open (the tag it replaces had taken
    // its closes), this one continues it without re-opening anything itself;
    // only a construct of its own kind: an else continues an if, a catch a try.
    const quint32 continued
        = QStringView(m_nextWord) == u"if" ? JAVAIFELSESTATEMENTTAG : JAVATRYCATCHSTATEMENTTAG;
    if (GetParent(false) != construct || construct->m_type != continued)
        return false;
    // A pair already recorded is kept; the answer is true either way.
    if (!m_reopened.Tag())
        KeepReopened(construct, after);
    return true;
}

// ---- CCSharpWrapperTag ----

CCSharpWrapperTag::CCSharpWrapperTag(CTextLine* line, int column, quint32 type)
    : CCSharpTag(type, column, CSharedText(), line, -1)
{
}

void CCSharpWrapperTag::Scan(CScanContext& context, bool atOwnStart)
{
    // The child statement starts at the wrapper's own position, so the first word is coloured by
    // the child. A resumed scan opens no second child.
    if (atOwnStart)
        OpenChild(new CCSharpStatementTag(context.m_line, context.m_pos), context);
}

void CCSharpWrapperTag::OnChildClosed(CSyntaxTag*, CScanContext& context, int value)
{
    CreateCloseTag(context, value != 0);
    CloseInParent(context, value);
}

// ---- CCSharpCaseTag ----

CCSharpCaseTag::CCSharpCaseTag(CTextLine* line, int column)
    : CCSharpTag(JAVACASESTATEMENTTAG, column, CSharedText(), line, -1)
{
}

void CCSharpCaseTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (!atOwnStart && IsClosedAt(context))
        return;
    const CKeywordMap* keywords = TagKeywords(context);
    while (!context.AtEnd() && MatchEnd(context) < 0) {
        const int start = context.m_pos;
        const int end = CSharpWordEnd(context.m_text, start);
        const QChar c = context.Current();
        const CColorClass* keyword = end > start && keywords
            ? keywords->Find(QStringView(context.m_text).sliced(start, end - start))
            : nullptr;
        if (keyword) {
            // Keywords inside the label are coloured too, not just the first word.
            context.SetColorRun(start, end - start, keyword->Id());
            context.m_pos = end;
        } else if (c == u':') {
            // The close tag is made while the position is still on the colon, which is then
            // stepped over. Unlike a statement, the label does not call CloseInParent.
            CreateCloseTag(context, false);
            ++context.m_pos;
            // Strings, character literals and comments are taken whole, so the colon in case
            // "a:b": or case ':': does not end the label early.
            return;
        } else if (StartsVerbatimString(context) || c == u'"' || c == u'\''
            || (c == u'/' && (context.At(start + 1) == u'/' || context.At(start + 1) == u'*'))) {
            ScanCommon(context);
        } else {
            context.m_pos = end > start ? end : context.NextCharacter(start);
        }
    }
}

int CCSharpCaseTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    // The label stands one less than the mode's indent and never below zero: 3 gives 2, and 0
    // stays 0.
    return std::max(CSharpModeIndent(this, line, editor) - 1, 0);
}
