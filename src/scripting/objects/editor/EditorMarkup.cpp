// The editor object's markup structure members: the HTML tag at a position,
// the text range of an XML node, and the HTML outline.

#include "base/IdeMessages.h"
#include "base/ScriptArguments.h"
#include "documents/SourceDoc.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "editor/TextSearch.h"
#include "editor/ViewColoring.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/editor/Lines.h"
#include "scripting/objects/markup/XmlDom.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/Token.h"
#include "text/DocumentColoring.h"
#include "text/MarkupTagText.h"
#include "text/SearchMatcher.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Walks the text of one tag (lines joined by CR LF) and keeps the document
// position of the character it stands on.
class CTagCursor {
public:
    CTagCursor(const QString& text, CTextPos start)
        : m_text(text)
        , m_position(start)
    {
    }

    bool AtEnd() const { return m_index >= m_text.size(); }
    QChar Current() const { return AtEnd() ? QChar() : m_text.at(m_index); }
    CTextPos Position() const { return m_position; }
    // A CR LF pair is one step to the start of the next line.
    void Advance()
    {
        if (AtEnd())
            return;
        if (m_text.at(m_index) == u'\r' && m_index + 1 < m_text.size() && m_text.at(m_index + 1) == u'\n') {
            m_index += 2;
            m_position = { m_position.m_line + 1, 0 };
            return;
        }
        ++m_index;
        ++m_position.m_char;
    }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Current()))
            Advance();
    }
    // The characters up to (not including) the first one `stop` accepts.
    template <class Stop> QString TakeUntil(Stop stop)
    {
        QString taken;
        while (!AtEnd() && !stop(Current())) {
            taken.append(Current());
            Advance();
        }
        return taken;
    }
    // A quoted value after its opening quote: up to the closing quote, with
    // backslash escapes of the quote and of the backslash kept as written.
    QString TakeQuoted(QChar quote)
    {
        QString taken;
        while (!AtEnd() && Current() != quote) {
            if (Current() == u'\\' && m_index + 1 < m_text.size()
                && (m_text.at(m_index + 1) == quote || m_text.at(m_index + 1) == u'\\')) {
                taken.append(Current());
                Advance();
            }
            taken.append(Current());
            Advance();
        }
        Advance(); // the closing quote
        return taken;
    }

    static bool IsBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

private:
    const QString& m_text;
    qsizetype m_index = 0;
    CTextPos m_position;
};

void AddTagPair(CXList& list, const QString& key, CTextPos keyAt, const QString& value, CTextPos valueAt)
{
    DispatchRef<CXAssociation> pair(new CXAssociation());
    pair->SetKeyAndValueObjects(DispatchPtr(new CXToken(key, keyAt.m_line, keyAt.m_char)),
        DispatchPtr(new CXToken(value, valueAt.m_line, valueAt.m_char)));
    list.AddTail(Variant(DispatchPtr(pair)));
}

// The tag that starts at `at` as a List named after the tag: one pair for
// the name (with an empty value), then one per attribute, each side a token
// with its text and position.
DispatchRef<CXList> ParseTag(const QString& text, CTextPos at)
{
    DispatchRef<CXList> list(new CXList());
    CTagCursor cursor(text, at);
    cursor.Advance(); // the "<"
    const QString name = cursor.TakeUntil([](QChar c) { return c == u'>' || CTagCursor::IsBlank(c); });
    list->SetName(name);
    AddTagPair(*list, name, at, QString(), at);
    cursor.Advance(); // whatever ended the name
    for (;;) {
        cursor.SkipBlanks();
        if (cursor.AtEnd() || cursor.Current() == u'>')
            break;
        const CTextPos nameAt = cursor.Position();
        const QString attribute
            = cursor.TakeUntil([](QChar c) { return c == u'>' || c == u'=' || CTagCursor::IsBlank(c); });
        cursor.SkipBlanks();
        if (cursor.Current() != u'=') {
            AddTagPair(*list, attribute, nameAt, QString(), nameAt);
            continue;
        }
        cursor.Advance();
        cursor.SkipBlanks();
        const QChar quote = cursor.Current();
        if (quote == u'"' || quote == u'\'') {
            cursor.Advance();
            const CTextPos valueAt = cursor.Position();
            AddTagPair(*list, attribute, nameAt, cursor.TakeQuoted(quote), valueAt);
        } else {
            const CTextPos valueAt = cursor.Position();
            const QString value
                = cursor.TakeUntil([](QChar c) { return c == u'>' || CTagCursor::IsBlank(c); });
            AddTagPair(*list, attribute, nameAt, value, valueAt);
        }
    }
    return list;
}

// ---- element ranges ----

bool IsElementStructureTag(const CSyntaxTag& tag)
{
    return tag.m_isOpen && (tag.m_type & (HTMLTAG | HTMLENDTAG | MULTILINECOMMENTTAG))
        && tag.GetTextPtr().startsWith(u'<');
}

// The start tag (or comment) whose sibling positions from the top of the
// document down are `path`: each depth counts its start tags, end tags and
// comments; an end tag closes the depth it is counted in.
CSyntaxTag* FindElementTag(CSyntaxTag* root, const std::vector<int>& path)
{
    std::vector<int> counters(1, 0);
    std::size_t depth = 0;
    for (CSyntaxTag* tag = root ? root->m_next.Get() : nullptr; tag; tag = tag->m_next) {
        if (!IsElementStructureTag(*tag))
            continue;
        ++counters[depth];
        const int step = tag->GetNestingStep();
        if (step < 0) {
            counters[depth] = 0;
            if (depth > 0)
                --depth;
            continue;
        }
        if (depth + 1 == path.size() && std::equal(path.begin(), path.end(), counters.begin()))
            return tag;
        if (step > 0) {
            ++depth;
            if (counters.size() <= depth)
                counters.resize(depth + 256, 0);
            counters[depth] = 0;
        }
    }
    return nullptr;
}

// The end tag that closes the start tag's element: the first one of its name
// that no later start tag of that name has claimed.
CSyntaxTag* FindEndTag(CSyntaxTag& start)
{
    const QString name = MarkupTagText(start);
    if (name.isEmpty())
        return nullptr;
    const Qt::CaseSensitivity matchCase = start.IsXml() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int open = 0;
    for (CSyntaxTag* tag = start.m_next; tag; tag = tag->m_next) {
        if (!tag->m_isOpen || !(tag->m_type & (HTMLTAG | HTMLENDTAG)))
            continue;
        const QString text = MarkupTagText(*tag);
        const bool isEnd = tag->m_type & HTMLENDTAG;
        if (QStringView(text).sliced(isEnd ? 1 : 0).compare(name, matchCase) != 0)
            continue;
        if (!isEnd && tag->GetNestingStep() > 0)
            ++open;
        else if (isEnd && open-- == 0)
            return tag;
    }
    return nullptr;
}

// Mode 0: the start tag's own text; 1: the element's content; 2: the whole
// element. A closed tag ("/>") and a comment answer their own text for each.
Variant ElementRange(CSyntaxTag& start, int mode)
{
    // A tag's close stands just past its ">" (or "/>", "-->").
    const CSyntaxTag* close = start.FindPartner();
    if (!close || mode < 0 || mode > 2)
        return {};
    const CTextPos begin = start.Position();
    const CTextPos afterClose = close->Position();
    const bool isStartTag = start.m_type & HTMLTAG;
    const bool selfClosed = isStartTag && close->Line() && close->m_column >= 2
        && close->Line()->Text().mid(close->m_column - 2, 2) == u"/>";
    if (mode == 0 || selfClosed || (!isStartTag && mode == 2))
        return MakeRangeValue(begin, afterClose);
    if (!isStartTag)
        return {};
    CSyntaxTag* end = FindEndTag(start);
    if (!end)
        return {};
    if (mode == 1)
        return MakeRangeValue(afterClose, end->Position());
    const CSyntaxTag* endClose = end->FindPartner();
    return endClose ? MakeRangeValue(begin, endClose->Position()) : Variant();
}

} // namespace

Variant CXEditor::GetHtmlTag(Variant lineValue, Variant characterValue) const
{
    if (!IsBound())
        return {};
    const int line = RequireIntParameter(u"Editor.getHtmlTag()"_s, u"1"_s, lineValue);
    const int character = RequireIntParameter(u"Editor.getHtmlTag()"_s, u"2"_s, characterValue);
    CTextPos start(line, character);
    QString text;
    const bool found = OnView(false, [&](CSourceEdit& view) {
        const CTextLine* line = view.GetLine(start.m_line);
        if (!line)
            return false;
        const CTextPos from(start.m_line, std::clamp(start.m_char, 0, line->Length()));
        const CSearchResult close
            = view.Search().Forward({ u">"_s, CSearchOptions { .matchCase = true } }, from);
        if (!close)
            return false;
        CTextPos end = close.range.end;
        return EditorViewLink::GetText(view, start, end, text) != 0;
    });
    if (!found || !text.startsWith(u'<'))
        return {};
    return Variant(DispatchPtr(ParseTag(text, start)));
}

Variant CXEditor::GetXMLNodeRange(Variant nodeValue, Variant modeValue)
{
    const auto* node = VariantToObjectOf<CXXmlNode>(nodeValue, CXXmlNode::classCXXmlNode);
    if (!node)
        return {};
    const std::vector<int> path = node->SiblingPath();
    const int mode = VariantToInt(modeValue, 0);
    return OnView(Variant(), [&](CSourceEdit& view) {
        CSourceDoc* document = view.Document();
        if (!document || path.empty())
            return Variant();
        document->TextModel().Coloring().ScanPendingUpTo(view.LastLine());
        CSyntaxTag* start = FindElementTag(FirstSyntaxTag(view), path);
        return start ? ElementRange(*start, mode) : Variant();
    });
}

void CXEditor::Outline(std::int32_t minimumSpan, bool collapse, Variant)
{
    // Only an HTML editor answers the outline request.
    RunOnView([&](CSourceEdit& view) {
        if (view.Document())
            CEditorRequests(view).OutlineHtml(minimumSpan, collapse);
    });
}

Variant CXEditor::GetLines()
{
    if (!IsBound())
        return {};
    return Variant(DispatchPtr(new CXLines(DispatchRef<CXEditor>(this))));
}
