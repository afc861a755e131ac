// The editor object's text and view queries: lines, ranges, the selection,
// indentation, colours, per-line values, and the few members that move the
// selection or the scroll position without changing text.

#include "base/IdeMessages.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "editor/EditorRequestRecords.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptValues.h"
#include "scripting/objects/values/Token.h"

#include <QCursor>

using namespace Qt::StringLiterals;
using namespace platform;

// Answers script calls in two steps: the Variant arguments are read first, then a lambda runs on
// the bound view through OnView or RunOnView and asks an EditorViewLink function or a
// CEditorRequests call. Results come back through locals the lambda captures by reference, so the
// lambda must have finished before those calls return. The first argument of OnView is the answer
// given when no view can be reached. Members that return a Variant mostly use an empty one to say
// that there is nothing to report.
std::int32_t CXEditor::GetLineCount() const
{
    return OnView(-1, [](CSourceEdit& view) { return EditorViewLink::GetLineCount(view); });
}

Variant CXEditor::GetSelection() const
{
    CTextPos start(-1, -1), end(-1, -1);
    // Without a view the script still gets a range object, an empty one at 0,0, and not an empty
    // value.
    if (!RunOnView([&](CSourceEdit& view) { EditorViewLink::GetSelection(view, start, end); }))
        return MakeRangeValue({ 0, 0 }, { 0, 0 });
    return MakeRangeValue(start, end);
}

std::int32_t CXEditor::GetIndentLevel(Variant lineValue) const
{
    // Tested before the argument is read, so an unbound editor answers -1 even when the line
    // argument is unusable.
    if (!IsBound())
        return -1;
    const int line = RequireIntParameter(u"Editor.getIndentLevel()"_s, u"1"_s, lineValue);
    return OnView(-1, [line](CSourceEdit& view) { return EditorViewLink::GetIndentLevel(view, line); });
}

Variant CXEditor::Copy(Variant startLine, Variant startChar, Variant endLine, Variant endChar) const
{
    if (!IsBound())
        return {};
    CRangeArguments range = ReadRange(startLine, startChar, endLine, endChar, u"Editor.copy()"_s);
    // Set whenever the lambda runs, whatever GetText answers. A refused range therefore gives an
    // empty string, while an empty value means that the view was not reached.
    std::optional<QString> text;
    RunOnView([&](CSourceEdit& view) {
        QString copied;
        EditorViewLink::GetText(view, range.start, range.end, copied);
        text = copied;
    });
    return text ? Variant(*text) : Variant();
}

bool CXEditor::Select(Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    if (!IsBound())
        return false;
    CRangeArguments range;
    // A range object supplies both ends, and the other three arguments are then ignored.
    if (const auto* given = VariantToObjectOf<CXRange>(startLine, CXRange::classCXRange)) {
        range = { given->Start(), given->End() };
    } else {
        const QString call = u"Editor.select()"_s;
        range.start.m_line = RequireIntParameter(call, u"1"_s, startLine);
        range.start.m_char = RequireIntParameter(call, u"2"_s, startChar);
        // An end part that is not given falls back to the matching start part: select(4, 2) asks
        // for 4,2 to 4,2, an empty range that places the caret, and select(4, 2, 6) asks for 4,2
        // to 6,2.
        range.end.m_line = VariantToInt(endLine, range.start.m_line);
        range.end.m_char = VariantToInt(endChar, range.start.m_char);
    }
    return OnView(false,
        [&](CSourceEdit& view) { return EditorViewLink::SetSelection(view, range.start, range.end) != 0; });
}

bool CXEditor::ShowSelection(Variant show)
{
    // A call without an argument shows the selection. The result is the highlight's state
    // afterwards, so false after hiding it is no sign of failure.
    const bool wanted = VariantToBool(show, true);
    return OnView(
        false, [wanted](CSourceEdit& view) { return EditorViewLink::ShowSelection(view, wanted) != 0; });
}

Variant CXEditor::GetLineLength(Variant lineValue) const
{
    if (!IsBound())
        return {};
    const int line = RequireIntParameter(u"Editor.getLineLength()"_s, u"1"_s, lineValue);
    const int length
        = OnView(-1, [line](CSourceEdit& view) { return EditorViewLink::GetLineLength(view, line); });
    // Turns the -1 for a missing line, document or view into an empty value, so that an existing
    // empty line, with length 0, stays distinct from it.
    return length < 0 ? Variant() : Variant(length);
}

Variant CXEditor::GetKeywordList(Variant map) const
{
    if (!IsBound())
        return {};
    // The static_cast relies on RequireObjectParameter having checked the object against the CXMap
    // class.
    auto* words = static_cast<CXMap*>(
        RequireObjectParameter(u"1"_s, map, CXMap::classCXMap, u"Editor.getKeywordList()"_s));
    CKeywordListRequest request;
    // Only the map's keys are used, as the words to look for; its values play no part.
    for (const CValueTable::Entry& entry : words->Table().Snapshot())
        request.words.append(entry.key);
    if (!RunOnView([&](CSourceEdit& view) {
            // A view without a document leaves the request's results empty, so the script gets an
            // empty list; only an unreachable view gives an empty value.
            if (view.Document())
                CEditorRequests(view).ListKeywords(request);
        }))
        return {};
    DispatchRef<CXList> list(new CXList());
    for (const CKeywordOccurrence& found : request.found) {
        DispatchRef<CXToken> token(new CXToken());
        token->SetToken(found.word, found.lineIndex, found.charIndex, QString(), found.lineSource);
        list->AddTail(Variant(DispatchPtr(token)));
    }
    return Variant(DispatchPtr(list));
}

std::int32_t CXEditor::GetSmartIndentLevel(std::int32_t line) const
{
    return OnView(-1, [line](CSourceEdit& view) {
        // Without a document the level is 0; -1 is kept for an editor without a reachable view.
        return view.Document() ? CEditorRequests(view).SmartIndentLevel(line) : 0;
    });
}

Variant CXEditor::GetSyntaxColorStyle(std::int32_t line, std::int32_t character, Variant rangeValue) const
{
    std::optional<EditorViewLink::CColorStyle> style;
    RunOnView([&](CSourceEdit& view) { style = EditorViewLink::GetColorStyle(view, line, character); });
    if (!style)
        return {};
    if (auto* range = VariantToObjectOf<CXRange>(rangeValue, CXRange::classCXRange))
        range->Set({ line, style->runStart }, { line, style->runEnd });
    return Variant(style->className);
}

Variant CXEditor::GetClientData(std::int32_t line) const
{
    std::optional<QString> text;
    RunOnView([&](CSourceEdit& view) { text = EditorViewLink::GetLineClientData(view, line); });
    return text ? Variant(*text) : Variant();
}

void CXEditor::ScrollTo(Variant pointOrLine)
{
    int column = 0;
    int line = 0;
    if (const auto* point = VariantToObjectOf<CXPoint>(pointOrLine, CXPoint::classCXPoint)) {
        column = point->GetX();
        line = point->GetY();
    } else {
        line = VariantToInt(pointOrLine, 0);
    }
    RunOnView([=](CSourceEdit& view) { EditorViewLink::ScrollTo(view, column, line); });
}

std::int32_t CXEditor::GetCharIndentIndex(std::int32_t line) const
{
    return OnView(0, [line](CSourceEdit& view) {
        // LineEnd lies past the text of ordinary lines and is clamped to the line's length, so the
        // whole line is read without asking for its length first.
        CTextPos start(line, 0), end(line, EditorViewLink::LineEnd);
        QString text;
        if (!EditorViewLink::GetText(view, start, end, text))
            return 0;
        int index = 0;
        // Counts characters, not columns: a tab and two spaces before the text give 3, whatever
        // the tab width. A line of white space only gives its full length.
        while (index < text.size() && text[index].isSpace())
            ++index;
        return index;
    });
}

Variant CXEditor::GetMousePosition(bool client) const
{
    std::optional<QPoint> position;
    // The cursor's screen position needs no view, so this runs on the user-interface thread
    // without OnView and also answers for an unbound editor.
    RunOnUiThread([&] {
        position = QCursor::pos();
        if (!client)
            return;
        // Viewport coordinates can be negative or beyond its size when the cursor is outside it.
        // If no view is bound, the screen position stays as it is.
        if (CSourceEdit* view = IsBound() ? BoundView() : nullptr)
            position = view->viewport()->mapFromGlobal(*position);
    });
    return position ? MakePointValue(*position) : Variant();
}

bool CXEditor::LineVisible(std::int32_t line) const
{
    return OnView(false, [line](CSourceEdit& view) { return EditorViewLink::IsLineShown(view, line); });
}

Variant CXEditor::GetCharPosition(Variant pointValue) const
{
    const auto* point = VariantToObjectOf<CXPoint>(pointValue, CXPoint::classCXPoint);
    if (!point)
        return {};
    const QPoint at = point->ToPoint();
    std::optional<CTextPos> position;
    RunOnView([&](CSourceEdit& view) { position = EditorViewLink::PointToPosition(view, at); });
    // The position is returned as an empty range, with start and end alike.
    return position ? MakeRangeValue(*position, *position) : Variant();
}

Variant CXEditor::GetScrollPosition(Variant lineValue) const
{
    const bool line = VariantToBool(lineValue, true);
    return Variant(
        OnView(0, [line](CSourceEdit& view) { return EditorViewLink::GetScrollPosition(view, line); }));
}

Variant CXEditor::GetMetadata(std::int32_t line) const
{
    std::optional<Variant> value;
    RunOnView([&](CSourceEdit& view) { value = EditorViewLink::GetLineMetadata(view, line); });
    // The link already copied the line's value into this local, so it can be moved out to the
    // script.
    return value ? std::move(*value) : Variant();
}

void CXEditor::SetMetadata(std::int32_t firstLine, std::int32_t lastLine, Variant value)
{
    const Variant stored = StoredCopy(value);
    // A missing value becomes a null pointer, which clears the metadata of the lines. Otherwise
    // the pointer refers to the local copy, which lives only until this method returns.
    const Variant* given = stored.IsMissing() ? nullptr : &stored;
    RunOnView([&](CSourceEdit& view) { EditorViewLink::SetLineMetadata(view, firstLine, lastLine, given); });
}

void CXEditor::Trim(Variant rangeValue, Variant characters)
{
    auto* range = VariantToObjectOf<CXRange>(rangeValue, CXRange::classCXRange);
    if (!range)
        return;
    QString set = u" \t"_s;
    if (!characters.IsMissing()) {
        // Characters that cannot be converted to text leave the default set of space and tab in
        // force.
        if (const Converted<QString> text = characters.ToText())
            set = text.value;
    }
    CTextPos start = range->Start(), end = range->End();
    // The caller's range object is changed in place, and only if the view was reached. With the
    // default set, 3,0 to 3,5 over two spaces, "ab" and one space becomes 3,2 to 3,4.
    if (RunOnView([&](CSourceEdit& view) { EditorViewLink::TrimRange(view, start, end, set); }))
        range->Set(start, end);
}
