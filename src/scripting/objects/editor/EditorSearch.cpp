// The editor object's search members: find with a find result that later
// calls continue from, the next word, matching and nested delimiters. The searches
// run in the view, on the user-interface thread, with the document's
// searches (CTextSearch) and the view's word rules; the find result keeps the options, the compiled
// expression and where the next search starts.

#include "base/IdeMessages.h"
#include "base/ScriptArguments.h"
#include "editor/BracketSearch.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorRequestRecords.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Range.h"
#include "text/RegexSearch.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

CSearchResult FindIn(const CSourceEdit& view, const CXFindData& findData)
{
    if (!view.GetLine(findData.next.m_line))
        return {};
    const CSearchQuery query { findData.key, CSearchOptions { findData.caseSensitive, findData.wholeWord },
        findData.CompiledRegex() };
    const CTextSearch search = view.Search();
    return findData.searchDown ? search.Forward(query, findData.next) : search.Backward(query, findData.next);
}

// Runs the find result's search from its next position in the view and keeps
// the outcome in it. An empty match moves the next position one character
// on, so that repeated searches walk through the text; at the document's end
// that step cannot move and the result counts as not found. True when the
// view found a match (even one that leaves `found` cleared so). A search the
// expression gave up counts as no match.
bool Search(const CSourceEdit& view, CXFindData& findData)
{
    findData.found = false;
    const CSearchResult result = FindIn(view, findData);
    if (!result)
        return false;
    findData.found = true;
    findData.foundStart = result.range.start;
    findData.foundEnd = result.range.end;
    findData.replaceValue.clear();
    if (CRegexSearch* compiled = findData.CompiledRegex(); compiled && !findData.replaceWith.isEmpty())
        findData.replaceValue = view.Search()
                                    .FormatReplacement(*compiled, result.range.start, findData.replaceWith)
                                    .value_or(QString());
    findData.next = findData.searchDown ? findData.foundEnd : findData.foundStart;
    if (findData.foundStart == findData.foundEnd) {
        CTextPos stepped = findData.next;
        EditorViewLink::StepPosition(view, findData.searchDown, stepped);
        if (stepped == findData.next)
            findData.found = false;
        findData.next = stepped;
    }
    return true;
}

// The next word on the line from the character: characters of the skip set
// are passed over; the word runs to the next character of the end set and
// holds at least one character; a word of white space only does not count.
// With `wrap`, lines after the first are searched from their start.
struct CWordFound {
    QString word;
    int line = 0;
    int start = 0;
    int end = 0;
};

std::optional<CWordFound> NextWord(
    const CSourceEdit& view, CTextPos from, const QString& skip, const QString& stop, bool wrap)
{
    for (int number = from.m_line, character = std::max(0, from.m_char); view.GetLine(number);
         ++number, character = 0) {
        const QString text = view.GetLine(number)->Text();
        int start = character;
        while (start < text.size() && skip.contains(text[start]))
            ++start;
        if (start < text.size()) {
            int end = start + 1;
            while (end < text.size() && !stop.contains(text[end]))
                ++end;
            const QString word = text.mid(start, end - start);
            if (!word.trimmed().isEmpty())
                return CWordFound { word, number, start, end };
        }
        if (!wrap)
            break;
    }
    return std::nullopt;
}

} // namespace

bool CXEditor::FindNext(Variant findResult)
{
    if (!IsBound())
        return false;
    auto* findData = VariantToObjectOf<CXFindData>(findResult, CXFindData::classCXFindData);
    if (!findData) {
        // Without a find result this is the editor's own Find Next command.
        RunOnView([](CSourceEdit& view) { CEditorFindCommands(view).FindNext(); });
        return false;
    }
    return OnView(false, [&](CSourceEdit& view) { return Search(view, *findData) && findData->found; });
}

Variant CXEditor::FindFirst(QString key, Variant line, Variant character, Variant forward, Variant matchCase,
    Variant regex, Variant replacement)
{
    return FindFirstEx(std::move(key), std::move(line), std::move(character), std::move(forward),
        std::move(matchCase), Variant(false), std::move(regex), std::move(replacement));
}

Variant CXEditor::FindFirstEx(QString key, Variant lineValue, Variant characterValue, Variant forward,
    Variant matchCase, Variant wholeWord, Variant regex, Variant replacement)
{
    if (!IsBound())
        return {};
    if (key.isEmpty())
        ThrowScriptError(u"Search key must not be empty in Editor.findFirstEx()"_s);
    DispatchRef<CXFindData> findData(new CXFindData);
    findData->next.m_line = RequireIntParameter(u"Editor.findFirst()"_s, u"2"_s, lineValue);
    findData->next.m_char = RequireIntParameter(u"Editor.findFirst()"_s, u"3"_s, characterValue);
    findData->key = key;
    findData->searchDown = VariantToBool(forward, true);
    findData->caseSensitive = VariantToBool(matchCase, true);
    findData->wholeWord = VariantToBool(wholeWord, false);
    findData->replaceWith = VariantToText(QString(), replacement);
    if (VariantToBool(regex, false)) {
        std::shared_ptr<CRegexSearch> compiled
            = CreateRegexSearch(key, findData->caseSensitive ? RegexCase::Sensitive : RegexCase::Insensitive,
                findData->wholeWord ? WholeWord::Yes : WholeWord::No);
        if (!compiled)
            ThrowScriptError(u"Invalid regular expression in Editor.findFirst()"_s);
        findData->SetCompiledRegex(std::move(compiled));
    }
    // A search that found nothing leaves no find result behind; an empty
    // match at the very end is still one, with found cleared.
    if (!OnView(false, [&](CSourceEdit& view) { return Search(view, *findData); }))
        return {};
    return Variant(DispatchPtr(findData));
}

Variant CXEditor::GetNextWord(Variant findResult, Variant skip, Variant stop, Variant wrap)
{
    if (!IsBound())
        return {};
    auto* findData = VariantToObjectOf<CXFindData>(findResult, CXFindData::classCXFindData);
    if (!findData)
        RequireIntParameter(u"Editor.getNextWord()"_s, u"1"_s, Variant());
    findData->found = false;
    const QString skipChars = VariantToText(QString(), skip);
    const QString stopChars = VariantToText(QString(), stop);
    const bool wrapLines = VariantToBool(wrap, false);
    if (!findData->searchDown)
        return {};
    const std::optional<CWordFound> found = OnView(std::optional<CWordFound>(), [&](CSourceEdit& view) {
        return NextWord(view, findData->next, skipChars.isEmpty() ? u"\t "_s : skipChars,
            stopChars.isEmpty() ? u"\t "_s : stopChars, wrapLines);
    });
    if (!found)
        return {};
    findData->foundStart = CTextPos(found->line, found->start);
    findData->foundEnd = CTextPos(found->line, found->end);
    findData->next = findData->foundEnd;
    findData->found = true;
    return Variant(found->word);
}

Variant CXEditor::FindMatchingDelimiter(Variant rangeOrText)
{
    if (!IsBound())
        return {};
    const auto* range = VariantToObjectOf<CXRange>(rangeOrText, CXRange::classCXRange);
    const QString delimiter = range ? QString() : VariantToText(QString(), rangeOrText);
    if (!range && delimiter.isEmpty())
        return {};
    const std::optional<CTextPos> partner = OnView(std::optional<CTextPos>(), [&](CSourceEdit& view) {
        std::optional<CTextPos> found;
        CTextPos from = range ? range->Start() : view.GetSelStartLinePos();
        QChar character = delimiter.isEmpty() ? QChar() : delimiter.front();
        if (range) {
            const CTextLine* line = view.GetLine(from.m_line);
            if (!line || from.m_char < 0 || from.m_char >= line->Length())
                return found;
            character = QChar(line->CharAt(from.m_char));
        }
        const CTextPos before = from;
        CTextPos out = from;
        if (!view.BracketSearch()->FindMatchingDelimiter(character, from, out))
            return found;
        // An opener's partner ends at `out`; a closer's opener is where `from` moved.
        found = from != before ? from : CTextPos(out.m_line, std::max(0, out.m_char - 1));
        return found;
    });
    if (!partner)
        return {};
    return MakeRangeValue(*partner, { partner->m_line, partner->m_char + 1 });
}

Variant CXEditor::FindNextDelimiters(
    QString first, QString second, std::int32_t line, std::int32_t character, Variant)
{
    CDelimiterScanRequest request;
    request.startLine = line;
    request.startChar = character;
    request.open = std::move(first);
    request.close = std::move(second);
    const bool found = OnView(false,
        [&](CSourceEdit& view) { return view.Document() && CEditorRequests(view).ScanDelimiters(request); });
    if (!found)
        return {};
    // Pairs the scan closed become ranges; an opener or closer left alone
    // within the scan's reach becomes an empty range where it stands.
    DispatchRef<CXList> list(new CXList);
    for (int i = 0; i < int(request.openLines.size()); ++i) {
        const std::size_t at = std::size_t(i);
        const CTextPos open(request.openLines[at], request.openChars[at]);
        const bool closed = at < request.closeLines.size() && request.closeLines[at] != -1;
        const CTextPos close = closed ? CTextPos(request.closeLines[at], request.closeChars[at]) : open;
        if (i <= request.lastOpen && i <= request.lastClose && closed)
            list->AddTailObject(DispatchPtr(new CXRange(open, close)));
        else if (i <= request.lastOpen)
            list->AddTailObject(DispatchPtr(new CXRange(open, open)));
        else if (i <= request.lastClose && closed)
            list->AddTailObject(DispatchPtr(new CXRange(close, close)));
    }
    return Variant(DispatchPtr(list));
}
