/*
 * Turns edit commands into undo records built from the selection's line positions. Delete, Cut,
 * the pastes and MoveText ask RefuseEdit first, then call CommitSelectionUndo, and only then hand
 * their record to PushAndDo; Copy and Select All change no text and skip these steps.
 * OnEditCommand runs a command by its id and UpdateEditCommand gives its menu state, so both have
 * to know the same ids.
 */
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/ClipboardUndo.h"
#include "editor/EditClipboard.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/TypingUndo.h"
#include "platform/MessageBox.h"
#include "text/LineFoldStream.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace Qt::StringLiterals;

// The Edit menu's commands on the view: Delete, Copy, Cut, Paste, Select
// All, Undo, Redo and Repeat, their menu states and texts, and the other
// clipboard and file insertions. Each change is a record pushed and then
// performed; each command adds its line to a recorded macro.

void CSourceEdit::OnEditClear()
{
    // RefuseEdit is asked only when there is something to delete.
    if (!HasSelection() || RefuseEdit())
        return;
    CommitSelectionUndo();
    PushAndDo(std::make_unique<CReplaceSelectionUndo>(GetSelStartLinePos(), GetSelEndLinePos()));
    AppendMacroLine(u"\tEditClear();\n"_s);
}

void CSourceEdit::OnEditCopy()
{
    if (!HasSelection())
        return;
    const CTextPos from = GetSelStartLinePos();
    const CTextPos to = GetSelEndLinePos();
    // The fold shape is collected only for a selection over several lines. Within one line a null
    // pointer goes to both GetText and WriteClipboardText.
    std::unique_ptr<CLineFoldStream> shape;
    if (from.m_line != to.m_line)
        shape = std::make_unique<CLineFoldStream>();
    const QString text = Document()->GetText(from, to, shape.get());
    // A failed clipboard write leaves no line in the macro.
    if (!WriteClipboardText(text, shape.get()))
        return;
    AppendMacroLine(u"\tEditCopy();\n"_s);
}

void CSourceEdit::OnEditCut()
{
    if (!HasSelection() || RefuseEdit())
        return;
    CommitSelectionUndo();
    PushAndDo(std::make_unique<CCutUndo>(GetSelStartLinePos(), GetSelEndLinePos()));
    AppendMacroLine(u"\tEditCut();\n"_s);
}

void CSourceEdit::OnEditPaste()
{
    // With nothing to paste there is nothing to record.
    if (RefuseEdit() || !ClipboardHasText())
        return;
    CommitSelectionUndo();
    // With nothing selected both ends are the caret position, so the record replaces an empty
    // range.
    PushAndDo(std::make_unique<CPasteUndo>(GetSelStartLinePos(), GetSelEndLinePos()));
    AppendMacroLine(u"\tEditPaste();\n"_s);
}

// Records no macro line and does not check the clipboard; UpdateEditorCommand does that for the
// menu through ClipboardHasHtml.
void CSourceEdit::OnEditHtmlPaste(bool fragmentOnly)
{
    if (RefuseEdit())
        return;
    CommitSelectionUndo();
    PushAndDo(std::make_unique<CHtmlPasteUndo>(GetSelStartLinePos(), GetSelEndLinePos(), fragmentOnly));
}

bool CSourceEdit::ClipboardHasHtml()
{
    return ClipboardOffersHtml();
}

void CSourceEdit::OnEditSelectAll()
{
    const int lastRow = LastRow();
    // Without rows there is no last line whose length could end the selection.
    if (lastRow < 0)
        return;
    SetSelectionRows(CRowPos(0, 0), CRowPos(lastRow, GetVisibleLine(lastRow)->Length()));
    NotifyCaretMoved(true);
    AppendMacroLine(u"\tEditSelectAll();\n"_s);
}

bool CSourceEdit::ClipboardHasLines()
{
    const std::optional<CClipboardText> clipboard = ReadClipboardText();
    // Counts line feeds, not lines: "a\nb" has one and answers false, "a\nb\nc" has two and
    // answers true.
    return clipboard && clipboard->text.count(u'\n') >= 2;
}

bool CSourceEdit::InsertFile(const QString& path, CTextPos at)
{
    if (RefuseEdit() || !GetLine(at.m_line))
        return false;
    // The indent level of the target line is read before the insertion changes the document.
    auto record = std::make_unique<CInsertFileUndo>(at, path, Document()->IndentLevelOf(at.m_line));
    // A file that cannot be read inserts nothing and leaves no undo step.
    if (!DoRecord(*record)) {
        platform::DoMessageBox(u"Cannot open file \"%1\"."_s.arg(path));
        return false;
    }
    // DoRecord has already made the change, so the record is only stored here; PushAndDo would
    // perform it again.
    PushUndo(std::move(record));
    return true;
}

bool CSourceEdit::MoveText(CTextPos from, CTextPos to, CTextPos destination)
{
    if (RefuseEdit())
        return false;
    CommitSelectionUndo();
    // The caller learns from PushAndDo's result whether the move took place.
    return PushAndDo(std::make_unique<CMoveUndo>(from, to, destination));
}

// ---- commands ----

namespace {

// These ids are the case labels of both OnEditCommand and UpdateEditCommand; a new one needs a
// case in each.
constexpr int EditClearCommand = 57632;
constexpr int EditCopyCommand = 57634;
constexpr int EditCutCommand = 57635;
constexpr int EditPasteCommand = 57637;
constexpr int EditRepeatCommand = 57640;
constexpr int EditSelectAllCommand = 57642;
constexpr int EditUndoCommand = 57643;
constexpr int EditRedoCommand = 57644;

} // namespace

// True means that the id belongs to this group, not that anything changed: Cut without a selection
// still answers true.
bool CSourceEdit::OnEditCommand(int id)
{
    switch (id) {
    case EditClearCommand:
        OnEditClear();
        return true;
    case EditCopyCommand:
        OnEditCopy();
        return true;
    case EditCutCommand:
        OnEditCut();
        return true;
    case EditPasteCommand:
        OnEditPaste();
        return true;
    case EditRepeatCommand:
        OnEditRepeat();
        return true;
    case EditSelectAllCommand:
        OnEditSelectAll();
        return true;
    case EditUndoCommand:
        OnEditUndo();
        return true;
    case EditRedoCommand:
        OnEditRedo();
        return true;
    default:
        return false;
    }
}

std::optional<CCommandState> CSourceEdit::UpdateEditCommand(int id)
{
    CCommandState state;
    const bool editable = !IsEditingDisabledForUpdate();
    const bool recording = ActiveMacroRecorder() != nullptr;
    switch (id) {
    // Only the selection counts here, so Delete and Cut can be enabled in a view that refuses
    // edits; RefuseEdit then stops them when they run.
    case EditClearCommand:
    case EditCopyCommand:
    case EditCutCommand:
        state.enabled = HasSelection();
        return state;
    case EditPasteCommand:
        state.enabled = ClipboardHasText();
        return state;
    case EditSelectAllCommand:
        return state;
    // Undo stays available while a macro is being recorded, whereas Redo and Repeat below are
    // switched off. With an empty history each of the three shows its plain caption, since there
    // is no record to name the action.
    case EditUndoCommand: {
        const CUndoRecord* top = History().UndoTop();
        state.enabled = top && editable;
        state.text = top ? top->GetUndoText() : u"&Undo"_s;
        return state;
    }
    case EditRedoCommand: {
        const CUndoRecord* top = History().RedoTop();
        state.enabled = top && editable && !recording;
        state.text = top ? top->GetRedoText() : u"&Redo"_s;
        return state;
    }
    case EditRepeatCommand: {
        CUndoRecord* top = History().UndoTop();
        state.enabled = top && editable && !recording && CanRepeat();
        state.text = top ? top->GetRepeatText() : u"&Repeat"_s;
        return state;
    }
    // No value means an id of another group, which differs from a known command that is disabled.
    default:
        return std::nullopt;
    }
}
