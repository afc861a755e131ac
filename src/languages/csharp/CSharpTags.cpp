/*
 * Scans C# and Java lines into a chain of opening and closing tags, colouring words, strings,
 * comments and attributes on the way. A scan loop looks at the character at the context's
 * position, and either opens a child tag, which scans on from there, or steps past the character
 * itself. The position in the context is shared by parent and child, so a child leaves it where
 * the parent goes on. Close tags record where a block ended, and rescans read them back. The root
 * tag holds the indent settings and language rules, which the other tags look up through the scan
 * site.
 */
#include "languages/csharp/CSharpTags.h"

#include "documents/TemplateTabSettings.h"
#include "languages/ColorClass.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/csharp/CSharpIndent.h"
#include "languages/csharp/CSharpWords.h"
#include "text/DocumentColoring.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::RuntimeClass;

namespace {

// The fallback for documents whose dialect brings no map of its own. It is a borrowed pointer that
// nothing here deletes, so the map must outlive every scan that may use it.
const CKeywordMap* g_keywords = nullptr;

ColorClassId AttributeClass()
{
    return markup::ClassIdOf(ColorClassTable().BuiltIn().attribute);
}

// Attribute and directive tags share this background; without a script block class in the colour
// table they take the window's background.
ColorClassId ScriptBlockBackground()
{
    const CColorClass* background = ColorClassTable().BuiltIn().backgroundScriptBlock;
    return background ? background->Id() : BackgroundWindowClass;
}

} // namespace

void SetCSharpTagKeywords(const CKeywordMap* map) noexcept
{
    g_keywords = map;
}

// The third value links to the descriptor of the direct C++ base class. Keep it in step with the
// class declaration when a base changes.
const RuntimeClass CCSharpTag::classCCSharpTag { "CCSharpTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CCSharpBlockTag::classCCSharpBlockTag { "CCSharpBlockTag", RuntimeClass::NotSerializable,
    &CCSharpTag::classCCSharpTag, nullptr };
const RuntimeClass CCSharpCloseTag::classCCSharpCloseTag { "CCSharpCloseTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CCSharpAttributeTag::classCCSharpAttributeTag { "CCSharpAttributeTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CCSharpDirectiveTag::classCCSharpDirectiveTag { "CCSharpDirectiveTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CCSharpVerbatimStringTag::classCCSharpVerbatimStringTag { "CCSharpVerbatimStringTag",
    RuntimeClass::NotSerializable, &CStringTag::classCStringTag, nullptr };

// The empty end text makes MatchEnd() answer -1 everywhere, so the root's scan runs to the end of
// the line and never makes a close tag. The null line is what GetIndent() recognises the root by.
CCSharpRootTag::CCSharpRootTag(CSharpIndentSettings settings, CBraceDialect dialect)
    : CCSharpTag(JAVATAG, 0, CSharedText(), nullptr, 0)
    , m_settings(settings)
    , m_dialect(dialect)
{
}

// Leaves the dialect at its default, which gives the document C#'s rules and the process-wide
// keyword map.
std::unique_ptr<CSyntaxTag> MakeCSharpRootTag(CSharpIndentSettings settings)
{
    return std::make_unique<CCSharpRootTag>(settings);
}

CSharpIndentSettings IndentSettingsOf(const CTemplateTabSettings& tabs)
{
    return { tabs.autoIndentOption, tabs.indentCaseLabels != 0 };
}

namespace {

CIndentOptions BraceOptionsOf(const CTemplateTabSettings& tabs)
{
    CIndentOptions options;
    options.indentOpenBrace = tabs.indentOpenBrace != 0;
    options.indentCloseBrace = tabs.indentCloseBrace != 0;
    options.indentComment = tabs.indentComment != 0;
    return options;
}

} // namespace

// The root must not be null, since its language site is looked up through it. The same root is
// handed back, so the call can wrap the making of one.
std::unique_ptr<CSyntaxTag> WithBraceOptions(
    std::unique_ptr<CSyntaxTag> root, const CTemplateTabSettings& tabs)
{
    CLanguageSite& site = LanguageSiteOfRoot(*root);
    site.SetIndentOptions(BraceOptionsOf(tabs));
    site.SetDelimiterSets(u"{(["_s, u"})]"_s);
    return root;
}

void RetakeTabSettings(CDocumentColoring& coloring, const CTemplateTabSettings& tabs)
{
    // The cast also yields null when there is no first tag, so a document with another kind of
    // root is left alone.
    auto* root = dynamic_cast<CCSharpRootTag*>(coloring.FirstTag());
    if (!root)
        return;
    CLanguageSite& site = LanguageSiteOfRoot(*root);
    const CSharpIndentSettings settings = IndentSettingsOf(tabs);
    const CIndentOptions options = BraceOptionsOf(tabs);
    if (root->m_settings == settings && site.IndentOptions() == options)
        return;
    // Both stores come before the rescan, because the tags read the settings from the root while
    // they are scanned. Rescanning first would build the chain with the old case-label indent.
    root->m_settings = settings;
    site.SetIndentOptions(options);
    coloring.RescanEverything();
}

namespace {

const CCSharpRootTag* RootOf(CScanSite* site)
{
    return site ? dynamic_cast<const CCSharpRootTag*>(site->FirstTag()) : nullptr;
}

} // namespace

CSharpIndentSettings CSharpSettingsOf(CScanSite* site)
{
    const CCSharpRootTag* root = RootOf(site);
    return root ? root->m_settings : CSharpIndentSettings();
}

const CBraceDialect& BraceDialectOf(CScanSite* site)
{
    // Static because the function returns a reference: the default rules have to outlive the call
    // when there is no root to take them from.
    static const CBraceDialect csharp;
    const CCSharpRootTag* root = RootOf(site);
    return root ? root->m_dialect : csharp;
}

// The language's own map wins over the process-wide one. The result is still null when neither is
// set, so callers have to test it.
const CKeywordMap* TagKeywords(const CScanContext& context)
{
    const CKeywordMap* own = BraceDialectOf(context.m_editor).keywords;
    return own ? own : g_keywords;
}

// ---- CCSharpTag ----

CCSharpTag::CCSharpTag(quint32 type, int column, CSharedText endText, CTextLine* line, qint16 textLength)
    : CSyntaxTag(line, column, type, textLength)
    , m_endText(std::move(endText))
{
    m_isMultiLine = true;
}

// Every branch has to move the position forward or the loop would not end. The empty branch is
// deliberate: ScanCommon() has already opened and scanned its tag by the time it answers true.
void CCSharpTag::Scan(CScanContext& context, bool)
{
    while (!context.AtEnd() && MatchEnd(context) < 0) {
        const QChar c = context.Current();
        if (IsCSharpWordStart(c)) {
            HandleWord(context, true);
        } else if (ScanCommon(context)) {
        } else if (c == u'{') {
            if (IsAfterStructure(context))
                OpenChild(new CCSharpBareBlockTag(context.m_line, context.m_pos), context);
            else
                OpenChild(new CCSharpBlockTag(context.m_line, context.m_pos, false, false), context);
        } else {
            // A closer with no block to close still ends the statement left
            // open before it, as it would inside a block: what follows is
            // then the root's on every scan, not the statement's.
            if (c == u'}' || c == u')')
                CloseOpenInside(context);
            context.m_pos = context.NextCharacter(context.m_pos);
        }
    }
    if (MatchEnd(context) >= 0)
        CreateCloseTag(context, false);
}

bool CCSharpTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    // Clamping keeps the slice inside the text: with a first non-blank of 8 in a line of 3
    // characters the offset becomes 3, the rest is empty and the answer is false.
    const QStringView text = lineText.sliced(qBound(0, firstNonBlank, int(lineText.size())));
    if (text.isEmpty())
        return false;
    if (text.front() == u'{' || text.front() == u'}')
        return true;
    for (const char16_t* word : { u"else", u"catch", u"finally", u"case", u"default" }) {
        if (text.startsWith(QStringView(word)))
            return true;
    }
    return false;
}

int CCSharpTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    // The root holds no statement: the lines it is in effect at are at the first level.
    if (!m_line)
        return 0;
    return ModeIndent(editor, line);
}

// A case label's own indent takes precedence; the indentation mode is asked only when the line
// yields no such level.
int CCSharpTag::ModeIndent(CScanSite* editor, CTextLine* line)
{
    if (std::optional<int> label = CaseLabelIndent(editor, line))
        return *label;
    return CSharpModeIndent(this, line, editor);
}

int CCSharpTag::MatchEnd(CScanContext& context)
{
    // An empty end text means that no text ends the tag. Such a tag is closed by its own scan
    // instead, as a block is at its brace.
    if (m_endText.isEmpty())
        return -1;
    return context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive) ? context.m_pos : -1;
}

// The close takes the opener's type, which GetNestingStep() of the close later reads. Storing it
// in m_closeTag is what makes IsClosedAt() see the end on a later scan.
CSyntaxTag* CCSharpTag::CreateCloseTag(CScanContext& context, bool atInnerClose)
{
    CTextLine* line = context.m_line;
    int column = context.m_pos;
    if (atInnerClose) {
        CSyntaxTag* inner = context.m_line->FindTagAt(context.m_pos);
        // When a close tag already stands here, the new close takes over its line and column, so
        // that both constructs end at the same place. An open tag, or a close without a line,
        // leaves the scan position in force.
        if (inner && !inner->m_isOpen && inner->m_line) {
            line = const_cast<CTextLine*>(inner->Line());
            column = inner->m_column;
        }
    }
    auto* close = new CCSharpCloseTag(line, column, m_type);
    close->InsertInChain(this, context);
    ShareParentWith(close);
    m_closeTag.Reset(close);
    return close;
}

bool CCSharpTag::IsClosedAt(const CScanContext& context) const
{
    const CSyntaxTag* close = m_closeTag.Tag();
    if (!close || close->Line() == context.m_line)
        return ClosedOnScannedLine(context);
    return close->GetLineNumber() < context.m_line->LineNumber();
}

bool CCSharpTag::ClosedOnScannedLine(const CScanContext& context) const
{
    const CSyntaxTag* close = m_closeTag.Tag();
    return close && close->Line() == context.m_line && close->m_column <= context.m_pos;
}

void CCSharpTag::CloseOpenInside(CScanContext& context)
{
    // Closes made at the closer's own column (a comment's "*/" right
    // before it) ended before it: the walk counts them.
    int balance = 0;
    // Walks back through the chain, counting -1 for a close and +1 for an open tag; the first tag
    // that lifts the balance above 0 is the innermost one still open. For a chain of block,
    // statement, group and the group's close, the balance runs -1, 0, 1 and the walk stops at the
    // statement. Finding this tag itself means nothing inside is left open.
    CSyntaxTag* inner = context.m_line->FindTagAt(context.m_pos);
    for (; inner; inner = inner->m_prev) {
        balance += inner->m_isOpen ? 1 : -1;
        if (balance > 0)
            break;
    }
    if (inner && inner != this)
        inner->OnChildClosed(this, context, 0);
}

void CCSharpTag::CloseInParent(CScanContext& context, int value)
{
    if (CSyntaxTag* parent = GetParent(false))
        parent->OnChildClosed(this, context, value);
}

void CCSharpTag::OpenChild(CSyntaxTag* child, CScanContext& context)
{
    markup::InsertAndScan(this, child, context);
}

// Where the word opens a tag, the position is left at the word's start, since the child's scan
// begins there. Statement keywords open their tags even when statementsAllowed is false, as inside
// parentheses; only the rule for other words depends on it.
void CCSharpTag::HandleWord(CScanContext& context, bool statementsAllowed)
{
    const int start = context.m_pos;
    const int end = CSharpWordEnd(context.m_text, start);
    const QStringView word = QStringView(context.m_text).sliced(start, end - start);
    switch (CSharpWordKind(word)) {
    case CSharpWord::If:
        OpenChild(new CCSharpWrapperTag(context.m_line, start, JAVAIFELSESTATEMENTTAG), context);
        return;
    case CSharpWord::Try:
        OpenChild(new CCSharpWrapperTag(context.m_line, start, JAVATRYCATCHSTATEMENTTAG), context);
        return;
    case CSharpWord::Case:
        OpenChild(new CCSharpCaseTag(context.m_line, start), context);
        return;
    case CSharpWord::Loop:
        OpenChild(new CCSharpStatementTag(context.m_line, start), context);
        return;
    case CSharpWord::Switch:
        OpenChild(new CCSharpSwitchTag(context.m_line, start), context);
        return;
    case CSharpWord::Else:
    case CSharpWord::Catch: {
        const bool isElse = CSharpWordKind(word) == CSharpWord::Else;
        // The if or try must be reopened before the new tag goes into the chain, because the tag
        // becomes its child. With nothing to reopen, the tag goes under this one.
        const CReopening reopened
            = ReopenConstruct(context, isElse ? JAVAIFELSESTATEMENTTAG : JAVATRYCATCHSTATEMENTTAG);
        auto* tag = new CCSharpContinuationTag(context.m_line, start, isElse ? u"if" : u"try");
        tag->InsertInChain(reopened.construct ? reopened.construct : this, context);
        // Noted between insertion and scan, which is why OpenChild(), doing both in one step, is
        // not used here.
        tag->KeepReopened(reopened.construct, reopened.after);
        tag->Scan(context, true);
        return;
    }
    case CSharpWord::Other:
        break;
    }
    if (statementsAllowed || OpensSynchronizedStatement(context, word, end)) {
        OpenChild(new CCSharpStatementTag(context.m_line, start), context);
        return;
    }
    // Moves on before the lookup, so a word that is no keyword is passed as well and stays
    // uncoloured.
    context.m_pos = end;
    const CKeywordMap* keywords = TagKeywords(context);
    if (const CColorClass* colorClass = keywords ? keywords->Find(word) : nullptr)
        context.SetColorRun(start, end - start, colorClass->Id());
}

bool CCSharpTag::OpensSynchronizedStatement(const CScanContext& context, QStringView word, int end)
{
    if (word != u"synchronized" || !BraceDialectOf(context.m_editor).synchronizedStatements)
        return false;
    // Only blanks on the same line are skipped. For "synchronized (x)" at column 0 the word ends
    // at 12, the blank moves the index to 13, and the "(" there opens a statement.
    int next = end;
    while (next < context.Length() && context.m_text[next].isSpace())
        ++next;
    return context.At(next) == u'(';
}

bool CCSharpTag::StartsVerbatimString(const CScanContext& context)
{
    return context.Current() == u'@' && context.At(context.m_pos + 1) == u'"'
        && BraceDialectOf(context.m_editor).attributesAndVerbatimStrings;
}

// Whatever matches is scanned by its own tag, so quotes, braces and words inside a string or
// comment do not reach the structure rules of the caller. On false the position is unchanged and
// the caller goes on with its own tests.
bool CCSharpTag::ScanCommon(CScanContext& context)
{
    const int pos = context.m_pos;
    const QChar c = context.Current();
    const QChar next = context.At(pos + 1);
    CTextLine* line = context.m_line;
    // The test is made at the "@". If that character were merely skipped, the quote after it would
    // open an ordinary string, in which a backslash escapes.
    if (StartsVerbatimString(context)) {
        OpenChild(new CCSharpVerbatimStringTag(line, pos), context);
    } else if (c == u'"' || c == u'\'') {
        OpenChild(new CStringTag(line, pos, 1, c, false, nullptr, u'\\'), context);
    } else if (c == u'/' && next == u'/') {
        OpenChild(new CEolCommentTag(pos, line, 2, u"//"_s, false), context);
    } else if (c == u'/' && next == u'*') {
        // The comment is also given this tag's end text.
        OpenChild(new CBlockCommentTag(pos, line, 2, u"/*"_s, u"*/"_s, m_endText, false), context);
    } else if (c == u'[' && IsAtLineStart(context)
        && BraceDialectOf(context.m_editor).attributesAndVerbatimStrings) {
        OpenChild(new CCSharpAttributeTag(line, pos), context);
    } else if (c == u'#' && IsAtLineStart(context)) {
        OpenChild(new CCSharpDirectiveTag(line, pos), context);
    } else {
        return false;
    }
    return true;
}

// ---- CCSharpBlockTag ----

CCSharpBlockTag::CCSharpBlockTag(CTextLine* line, int column, bool isParen, bool switchBody)
    : CCSharpTag(JAVAGROUPTAG, column, CSharedText(), line, 1)
    , m_isParen(isParen)
    , m_switchBody(switchBody)
{
}

void CCSharpBlockTag::Scan(CScanContext& context, bool atOwnStart)
{
    // From its own start the scan steps over the opening character, which would otherwise open the
    // same block again. When resumed on a later line it first checks for an earlier close: the
    // text after that belongs to the enclosing tag.
    if (atOwnStart)
        ++context.m_pos;
    else if (IsClosedAt(context))
        return;
    while (!context.AtEnd()) {
        if (MatchEnd(context) >= 0)
            return;
        const QChar c = context.Current();
        if (IsCSharpWordStart(c)) {
            // Inside parentheses an ordinary word is only coloured; in braces it starts a
            // statement.
            HandleWord(context, !m_isParen);
        } else if (ScanCommon(context)) {
        } else if (c == u'{') {
            if (IsAfterStructure(context))
                OpenChild(new CCSharpBareBlockTag(context.m_line, context.m_pos), context);
            else
                OpenChild(new CCSharpBlockTag(context.m_line, context.m_pos, false, false), context);
        } else if (c == u'}') {
            // The position moves last, because the close tag is placed at the current position and
            // must lie on the brace itself. The parent is told as well, since the end of a body
            // may end the statement around it.
            CloseBlock(context);
            CloseInParent(context, 0);
            ++context.m_pos;
            return;
        } else if (c == u'(') {
            // An empty pair gets no tags at all and is stepped over in one go.
            if (context.At(context.m_pos + 1) == u')')
                context.m_pos += 2;
            else
                OpenChild(new CCSharpBlockTag(context.m_line, context.m_pos, true, false), context);
        } else if (c == u')') {
            // Unlike at a brace, the parent is not told: a statement goes on after its
            // parenthesis, as a call does up to its semicolon.
            CloseBlock(context);
            ++context.m_pos;
            return;
        } else {
            context.m_pos = context.NextCharacter(context.m_pos);
        }
    }
}

void CCSharpBlockTag::CloseBlock(CScanContext& context)
{
    // Inner tags close first, so that their closes stand before the block's in the chain and the
    // pairs stay nested. The cast relies on CreateCloseTag() of the base making a CCSharpCloseTag;
    // an override that returns another type would break it. The count of 1 takes back the level
    // that a switch body adds in GetNestingStep().
    CloseOpenInside(context);
    static_cast<CCSharpCloseTag*>(CreateCloseTag(context, false))->m_popCount = m_switchBody ? 1 : 0;
}

// Replaces the keyword test of the base: in a block only a line that begins with a brace or
// parenthesis asks for a new indent.
bool CCSharpBlockTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    const QStringView text = lineText.sliced(qBound(0, firstNonBlank, int(lineText.size())));
    return !text.isEmpty() && QStringView(u"(){}").contains(text.front());
}

// ---- CCSharpCloseTag ----

CCSharpCloseTag::CCSharpCloseTag(CTextLine* line, int column, quint32 type)
    : CSyntaxTag(line, column, type, -1)
{
    // Walks over the chain, such as the one in CloseOpenInside(), tell closes from openers by this
    // flag.
    m_isOpen = false;
}

int CCSharpCloseTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    // The level is computed for the opener, not for the close, so a closing brace lines up by the
    // construct it ends. The steps are those of ModeIndent(), which this class does not inherit.
    CSyntaxTag* opener = GetParent(true);
    if (!opener || opener == this)
        return 0;
    if (std::optional<int> label = CaseLabelIndent(editor, line))
        return *label;
    return CSharpModeIndent(opener, line, editor);
}

int CCSharpCloseTag::GetNestingStep() const
{
    // The explicit count goes first: a switch body's close with a count of 1 returns -1, against
    // the +1 of its opener.
    if (m_popCount != 0)
        return -m_popCount;
    // A statement's close takes its level away; a switch's close is a
    // statement's close too, though it carries SWITCHTAG beside JAVATAG.
    return (m_type & JAVATAG) ? -1 : 0;
}

// ---- CCSharpAttributeTag and CCSharpDirectiveTag ----

CCSharpAttributeTag::CCSharpAttributeTag(CTextLine* line, int column)
    : CSyntaxTag(line, column, UNFORMATTEDTEXT, -1)
{
    m_isMultiLine = true;
}

void CCSharpAttributeTag::Scan(CScanContext& context, bool)
{
    const int from = context.m_pos;
    // For "[Test] void" at column 0 the bracket is found at 5, the position becomes 6 and six
    // characters are coloured. Without a bracket no close is made: the rest of the line is
    // coloured and the tag stays open for the next line, where the search starts at the scan
    // position.
    const int bracket = int(context.m_text.indexOf(u']', from));
    if (bracket >= 0) {
        context.m_pos = bracket + 1;
        CreateCloseTag(context, false);
    } else {
        context.m_pos = context.Length();
    }
    context.SetColorRun(from, context.m_pos - from, AttributeClass());
}

ColorClassId CCSharpAttributeTag::GetBackgroundClass(QStringView) const
{
    return ScriptBlockBackground();
}

CCSharpDirectiveTag::CCSharpDirectiveTag(CTextLine* line, int column)
    : CSyntaxTag(line, column, UNFORMATTEDTEXT, -1)
{
}

void CCSharpDirectiveTag::Scan(CScanContext& context, bool)
{
    const int from = context.m_pos;
    // The position goes to the line end before the close is made, so a directive does not run on
    // into the next line.
    context.m_pos = context.Length();
    CreateCloseTag(context, false);
    context.SetColorRun(from, context.m_pos - from, AttributeClass());
}

ColorClassId CCSharpDirectiveTag::GetBackgroundClass(QStringView) const
{
    return ScriptBlockBackground();
}

// ---- CCSharpVerbatimStringTag ----

CCSharpVerbatimStringTag::CCSharpVerbatimStringTag(CTextLine* line, int column)
    : CStringTag(line, column, 1, u'"', false, nullptr, u'\\')
{
}

void CCSharpVerbatimStringTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int from = context.m_pos;
    // A reference, not a copy: CreateEndMarker() gets the context and has to find the current
    // position in it.
    int& pos = context.m_pos;
    if (atOwnStart)
        pos += 2;
    const int length = context.Length();
    bool closed = false;
    while (pos < length && !closed) {
        if (context.m_text[pos] != u'"') {
            // The doubled quote has to be tested before the closing one. In @"a""b" the position
            // goes from 2 to 3, jumps over the pair to 5, then to 6, where the single quote ends
            // the string; the run covers 0 up to 7.
            ++pos;
        } else if (context.At(pos + 1) == u'"') {
            pos += 2;
        } else {
            // The marker is made while the position is still on the closing quote, and only then
            // is the quote passed.
            CreateEndMarker(context);
            ++pos;
            closed = true;
        }
    }
    if (!closed)
        CreateEndMarker(context);
    context.SetColorRun(from, pos - from, markup::QuotedStringClass());
}
