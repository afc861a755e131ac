/*
 * Colours lines of languages that are described by a configuration. The constructor turns the
 * configuration into an ordered table of rule methods, and a scan runs them in turn at the current
 * position until one returns true. Comment rules and strings that span lines insert a child tag
 * and hand it the scan at once; the other rules write colour runs or just step on. Keyword
 * expressions ask the script hook first and the keyword map second. Indents come from the region
 * the previous line lies in, or else from the editor's delimiter search.
 */
#include "languages/GenericLanguageTag.h"

#include "languages/ColorClassTable.h"
#include "languages/ColorRegexRule.h"
#include "languages/CustomScriptTag.h"
#include "languages/KeywordMap.h"
#include "languages/ScannerTags.h"
#include "languages/SyntaxColorHook.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QTextStream>

using platform::RuntimeClass;
using namespace Qt::StringLiterals;

const RuntimeClass CGenericLanguageTag::classCGenericLanguageTag { "CGenericLanguageTag",
    RuntimeClass::NotSerializable, &CSyntaxTag::classCSyntaxTag, nullptr };

namespace {

ColorClassId QuotedStringClass()
{
    const CColorClass* quoted = BuiltInColorClasses().quotedString;
    return quoted ? quoted->Id() : PlainTextClass;
}

void ReportRegexError(const QString& text)
{
    QTextStream(stderr) << "regerror: " << text << '\n';
}

// Gives the text's size for a blank line, so an anchored expression may be tried at any column of
// such a line.
int FirstNonBlank(const QString& text)
{
    int at = 0;
    while (at < text.size() && IsIndentWhiteSpace(text[at]))
        ++at;
    return at;
}

} // namespace

CGenericLanguageTag::CGenericLanguageTag(
    const CGenericLanguageConfig& config, CTextLine* line, int column, qint16 textLength)
    : CSyntaxTag(line, column, GENERICTAG, textLength)
    , m_config(config)
{
    // The blank is a switch, not a word character. It is noted and then removed; left in,
    // IsKeywordChar would accept it and WordEnd would run through a whole phrase.
    m_multiWord = m_config.specialKeywordChars.contains(u' ');
    m_config.specialKeywordChars.remove(u' ');
    // The order of these calls is the precedence of the rules: the escape rule stands before
    // comments and quotes, so an escaped quote opens no string. The calls can add ten rules at
    // most, which fills MaxRules; AddRule does not check, so a new rule needs a larger table.
    if (!m_config.rules.empty())
        AddRule(&CGenericLanguageTag::RegexRules);
    if (!m_config.escapeChar.isNull())
        AddRule(&CGenericLanguageTag::EscapeRule);
    if (m_config.firstExpression)
        AddRule(&CGenericLanguageTag::FirstExpression);
    if (m_config.secondExpression)
        AddRule(&CGenericLanguageTag::SecondExpression);
    if (!m_config.lineComment.isEmpty())
        AddRule(&CGenericLanguageTag::LineCommentRule);
    if (!m_config.blockCommentOpen.isEmpty())
        AddRule(&CGenericLanguageTag::BlockCommentRule);
    if (m_config.keywords && !m_config.keywords->IsEmpty())
        AddRule(m_config.specialKeywordChars.isEmpty() && !m_multiWord
                ? &CGenericLanguageTag::PlainWordRule
                : &CGenericLanguageTag::ExtendedWordRule);
    // Strings that may span lines need a tag; the inline form ends at the line end at the latest
    // and needs only a colour run.
    if (m_config.colorSingleQuotes)
        AddRule(m_config.stringsSpanLines ? &CGenericLanguageTag::SingleQuoteTagRule
                                          : &CGenericLanguageTag::SingleQuoteInlineRule);
    if (m_config.colorDoubleQuotes)
        AddRule(m_config.stringsSpanLines ? &CGenericLanguageTag::DoubleQuoteTagRule
                                          : &CGenericLanguageTag::DoubleQuoteInlineRule);
    // Must stay last: it succeeds everywhere, so a rule added after it would not be reached, and
    // without it a scan could stand still.
    AddRule(&CGenericLanguageTag::AdvanceRule);
    // Runs after the blank has left specialKeywordChars, because the table asks IsKeywordChar.
    ComputeQuickAdvance();
}

void CGenericLanguageTag::ComputeQuickAdvance()
{
    if (!m_config.rules.empty() || m_config.firstExpression || m_config.secondExpression)
        return;
    const bool words = m_config.keywords && !m_config.keywords->IsEmpty();
    // Tests only whether a rule could begin with the character. With "//" as the line comment, "/"
    // stays false even where a single slash turns out to be no comment, while "+" becomes true if
    // nothing else claims it.
    for (char16_t c = 0; c < 128; ++c) {
        const QChar character(c);
        bool mayStart = false;
        mayStart = mayStart || (!m_config.escapeChar.isNull() && character == m_config.escapeChar);
        mayStart = mayStart || (!m_config.lineComment.isEmpty() && character == m_config.lineComment[0]);
        mayStart
            = mayStart || (!m_config.blockCommentOpen.isEmpty() && character == m_config.blockCommentOpen[0]);
        mayStart = mayStart || (words && IsKeywordChar(character));
        mayStart = mayStart || (m_config.colorSingleQuotes && c == u'\'');
        mayStart = mayStart || (m_config.colorDoubleQuotes && c == u'"');
        m_quickAdvance[c] = !mayStart;
    }
}

void CGenericLanguageTag::Scan(CScanContext& context, bool)
{
    // Blanks and control characters are skipped where a line starts. A scan
    // that resumes inside a line (after an edit) continues where the rules
    // had left it: skipping there would take their colour from the blanks a
    // rule or a comment coloured.
    if (context.m_pos == 0)
        context.SkipControlAndBlanks();
    while (!context.AtEnd()) {
        const char16_t c = context.Current().unicode();
        if (c < 128 && m_quickAdvance[c]) {
            ++context.m_pos;
            continue;
        }
        // A rule that returns false leaves the position to the next one. After a child tag has
        // scanned, the outer loop goes on from where the child left m_pos.
        for (int i = 0; i < m_ruleCount; ++i) {
            if ((this->*m_rules[i])(context))
                break;
        }
    }
}

bool CGenericLanguageTag::RegexRules(CScanContext& context)
{
    const QStringView rest = context.Rest();
    for (const auto& rule : m_config.rules) {
        // The expression sees only the text from the current position on, so a line-anchored rule
        // would take any column for a line start if it were tried past column 0.
        if ((rule->IsLineAnchored() && context.m_pos != 0) || rule->IsSuspended())
            continue;
        const CRegexProgram* program = rule->Program();
        if (!program) {
            ReportRegexError(u"NULL parameter"_s);
            continue;
        }
        const CColorMatch found = MatchColorExpression(*program, rest, context.m_regexBudget);
        // Suspending acts on the rule object, which is shared through the configuration, not on
        // this tag alone.
        if (found.timedOut)
            rule->Suspend();
        const CRegexMatchResult& match = found.result;
        if (!match)
            continue;
        // End(0) counts from the current position, so it serves directly as the length of the run.
        const int length = int(qMin(match.match->End(0), rest.size()));
        const CColorClass* colorClass = rule->ColorClass(ColorClassTable());
        // An empty match would colour nothing and leave the scan where it is.
        if (!colorClass || length <= 0)
            continue;
        context.SetColorRun(context.m_pos, length, colorClass->Id());
        context.m_pos += length;
        return true;
    }
    return false;
}

bool CGenericLanguageTag::EscapeRule(CScanContext& context)
{
    if (context.Current() != m_config.escapeChar)
        return false;
    // Takes the escape character and the one after it without writing a run. With the escape at
    // column 4 and a plain letter at 5 the scan goes on at 6; an escape that ends the line stops
    // at the line's length.
    context.m_pos = qMin(context.NextCharacter(context.m_pos + 1), context.Length());
    return true;
}

bool CGenericLanguageTag::FirstExpression(CScanContext& context)
{
    if (m_firstSuspended)
        return false;
    // A timeout sets the flag passed here, and the test above then turns this expression off for
    // the rest of the tag's life.
    return RunSyntaxColorScript(
        m_config.firstAnchored, m_config.firstExpression.get(), context, &m_firstSuspended);
}

bool CGenericLanguageTag::SecondExpression(CScanContext& context)
{
    if (m_secondSuspended)
        return false;
    return RunSyntaxColorScript(
        m_config.secondAnchored, m_config.secondExpression.get(), context, &m_secondSuspended);
}

bool CGenericLanguageTag::LineCommentRule(CScanContext& context)
{
    const QString& comment = m_config.lineComment;
    const bool found = comment.size() == 1 ? context.Current() == comment[0]
                                           : context.StartsWithAt(context.m_pos, comment);
    if (!found)
        return false;
    // The length is passed as a 16-bit number, hence the cap at 0x7FFF. The tag is inserted before
    // it scans and is not deleted here.
    auto* tag = new CEolCommentTag(
        context.m_pos, context.m_line, qint16(qMin<qsizetype>(comment.size(), 0x7FFF)), comment, false);
    InsertChild(tag, context);
    tag->Scan(context, true);
    return true;
}

bool CGenericLanguageTag::BlockCommentRule(CScanContext& context)
{
    if (!context.StartsWithAt(context.m_pos, m_config.blockCommentOpen))
        return false;
    auto* tag = new CBlockCommentTag(context.m_pos, context.m_line,
        qint16(qMin<qsizetype>(m_config.blockCommentOpen.size(), 0x7FFF)), m_config.blockCommentOpen,
        m_config.blockCommentClose, QString(), m_config.nestedComments);
    InsertChild(tag, context);
    tag->Scan(context, true);
    return true;
}

bool CGenericLanguageTag::IsKeywordChar(QChar c) const noexcept
{
    return IsScanWordChar(c) || m_config.specialKeywordChars.contains(c);
}

int CGenericLanguageTag::WordEnd(const CScanContext& context, int from) const noexcept
{
    int end = from;
    while (end < context.Length() && IsKeywordChar(context.m_text[end]))
        ++end;
    return end;
}

// Needs a keyword map; the word rules that call it are added only when there is one with words in
// it. A word that is not found gets no run.
void CGenericLanguageTag::ColorIfKeyword(CScanContext& context, int start, int end)
{
    if (const CColorClass* colorClass
        = m_config.keywords->Find(QStringView(context.m_text).sliced(start, end - start)))
        context.SetColorRun(start, end - start, colorClass->Id());
}

// Takes the whole word whether or not it is a keyword, so a keyword inside a longer word, such as
// "for" in "information", is not coloured when the scan passes over it.
bool CGenericLanguageTag::PlainWordRule(CScanContext& context)
{
    const int start = context.m_pos;
    context.SkipWordChars();
    if (context.m_pos == start)
        return false;
    ColorIfKeyword(context, start, context.m_pos);
    return true;
}

bool CGenericLanguageTag::ExtendedWordRule(CScanContext& context)
{
    const int start = context.m_pos;
    const int end = WordEnd(context, start);
    if (end == start)
        return false;
    context.m_pos = end;
    // Two words are looked up before one. For "end if x" the first word ends at 3 and the second
    // at 6, so "end if" is tried; if the map lacks it, only "end" is looked up and the scan goes
    // on at 3, where "if" gets its own turn. Two blanks between the words rule out the pair.
    if (m_multiWord && context.At(end) == u' ') {
        const int secondEnd = WordEnd(context, end + 1);
        if (secondEnd > end + 1) {
            const QStringView both = QStringView(context.m_text).sliced(start, secondEnd - start);
            if (const CColorClass* colorClass = m_config.keywords->Find(both)) {
                context.SetColorRun(start, secondEnd - start, colorClass->Id());
                context.m_pos = secondEnd;
                return true;
            }
        }
    }
    ColorIfKeyword(context, start, end);
    return true;
}

bool CGenericLanguageTag::QuoteTag(CScanContext& context, QChar quote)
{
    if (context.Current() != quote || context.AtEnd())
        return false;
    // The backslash is fixed here and does not follow the configured escape character.
    auto* tag = new CStringTag(context.m_line, context.m_pos, 1, quote, true, nullptr, u'\\');
    InsertChild(tag, context);
    tag->Scan(context, true);
    return true;
}

bool CGenericLanguageTag::QuoteInline(CScanContext& context, QChar quote)
{
    if (context.Current() != quote || context.AtEnd())
        return false;
    const int start = context.m_pos;
    int at = start + 1;
    // A backslash takes a following quote or backslash with it. In 'a\'b' the quote at 3 is passed
    // over, the loop stops at 5 and the scan goes on at 6. Without a closing quote the run reaches
    // the line end.
    while (at < context.Length() && context.m_text[at] != quote) {
        if (context.m_text[at] == u'\\' && at + 1 < context.Length()
            && (context.m_text[at + 1] == quote || context.m_text[at + 1] == u'\\'))
            ++at;
        ++at;
    }
    context.m_pos = qMin(at + 1, context.Length());
    context.SetColorRun(start, context.m_pos - start, QuotedStringClass());
    return true;
}

bool CGenericLanguageTag::SingleQuoteTagRule(CScanContext& context)
{
    return QuoteTag(context, u'\'');
}

bool CGenericLanguageTag::DoubleQuoteTagRule(CScanContext& context)
{
    return QuoteTag(context, u'"');
}

bool CGenericLanguageTag::SingleQuoteInlineRule(CScanContext& context)
{
    return QuoteInline(context, u'\'');
}

bool CGenericLanguageTag::DoubleQuoteInlineRule(CScanContext& context)
{
    return QuoteInline(context, u'"');
}

bool CGenericLanguageTag::AdvanceRule(CScanContext& context)
{
    context.m_pos = context.NextCharacter(context.m_pos);
    return true;
}

bool CGenericLanguageTag::ApplyAnswer(
    CScanContext& context, const CSyntaxColorAnswer& answer, int start, int matchEnd)
{
    switch (answer.kind) {
    case CSyntaxColorAnswer::Kind::MetaTag: {
        // The tag begins at the matched word, so the scan must stand there too before the tag
        // takes over.
        context.m_pos = start;
        auto* tag = new CCustomScriptTag(start, answer.metaTag, context.m_line);
        InsertChild(tag, context);
        tag->Scan(context, true);
        // The matched word is taken even when the region's handler coloured
        // nothing, so the scan always moves on.
        if (context.m_pos <= start)
            context.m_pos = matchEnd;
        return true;
    }
    case CSyntaxColorAnswer::Kind::Association:
    case CSyntaxColorAnswer::Kind::Array: {
        const int before = context.m_pos;
        context.m_pos = start;
        if (ApplyColorPairs(context, answer))
            return true;
        // Puts the position back, so that the caller's keyword lookup and the rules after it start
        // from where they were.
        context.m_pos = before;
        return false;
    }
    case CSyntaxColorAnswer::Kind::None:
        break;
    }
    return false;
}

// Matches from the current position or, when anchored, from column 0. The hook's answer wins; the
// keyword map is asked only when the hook is absent or its answer did not apply.
bool CGenericLanguageTag::RunSyntaxColorScript(
    bool anchored, const CRegexProgram* expression, CScanContext& context, bool* suspended)
{
    if (!expression)
        return false;
    int start = context.m_pos;
    if (anchored) {
        // One anchored attempt is allowed while the context's flag is clear, and only up to the
        // first non-blank. In "  if x" that means columns 0 to 2. Both keyword expressions share
        // the flag, so the first anchored one to get here uses up the attempt.
        if (context.m_lineStartTried || context.m_pos > FirstNonBlank(context.m_text))
            return false;
        context.m_lineStartTried = 1;
        start = 0;
    }
    const CColorMatch found
        = MatchColorExpression(*expression, QStringView(context.m_text).sliced(start), context.m_regexBudget);
    if (found.timedOut && suspended)
        *suspended = true;
    const CRegexMatchResult& match = found.result;
    if (!match)
        return false;
    if (anchored) {
        // The line is coloured again from its start.
        context.SetColorRun(0, 0, PlainTextClass);
        // The position stays 0 even if nothing below applies, and the remaining rules then start
        // at the line start. The flag set above keeps that second pass from trying the expression
        // again.
        context.m_pos = 0;
    }
    const int length = int(match.match->End(0));
    if (length <= 0)
        return false;
    // The match was made on the text from start on, so its end is relative: start 4 and a length
    // of 3 give 7.
    const int end = start + length;
    const QStringView word = QStringView(context.m_text).sliced(start, length);
    if (m_config.hook) {
        const CSyntaxColorAnswer answer = m_config.hook->OnSyntaxColor(
            context.m_editor, word, context.m_line->LineNumber(), start, context.m_text);
        if (ApplyAnswer(context, answer, start, end))
            return true;
    }
    if (m_config.keywords) {
        if (const CColorClass* colorClass = m_config.keywords->Find(word)) {
            context.SetColorRun(start, length, colorClass->Id());
            context.m_pos = end;
            return true;
        }
    }
    return false;
}

// Only a line whose first non-blank character is a configured delimiter is indented anew; the
// typed character is not looked at.
bool CGenericLanguageTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    if (firstNonBlank < 0 || firstNonBlank >= lineText.size())
        return false;
    const QChar first = lineText[firstNonBlank];
    return m_config.startDelimiters.contains(first) || m_config.endDelimiters.contains(first);
}

int CGenericLanguageTag::GetIndent(CScanSite* editor, const CTextPos* pos, CTextLine* line, bool, QChar)
{
    if (!line)
        return -1;
    if (CTextLine* previous = line->PrevInDocument()) {
        const CSyntaxTag* in = editor ? previous->GetScanState(0, *editor) : nullptr;
        if (in && in != this && in->m_line && in->GetLineNumber() < previous->LineNumber()) {
            const int width = editor->TabSettings().indentWidth;
            return IndentColumns(in->m_line->Text(), nullptr, width, false);
        }
    }
    if (!editor)
        return -1;
    return editor->GetDelimiterIndent(line->LineNumber(), pos ? pos->m_char : 0, line);
}
