/*
 * Runs the three history commands of a view and works out their menu states. Run hands an id to
 * Undo, Redo or Repeat, which share one order: commit the selection, check that the history has a
 * step and that the view accepts an edit, perform the step inside an edit scope, then report the
 * caret. Update reads the same history for the menu, and folding a row goes through it as a pushed
 * record.
 */
#include "editor/EditorUndoCommands.h"

#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/DocumentUndo.h"
#include "editor/EditScope.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/ViewUndo.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int EditRepeatCommand = 57640;
constexpr int EditUndoCommand = 57643;
constexpr int EditRedoCommand = 57644;

} // namespace

bool CEditorUndoCommands::Run(int id)
{
    switch (id) {
    case EditUndoCommand:
        Undo();
        return true;
    case EditRedoCommand:
        Redo();
        return true;
    case EditRepeatCommand:
        Repeat();
        return true;
    default:
        return false;
    }
}

std::optional<CCommandState> CEditorUndoCommands::Update(int id)
{
    CCommandState state;
    const bool editable = !m_view.IsEditingDisabledForUpdate();
    const bool recording = ActiveMacroRecorder() != nullptr;
    CUndoHistory& history = HistoryOf(m_view);
    switch (id) {
    case EditUndoCommand: {
        // The menu text comes from the record on top even while the command is disabled; the plain
        // text stands in when there is no record.
        const CUndoRecord* top = history.UndoStepTop();
        state.enabled = top && editable;
        state.text = top ? top->GetUndoText() : PlainUndoText.toString();
        return state;
    }
    case EditRedoCommand: {
        const CUndoRecord* top = history.RedoTop();
        // Unlike Undo, Redo and Repeat are disabled while a macro is being recorded.
        state.enabled = top && editable && !recording;
        state.text = top ? top->GetRedoText() : PlainRedoText.toString();
        return state;
    }
    case EditRepeatCommand: {
        const CUndoRecord* top = history.UndoTop();
        state.enabled = top && editable && !recording && CanRepeat();
        state.text = top ? top->GetRepeatText() : PlainRepeatText.toString();
        return state;
    }
    default:
        return std::nullopt;
    }
}

void CEditorUndoCommands::Undo()
{
    // Committed first, so that the checks below see the history as it stands after the commit.
    m_view.CommitSelectionUndo();
    CTextModel* model = m_view.TextModel();
    if (!model || !model->History().CanUndo() || m_view.RefuseEdit())
        return;
    {
        // The inner block ends the edit scope before NotifyCaretMoved runs.
        const CEditScope scope(m_view);
        UndoLastStep(*model);
    }
    m_view.NotifyCaretMoved(true);
}

void CEditorUndoCommands::Redo()
{
    m_view.CommitSelectionUndo();
    CTextModel* model = m_view.TextModel();
    if (!model || !model->History().CanRedo() || m_view.RefuseEdit())
        return;
    {
        const CEditScope scope(m_view);
        RedoNextStep(*model);
    }
    m_view.NotifyCaretMoved(true);
}

void CEditorUndoCommands::Repeat()
{
    m_view.CommitSelectionUndo();
    CTextModel* model = m_view.TextModel();
    if (!model || !model->History().UndoTop() || m_view.RefuseEdit())
        return;
    // Stays false when the record on top did not repeat; the caret is then not reported as moved.
    bool repeated = false;
    {
        const CEditScope scope(m_view);
        repeated = RepeatLastStep(*model);
    }
    if (repeated)
        m_view.NotifyCaretMoved(true);
}

bool CEditorUndoCommands::CanRepeat()
{
    CTextModel* model = m_view.TextModel();
    CUndoRecord* top = model ? model->History().UndoTop() : nullptr;
    if (!top)
        return false;
    const CTextModel::CEditingFor editing(*model, &m_view);
    return top->CanRepeat(*model);
}

void CEditorUndoCommands::CloseGroup()
{
    // While a script call is running the group stays open.
    if (ScriptCallsInProgress() <= 0)
        HistoryOf(m_view).CloseGroup();
}

void CEditorUndoCommands::FoldRow(int row)
{
    const CTextLine* line = m_view.GetVisibleLine(row);
    if (!line || !line->HasChildren())
        return;
    // The records take the document line, since row numbers shift when lines above fold or unfold.
    const int lineNumber = line->LineNumber();
    if (line->IsExpanded())
        PushAndDo(m_view, std::make_unique<CFoldUndo>(lineNumber));
    else
        PushAndDo(m_view, std::make_unique<CUnfoldUndo>(lineNumber));
}
