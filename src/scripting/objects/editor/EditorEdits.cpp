// The editor object's edits: insert, replace, append, remove, re-indent, and
// the undo group a script call names. Every edit is an undo record
// (ScriptEditUndo.h) made and applied on the user-interface thread through
// the view's replace, delete and indent requests and then handed to its
// undo history, so that one Undo takes a whole script call back.

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/UndoHistory.h"
#include "editor/EditScope.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/objects/editor/ScriptEditUndo.h"
#include "scripting/objects/values/Range.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The text argument of insert, replace and append. Another editor object
// stands for its whole text; this same object cannot.
QString EditText(const CXEditor& self, const Variant& value, const QString& call)
{
    // Any value with text of its own is used as it is; the editor lookup is reached only when the
    // conversion gives nothing. A value that is neither yields empty text, and the edit still goes
    // ahead with it.
    QString text = VariantToText(QString(), value);
    if (!text.isEmpty())
        return text;
    const auto* other = VariantToObjectOf<CXEditor>(value, CXEditor::classCXEditor);
    if (!other)
        return text;
    if (other == &self)
        ThrowScriptError(u"Cannot use this Editor as data for this Editor in call to "_s + call);
    // The other editor is read here, before the caller enters its own OnView for the edit. A
    // result that does not convert to text counts as empty.
    return other->Copy(Variant(0), Variant(0), Variant(-1), Variant(2147483647)).ToText().ValueOr(QString());
}

// Where the new text stands after the edit. The end is measured in the changed document, so it can
// differ from the end the caller passed in.
struct CAppliedRange {
    CTextPos start;
    CTextPos end;
};

// Equal positions make this a plain insertion, which is how insert and append use it. No value
// means that nothing was applied, and each caller decides what the script gets then.
std::optional<CAppliedRange> ReplaceRange(
    CSourceEdit& view, CTextPos start, CTextPos end, const QString& text)
{
    // An inverted range names no text to replace.
    if (end < start)
        return std::nullopt;
    const std::optional<CXReplaceUndo*> applied = ApplyScriptReplace(view, start, end, text);
    if (!applied)
        return std::nullopt;
    // The record is the history's now, but still alive: nothing runs in between.
    return CAppliedRange { (*applied)->Start(), (*applied)->NewEnd() };
}

// Does not check the order of the positions: its callers make sure that start lies before end, so
// no empty deletion reaches the undo history.
bool DeleteRange(CSourceEdit& view, CTextPos start, CTextPos end)
{
    auto record = std::make_unique<CXDeleteUndo>(start, end);
    // The record runs before it is handed over. If it fails, it is destroyed here and the history
    // gets no entry for an edit that did not happen.
    if (!DoRecord(view, *record))
        return false;
    PushScriptUndo(view, std::move(record));
    return true;
}

// The position after the last character: with three lines, the last one 7 characters long, it is
// (2, 7). Both clamps keep it at (0, 0) when the view reports no lines or a negative length.
CTextPos DocumentEnd(const CSourceEdit& view)
{
    const int last = std::max(0, EditorViewLink::GetLineCount(view) - 1);
    return CTextPos(last, std::max(0, EditorViewLink::GetLineLength(view, last)));
}

} // namespace

Variant CXEditor::Insert(Variant lineValue, Variant characterValue, Variant textValue)
{
    // Tested before the arguments are read, so an unbound editor answers empty instead of raising
    // an error about a bad argument. OnView covers a binding that is lost after this point.
    if (!IsBound())
        return {};
    const int line = RequireIntParameter(u"Editor.insert()"_s, u"1"_s, lineValue);
    const int character = RequireIntParameter(u"Editor.insert()"_s, u"2"_s, characterValue);
    const QString text = EditText(*this, textValue, u"Editor.insert()"_s);
    return OnView(Variant(), [&](CSourceEdit& view) -> Variant {
        // A negative length is the sign that the line does not exist; an empty line has length 0
        // and takes the ordinary path.
        const int length = EditorViewLink::GetLineLength(view, line);
        if (length >= 0) {
            // In a line of 12 characters, character 50 inserts at 12 and character -3 at 0.
            const CTextPos at(line, std::clamp(character, 0, length));
            const std::optional<CAppliedRange> applied = ReplaceRange(view, at, at, text);
            // When nothing was applied the script still gets a range, an empty one at the
            // insertion point, whereas append and replace answer an empty value.
            return applied ? MakeRangeValue(applied->start, applied->end) : MakeRangeValue(at, at);
        }
        // A line that does not exist: the text goes on a new line, before the
        // first for a negative line, after the last otherwise. The line break
        // is part of the record, so that undo takes the new line back too.
        const int count = EditorViewLink::GetLineCount(view);
        if (line < 0) {
            const std::optional<CAppliedRange> applied
                = ReplaceRange(view, { 0, 0 }, { 0, 0 }, text + u"\r\n"_s);
            if (!applied)
                return MakeRangeValue({ 0, 0 }, { 0, 0 });
            // The applied end lies after the added line break, at the start of the old first line.
            // Inserting "ab" ends at (1, 0), so stepping back one line gives the range (0, 0) to
            // (0, 2), without the break.
            const int endLine = applied->end.m_line - 1;
            return MakeRangeValue({ 0, 0 }, { endLine, EditorViewLink::GetLineLength(view, endLine) });
        }
        const CTextPos end = DocumentEnd(view);
        const std::optional<CAppliedRange> applied = ReplaceRange(view, end, end, u"\r\n"_s + text);
        return applied ? MakeRangeValue({ count, 0 }, applied->end) : MakeRangeValue(end, end);
    });
}

// The second argument selects the form: a find result, a Range, or a line number followed by the
// other three positions.
Variant CXEditor::Replace(
    Variant textValue, Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    if (!IsBound())
        return {};
    const QString text = EditText(*this, textValue, u"Editor.replace()"_s);
    if (auto* findResult = VariantToObjectOf<CXFindData>(startLine, CXFindData::classCXFindData)) {
        if (!findResult->found)
            return {};
        const CTextPos start = findResult->foundStart;
        const CTextPos end = findResult->foundEnd;
        return OnView(Variant(), [&](CSourceEdit& view) -> Variant {
            const std::optional<CAppliedRange> applied = ReplaceRange(view, start, end, text);
            if (!applied)
                return {};
            // A following findNext continues after the replacement.
            findResult->next = applied->end;
            return MakeRangeValue(applied->start, applied->end);
        });
    }
    CRangeArguments range;
    if (const auto* given = VariantToObjectOf<CXRange>(startLine, CXRange::classCXRange)) {
        range = { given->Start(), given->End() };
    } else {
        range.start.m_line = RequireIntParameter(u"Editor.replace()"_s, u"2"_s, startLine);
        range.start.m_char = VariantToInt(startChar, 0);
        range.end.m_line = VariantToInt(endLine, range.start.m_line);
        range.end.m_char = VariantToInt(endChar, EditorViewLink::LineEnd);
    }
    return OnView(Variant(), [&](CSourceEdit& view) -> Variant {
        const std::optional<CAppliedRange> applied = ReplaceRange(view, range.start, range.end, text);
        return applied ? MakeRangeValue(applied->start, applied->end) : Variant();
    });
}

Variant CXEditor::Append(Variant textValue)
{
    if (!IsBound())
        return {};
    const QString text = EditText(*this, textValue, u"Editor.append()"_s);
    return OnView(Variant(), [&](CSourceEdit& view) -> Variant {
        // The end is measured in the same user-interface call that inserts, so it cannot be out of
        // date when the text goes in.
        const CTextPos end = DocumentEnd(view);
        const std::optional<CAppliedRange> applied = ReplaceRange(view, end, end, text);
        return applied ? MakeRangeValue(applied->start, applied->end) : Variant();
    });
}

void CXEditor::AppendText(const QString& text)
{
    RunOnView([&](CSourceEdit& view) {
        const CTextPos end = DocumentEnd(view);
        ReplaceRange(view, end, end, text);
    });
}

bool CXEditor::Remove(Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    if (!IsBound())
        return false;
    if (auto* findResult = VariantToObjectOf<CXFindData>(startLine, CXFindData::classCXFindData)) {
        const CTextPos start = findResult->foundStart;
        const CTextPos end = findResult->foundEnd;
        // An empty match is refused as well, because there is nothing to delete.
        if (!findResult->found || !(start < end))
            return false;
        return OnView(false, [&](CSourceEdit& view) {
            DeleteRange(view, start, end);
            // The text behind the match has moved up to its start. After removing (2, 4) to (2,
            // 9), a following findNext goes on from (2, 4) and skips nothing.
            findResult->next = start;
            return true;
        });
    }
    const CRangeArguments range = ReadRange(startLine, startChar, endLine, endChar, u"Editor.remove()"_s);
    if (!(range.start < range.end))
        return false;
    return OnView(false, [&](CSourceEdit& view) {
        DeleteRange(view, range.start, range.end);
        return true;
    });
}

void CXEditor::RemoveAll()
{
    RunOnView([](CSourceEdit& view) {
        const CTextPos end = DocumentEnd(view);
        // In an empty document the end is (0, 0), and no undo record is made.
        if (CTextPos(0, 0) < end)
            DeleteRange(view, { 0, 0 }, end);
    });
}

// Answers 1 when the indent was applied and 0 otherwise, not the resulting level.
std::int32_t CXEditor::SetIndentLevel(Variant lineValue, Variant levelValue)
{
    if (!IsBound())
        return 0;
    const int line = RequireIntParameter(u"Editor.setIndentLevel()"_s, u"1"_s, lineValue);
    const int level = RequireIntParameter(u"Editor.setIndentLevel()"_s, u"2"_s, levelValue);
    return OnView(0, [&](CSourceEdit& view) {
        auto record = std::make_unique<CXIndentLineUndo>(line, level);
        if (!DoRecord(view, *record))
            return 0;
        PushScriptUndo(view, std::move(record));
        return 1;
    });
}

void CXEditor::Update(Variant groupName, Variant catchUp)
{
    if (!IsBound())
        return;
    const QString name = VariantToText(QString(), groupName);
    // The name goes to the undo history without a record of its own; an empty or omitted name
    // leaves the history alone.
    if (!name.isEmpty())
        RunOnView([&](CSourceEdit& view) {
            if (view.Document())
                CEditorRequests(view).PushUndo(name, nullptr);
        });
    // Omitting the argument counts as true, so a call without arguments only pumps messages.
    if (VariantToBool(catchUp, true))
        SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
}

QString CXEditor::GetLastCommandName() const
{
    // Empty while unbound and also when there is nothing to undo.
    return OnView(QString(), [](CSourceEdit& view) {
        const CUndoRecord* top = HistoryOf(view).UndoTop();
        return top ? top->MenuWord() : QString();
    });
}
