#include "languages/html/HtmlMarkupTags.h"

#include "languages/ColorClass.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/html/HtmlRegionTags.h"
#include "languages/html/TemplateDirectives.h"
#include "text/LineTags.h"
#include "text/LineWords.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QVarLengthArray>
#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;
using platform::RuntimeClass;
using namespace markup;

const RuntimeClass CHtmlTag::classCHtmlTag { "CHtmlTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CHtmlEndTag::classCHtmlEndTag { "CHtmlEndTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };
const RuntimeClass CRegionEndTag::classCRegionEndTag { "CRegionEndTag", RuntimeClass::NotSerializable,
    &CHtmlEndTag::classCHtmlEndTag, nullptr };
const RuntimeClass CHtmlAttributeString::classCHtmlAttributeString { "CHtmlAttributeString",
    RuntimeClass::NotSerializable, &CStringTag::classCStringTag, nullptr };

namespace {

int IndentLevelOf(const CTextLine* line, CScanSite* editor)
{
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return line ? IndentColumns(line->Text(), nullptr, width, false) : 0;
}

// The prefix of a tag name: "<" and the characters after it that are
// neither letters, digits nor blanks ("<#", "<@", "</").
QStringView NamePrefix(QStringView name)
{
    int end = 1;
    while (end < name.size() && !name[end].isLetterOrNumber() && !IsBlankOrControl(name[end]))
        ++end;
    return name.first(qMin<qsizetype>(end, name.size()));
}

// A name as the keyword data holds it: upper case unless the case is kept.
// Nearly every name is ASCII and folds into a buffer on the stack; any other
// takes the full case mapping of QString. The view may point into the object.
class CFoldedName {
public:
    CFoldedName(QStringView text, bool keepCase)
        : m_view(text)
    {
        if (keepCase)
            return;
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
            m_other = text.toString().toUpper();
            m_view = m_other;
            return;
        }
        m_units.resize(text.size());
        std::transform(text.begin(), text.end(), m_units.begin(), [](QChar c) {
            const char16_t u = c.unicode();
            return u >= u'a' && u <= u'z' ? QChar(u - 0x20) : c;
        });
        m_view = QStringView(m_units.data(), m_units.size());
    }
    CFoldedName(const CFoldedName&) = delete;
    CFoldedName& operator=(const CFoldedName&) = delete;

    QStringView View() const noexcept { return m_view; }

private:
    QVarLengthArray<QChar, 32> m_units;
    QString m_other;
    QStringView m_view;
};

// The class of a name as the keyword data holds it: an ASCII name folds as
// it is hashed, any other as CFoldedName folds it.
CColorClass* FindHeldName(const CKeywordMap* map, QStringView name, bool keepCase)
{
    if (keepCase || std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return FindName(map, name, keepCase);
    const CFoldedName folded(name, false);
    return map ? map->Find(folded.View()) : nullptr;
}

// What ends an attribute's value that is not quoted.
constexpr QStringView ValueDelimiters = u" \t/>";

bool IsQuote(QChar c) noexcept
{
    return c == u'"' || c == u'\'';
}

// Past the units from `from` on that a tag's scan steps over one at a time
// (attribute names, unquoted values): it stops at blanks and controls, at
// units outside ASCII and at every unit that may begin something in a tag.
// Directive characters may be any unit: a tag that has some walks as before.
int PastPlainTagUnits(const CScanContext& context, int from, bool hasDirectives) noexcept
{
    if (hasDirectives)
        return from;
    const QString& text = context.m_text;
    for (; from < context.Length(); ++from) {
        const char16_t u = text[from].unicode();
        if (u <= 0x20 || u >= 0x7F || u == u'/' || u == u'>' || u == u'"' || u == u'\'' || u == u'='
            || u == u'<')
            break;
    }
    return from;
}

// Whether the "<" at the scan position starts a "<%" or "<?" block the map enables.
bool OpensServerBlock(const CScanContext& context, const CKeywordMap* nameMap)
{
    const QChar next = context.At(context.m_pos + 1);
    return (next == u'%' && MapHas(nameMap, u"<%")) || (next == u'?' && MapHas(nameMap, u"<?"));
}

} // namespace

// ---- nesting depth ----

namespace {

// Whether a tag's depth may be kept: tags whose making and deleting move the
// markup epoch, so that no kept depth outlives its tag.
bool KeepsDepth(const CSyntaxTag* tag)
{
    return dynamic_cast<const CHtmlTag*>(tag) || dynamic_cast<const CHtmlEndTag*>(tag)
        || IsTemplateDirective(tag);
}

// The depths kept in the current markup epoch, by tag. Only tags that were
// asked for (and the walks behind them) are in it, not every tag of a page.
std::unordered_map<const CSyntaxTag*, int>& KeptDepths()
{
    static thread_local quint64 epoch = 0;
    static thread_local std::unordered_map<const CSyntaxTag*, int> depths;
    if (epoch != MarkupEpoch()) {
        depths.clear();
        epoch = MarkupEpoch();
    }
    return depths;
}

} // namespace

int GetNestingDepth(CSyntaxTag* tag)
{
    if (!tag)
        return 0;
    std::unordered_map<const CSyntaxTag*, int>& kept = KeptDepths();
    const bool keeps = KeepsDepth(tag);
    if (keeps) {
        if (const auto found = kept.find(tag); found != kept.end())
            return found->second;
    }
    int depth = 0;
    for (CSyntaxTag* before = tag->m_prev; before; before = before->m_prev) {
        if (before->m_type != HTMLTAG && before->m_type != HTMLENDTAG)
            continue;
        depth += before->GetNestingStep();
        if (const auto found = kept.find(before); found != kept.end()) {
            depth += found->second;
            break;
        }
    }
    if (keeps)
        kept.emplace(tag, depth);
    return depth;
}

// ---- CHtmlTag ----

CHtmlTag::CHtmlTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap,
    int serverLanguage, quint32 tagFlags, const QString& directiveChars)
    : CSyntaxTag(line, column, HTMLTAG, textLength)
    , m_nameMap(nameMap)
    , m_directiveChars(directiveChars)
    , m_serverLanguage(serverLanguage)
    , m_tagFlags(tagFlags)
{
    Q_ASSERT(m_serverLanguage == serverLanguage && m_tagFlags == tagFlags);
    m_isMultiLine = true;
    MarkupChanged();
}

CHtmlTag::~CHtmlTag()
{
    MarkupChanged();
}

void CHtmlTag::SetNesting(bool excludedName, bool selfClosing)
{
    const int step = GetNestingStep();
    m_excludedName = excludedName;
    m_selfClosing = selfClosing;
    if (GetNestingStep() != step)
        MarkupChanged();
}

void CHtmlTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (atOwnStart) {
        ScanName(context);
    } else {
        UncolorNameBefore(context);
        ForwardValueStartingLine(context);
    }
    ScanAttributes(context);
}

void CHtmlTag::UncolorNameBefore(CScanContext& context) const
{
    // A rescan may resume between a name and where its "=" stood before the
    // edit; an "=" that the scan meets colours the name again. The tag's own
    // name (after its "<") and the text of tags inside it are left alone.
    const int pos = context.m_pos;
    if (pos == 0 || !m_nameMap)
        return;
    const QChar escape = context.m_editor ? context.m_editor->EscapeChar() : QChar();
    const CWordSpan name = WordBeforeIn(context.m_text, pos, escape, u" \t<");
    if (name.length == 0 || (name.start > 0 && context.m_text[name.start - 1] == u'<'))
        return;
    if (context.m_line->HasTags()) {
        for (const CSyntaxTag* tag : context.m_line->Tags()) {
            if (tag->m_column >= name.start && tag->m_column <= pos)
                return;
        }
    }
    const CFoldedName folded(
        QStringView(context.m_text).sliced(name.start, name.length), m_tagFlags & KeepCase);
    const CColorClass* colorClass = m_nameMap->Find(folded.View());
    if (colorClass && context.RunAt(name.start, false).run.m_class == colorClass->Id())
        context.SetColorRun(name.start, 0, PlainTextClass);
}

void CHtmlTag::ScanName(CScanContext& context)
{
    const int start = context.m_pos;
    int end = start + 1;
    while (end < context.Length()) {
        const QChar c = context.m_text[end];
        if (c == u' ' || c == u'>' || c == u'/' || IsBlankOrControl(c))
            break;
        ++end;
    }
    end = qMin(end, context.Length());
    const QStringView rest = context.Rest();
    SetNesting(LanguageSiteOf(context.m_editor).IsExcludedOpenTag(rest), m_selfClosing);
    const QStringView name = QStringView(context.m_text).sliced(start, end - start);
    const bool keepCase = m_tagFlags & KeepCase;
    CColorClass* colorClass = FindName(m_nameMap, name, keepCase);
    if (!colorClass && (m_tagFlags & ByPrefix))
        colorClass = FindName(m_nameMap, NamePrefix(name), keepCase);
    if (!colorClass && (m_tagFlags & XmlRules))
        colorClass = XmlTagClass();
    m_nameClassId = colorClass ? colorClass->Id() : 0;
    context.SetColorRun(start, end - start, colorClass ? colorClass->Id() : ErrorClass());
    context.m_pos = end;
}

ColorClassId CHtmlTag::CloserClass() const
{
    if (m_nameClassId)
        return m_nameClassId;
    if (m_tagFlags & XmlRules)
        return ClassIdOf(XmlTagClass());
    return PlainTextClass;
}

bool CHtmlTag::OpenServerBlockAt(
    CSyntaxTag* parent, CScanContext& context, const CKeywordMap* nameMap, int serverLanguage)
{
    if (context.At(context.m_pos) != u'<')
        return false;
    const QChar next = context.At(context.m_pos + 1);
    CSyntaxTag* block = nullptr;
    if (next == u'%' && MapHas(nameMap, u"<%")) {
        // The page language of the tag, the editor's language at the place.
        block = MakeServerBlock(context, { serverLanguage, ServerLanguagesAt(context).editor }, nameMap);
    } else if (next == u'?' && MapHas(nameMap, u"<?")) {
        block = new CPhpScriptTag(context.m_line, context.m_pos, nameMap);
    }
    if (!block)
        return false;
    InsertAndScan(parent, block, context);
    return true;
}

void CHtmlTag::ScanAttributes(CScanContext& context)
{
    while (!context.AtEnd()) {
        const QChar c = context.Current();
        const int pos = context.m_pos;
        // The tag closes after its ">": a rescan that starts at the ">"
        // resumes inside the tag, which colours it.
        if (c == u'/' && context.At(pos + 1) == u'>') {
            SetNesting(m_excludedName, true);
            OnNoRegionOpened();
            context.SetColorRun(pos, 2, CloserClass());
            context.m_pos = pos + 2;
            CSyntaxTag* close = CSyntaxTag::CreateCloseTag(context, false);
            close->m_isMultiLine = true;
            return;
        }
        if (c == u'>') {
            SetNesting(m_excludedName, false);
            context.SetColorRun(pos, 1, CloserClass());
            context.m_pos = pos + 1;
            if (CSyntaxTag* close = CreateCloseTag(context, false))
                close->m_isMultiLine = true;
            return;
        }
        if (IsQuote(c)) {
            InsertAndScan(this,
                new CHtmlAttributeString(context.m_line, pos, c, this, m_nameMap, m_serverLanguage), context);
        } else if (c == u'=') {
            ScanEquals(context);
        } else if (c == u'<') {
            if (!OpenServerBlockAt(this, context, m_nameMap, m_serverLanguage))
                ++context.m_pos;
        } else if (!m_directiveChars.isEmpty() && m_directiveChars.Text().contains(c)) {
            ScanTemplateDirective(this, context);
        } else {
            context.m_pos
                = PastPlainTagUnits(context, context.NextCharacter(pos), !m_directiveChars.isEmpty());
        }
        context.SkipControlAndBlanks();
    }
    // The line ends inside the tag: a "/>" the line held before is gone, and
    // a close on a later line settles the step when its line is scanned.
    SetNesting(m_excludedName, false);
    OnNoRegionOpened();
}

void CHtmlTag::ScanEquals(CScanContext& context)
{
    const int pos = context.m_pos;
    const QChar escape = context.m_editor ? context.m_editor->EscapeChar() : QChar();
    const CWordSpan before = pos > 0 ? WordBeforeIn(context.m_text, pos, escape, u" \t<") : CWordSpan();
    const QStringView written = QStringView(context.m_text).sliced(before.start, before.length);
    const bool keepCase = m_tagFlags & KeepCase;
    if (before.length > 0) {
        // A tag's own name keeps its colour, in one run from its "<": a
        // rescan inside the name then starts at the "<", which the page reads
        // again (an edit may make it another kind of tag).
        const bool tagName = before.start > 0 && context.m_text[before.start - 1] == u'<';
        if (CColorClass* colorClass = tagName ? nullptr : FindHeldName(m_nameMap, written, keepCase))
            context.SetColorRun(before.start, before.length, colorClass->Id());
        // Nearly every attribute is one no tag takes: its value is not read.
        if (!MayTakeAttribute(written)) {
            context.m_pos = pos + 1;
            return;
        }
    }
    QString nameOnEarlierLine;
    if (before.length == 0 && pos == 0)
        CSyntaxTag::GetWordBefore(pos, context.m_editor, context.m_line, u" \t<", nameOnEarlierLine, nullptr);
    const CFoldedName folded(before.length > 0 ? written : QStringView(nameOnEarlierLine), keepCase);
    const QStringView name = folded.View();
    // A value on a later line is handed on by the scan of its line
    // (ForwardValueStartingLine), which holds what it gives.
    if (const std::optional<QStringView> value
        = WordAfterIn(context.m_text, pos + 1, escape, ValueDelimiters))
        OnAttributeAt(context, pos, name, *value);
    context.m_pos = pos + 1;
}

void CHtmlTag::ForwardValueStartingLine(CScanContext& context)
{
    if (context.m_line == m_line || !m_nameMap)
        return;
    const CEqualsAbove equals = EqualsEndingLineAbove(context, context.m_pos);
    // Only an "=" this tag's attribute loop met: none inside a value or a
    // block, none before the tag.
    if (!equals.line || FindEnclosingOpenTag(this, equals.column + 1, equals.line) != this)
        return;
    const QString text = equals.line->Text();
    const QChar escape = context.m_editor ? context.m_editor->EscapeChar() : QChar();
    const CWordSpan before = WordBeforeIn(text, equals.column, escape, u" \t<");
    const QStringView written = QStringView(text).sliced(before.start, before.length);
    if (before.length > 0 && !MayTakeAttribute(written))
        return;
    QString nameOnEarlierLine;
    if (before.length == 0 && equals.column == 0)
        CSyntaxTag::GetWordBefore(0, context.m_editor, equals.line, u" \t<", nameOnEarlierLine, nullptr);
    const CFoldedName folded(
        before.length > 0 ? written : QStringView(nameOnEarlierLine), m_tagFlags & KeepCase);
    const std::optional<QStringView> value
        = WordAfterIn(context.m_text, equals.valueColumn, escape, ValueDelimiters);
    OnAttributeAt(context, equals.valueColumn, folded.View(), value.value_or(QStringView()));
}

int CHtmlTag::GetIndent(CScanSite*, const CTextPos*, CTextLine* line, bool, QChar)
{
    const int depth = GetNestingDepth(this);
    if (!line || line == m_line)
        return depth;
    const QString text = line->Text();
    const QStringView first = QStringView(text).sliced(FirstNonBlank(text));
    if (first.startsWith(u"</") || first.startsWith(u"?>") || first.startsWith(u"%>"))
        return depth;
    return depth + 1;
}

int CHtmlTag::RegionKey() const
{
    return m_nameClassId | (m_serverLanguage << 16);
}

bool CHtmlTag::OnAttributeAt(CScanContext& context, int at, QStringView name, QStringView value)
{
    return ForwardAttribute(this, context, at, name, value);
}

bool CHtmlTag::OnAttribute(CScanSite* editor, QStringView name, QStringView value)
{
    CSyntaxTag* parent = GetParent(true);
    return parent != this && parent->OnAttribute(editor, name, value);
}

// ---- CHtmlEndTag ----

CHtmlEndTag::CHtmlEndTag(CTextLine* line, int column, const CKeywordMap* nameMap, quint32 tagFlags)
    : CSyntaxTag(line, column, HTMLENDTAG, -1)
    , m_nameMap(nameMap)
    , m_tagFlags(tagFlags)
{
    Q_ASSERT(m_tagFlags == tagFlags);
    m_isMultiLine = true;
    MarkupChanged();
}

CHtmlEndTag::~CHtmlEndTag()
{
    MarkupChanged();
}

void CHtmlEndTag::SetNestingStep(int step)
{
    if (m_nestingStep != step) {
        m_nestingStep = step;
        MarkupChanged();
    }
}

ColorClassId CHtmlEndTag::NameClass(QStringView name, QStringView written) const
{
    const bool keepCase = m_tagFlags & KeepCase;
    if (CColorClass* colorClass = FindName(m_nameMap, name, keepCase))
        return colorClass->Id();
    if (m_tagFlags & ByPrefix) {
        if (CColorClass* colorClass = FindName(m_nameMap, NamePrefix(written), keepCase))
            return colorClass->Id();
    }
    if (m_tagFlags & XmlRules)
        return ClassIdOf(XmlTagClass());
    return ErrorClass();
}

void CHtmlEndTag::Scan(CScanContext& context, bool atOwnStart)
{
    const int start = context.m_pos;
    if (atOwnStart)
        context.m_pos = qMin(context.m_pos + 2, context.Length());
    // The ">" is a few units on: a plain walk beats the general search's set-up.
    const QChar* units = context.m_text.constData();
    const QChar* found = std::find(units + context.m_pos, units + context.Length(), u'>');
    const qsizetype close = found == units + context.Length() ? -1 : found - units;
    const int end = close < 0 ? context.Length() : int(close);
    if (atOwnStart) {
        const int nameEnd = close < 0 ? end : end + 1;
        const QStringView name = QStringView(context.m_text).sliced(start, nameEnd - start);
        // The name as the keyword data holds it: blanks before the ">" and a
        // line break between the name and its ">" (as generated pages lay
        // out "</TITLE" and ">") do not change which tag it is.
        const QStringView trimmed = QStringView(context.m_text).sliced(start, end - start).trimmed();
        QVarLengthArray<QChar, 64> closedUnits(trimmed.begin(), trimmed.end());
        closedUnits.append(u'>');
        const QStringView closed(closedUnits.data(), closedUnits.size());
        const bool excluded
            = !(m_tagFlags & XmlRules) && LanguageSiteOf(context.m_editor).IsExcludedCloseTag(closed);
        SetNestingStep(excluded ? 0 : -1);
        m_nameClassId = NameClass(closed, name);
        context.SetColorRun(start, nameEnd - start, m_nameClassId);
    }
    context.m_pos = end;
    if (close >= 0) {
        if (!atOwnStart)
            context.SetColorRun(end, 1, m_nameClassId);
        context.m_pos = end + 1;
        CreateCloseTag(context, false);
    }
}

int CHtmlEndTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    return IndentLevelOf(m_line, editor) + (line != m_line ? 1 : 0);
}

// ---- CRegionEndTag ----

CRegionEndTag::CRegionEndTag(
    quint32 tagFlags, const CKeywordMap* nameMap, CSharedText endText, CTextLine* line, int column)
    : CHtmlEndTag(line, column, nameMap, tagFlags)
    , m_endText(std::move(endText))
{
    m_isMultiLine = false;
}

QStringView CRegionEndTag::StepOverEndText(CScanContext& context, int& start)
{
    start = context.m_pos;
    if (!m_endText.isEmpty() && context.StartsWithAt(context.m_pos, m_endText, Qt::CaseInsensitive))
        context.m_pos += int(m_endText.size());
    CreateCloseTag(context, false);
    const QStringView name = QStringView(context.m_text).sliced(start, context.m_pos - start);
    SetNestingStep(LanguageSiteOf(context.m_editor).IsExcludedCloseTag(name) ? 0 : -1);
    return name;
}

void CRegionEndTag::Scan(CScanContext& context, bool atOwnStart)
{
    if (!atOwnStart)
        return;
    int start = 0;
    const CFoldedName name(StepOverEndText(context, start), m_tagFlags & KeepCase);
    ColorClassId colorClass = ErrorClass();
    if (CColorClass* found = m_nameMap ? m_nameMap->Find(name.View()) : nullptr)
        colorClass = found->Id();
    else if (m_tagFlags & XmlRules)
        colorClass = ClassIdOf(XmlTagClass());
    context.SetColorRun(start, context.m_pos - start, colorClass);
}

void CRegionEndTag::ScanWithClass(CScanContext& context, bool atOwnStart, ColorClassId colorClass)
{
    if (!atOwnStart)
        return;
    int start = 0;
    StepOverEndText(context, start);
    context.SetColorRun(start, context.m_pos - start, colorClass);
}

// ---- CHtmlAttributeString ----

CHtmlAttributeString::CHtmlAttributeString(CTextLine* line, int column, QChar delimiter, CSyntaxTag* owner,
    const CKeywordMap* nameMap, int serverLanguage)
    : CStringTag(line, column, 1, delimiter, true, owner, QChar())
    , m_nameMap(nameMap)
    , m_serverLanguage(serverLanguage)
{
}

int CHtmlAttributeString::PieceStart(const CScanContext& context, int start) const
{
    // Colouring from the value's start makes its text up to a server block
    // inside it one run. A rescan may resume where a block stood before the
    // edit: the text there continues the run before it when that run is
    // this value's own text, which is quoted text inside the value (a block
    // ends in its own colour).
    const bool ownLine = context.m_line == m_line;
    if (start == 0 || (ownLine && start <= m_column))
        return start;
    const CRunAt before = context.RunAt(start, true);
    const bool ownText = before.start + before.run.m_length == start
        && before.run.m_class == QuotedStringClass() && (!ownLine || before.start >= m_column);
    return ownText ? before.start : start;
}

void CHtmlAttributeString::ScanString(CScanContext& context, int start)
{
    int& pos = context.m_pos;
    int lastStart = PieceStart(context, start);
    while (pos < context.Length() && context.m_text[pos] != m_delimiter) {
        if (context.m_text[pos] == u'<' && OpensServerBlock(context, m_nameMap)) {
            context.SetColorRun(lastStart, pos - lastStart, QuotedStringClass());
            CHtmlTag::OpenServerBlockAt(this, context, m_nameMap, m_serverLanguage);
            lastStart = pos;
            continue;
        }
        ++pos;
    }
    if (pos < context.Length()) {
        CreateEndMarker(context);
        ++pos;
    }
    context.SetColorRun(lastStart, pos - lastStart, QuotedStringClass());
}
