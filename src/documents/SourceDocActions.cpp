#include "documents/SourceDocActions.h"

#include "base/MainFrameRequests.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "scripthost/EventScripts.h"

using namespace Qt::StringLiterals;

namespace {

CDocumentView* ChooseView(CSourceDoc& document)
{
    CDocumentView* active = ActiveDocumentView();
    if (active && active->IsSourceEditor() && active->GetDocument() == &document)
        return active;
    return document.FirstView();
}

void Activate(CSourceDoc& document, CDocumentView* view, bool activate)
{
    if (!activate)
        return;
    for (CDocumentFrame* frame : document.Frames()) {
        if (frame->ActiveView() == view || frame == document.Frames().back()) {
            frame->BringForward(true);
            return;
        }
    }
}

CSourceDoc& Target(CSourceDoc& document)
{
    if (auto* linked = dynamic_cast<CSourceDoc*>(document.GetLinkedDocument()))
        return *linked;
    return document;
}

// The view a Show operation works in, after activating it when asked; null without one.
CDocumentView* ShowingView(CSourceDoc& document, bool activate)
{
    CSourceDoc& target = Target(document);
    CDocumentView* view = ChooseView(target);
    if (view)
        Activate(target, view, activate);
    return view;
}

} // namespace

void ShowLine(CSourceDoc& document, int oneBasedLine, bool activate)
{
    CDocumentView* view = ShowingView(document, activate);
    if (view && view->IsSourceEditor() && oneBasedLine >= 0)
        view->SelectLine(oneBasedLine);
}

void ShowColumns(CSourceDoc& document, CTextPos from, CTextPos to, bool activate)
{
    CDocumentView* view = ShowingView(document, activate);
    if (view && view->IsSourceEditor() && from.m_line >= 0 && to.m_line >= 0) {
        view->SelectLineColumns(from.m_line, from.m_char, to.m_line, to.m_char);
        view->ScrollLineIntoView(from.m_line);
    }
}

void ShowRange(CSourceDoc& document, CTextPos from, CTextPos to, bool activate)
{
    CDocumentView* view = ShowingView(document, activate);
    if (view && view->IsSourceEditor()) {
        view->SelectRange(from, to);
        view->ScrollLineIntoView(from.m_line);
        view->CaretDidMove();
    }
}

void ShowLineEndMode(CSourceDoc& document, bool activeOnly)
{
    if (activeOnly) {
        CDocumentView* view = document.FirstView();
        CDocumentView* active = ActiveDocumentView();
        if (!view || !view->IsViewVisible() || !active || active->GetDocument() != &document)
            return;
    }
    static const QString modes[] = { u"WIN"_s, u"UNIX"_s, u"MAC"_s };
    const int mode = document.GetLineEndMode();
    const QString text = mode >= 0 && mode <= 2 ? modes[mode] : QString();
    MainFrameRequests().SetStatusPane2(text);
}

void RunFoldCodeScript(CSourceDoc& document, CDocumentView* view)
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(document.GetDocTemplate());
    if (!docTemplate || !view)
        return;
    const QString script = docTemplate->EventScript(u"onFoldcode.script"_s);
    if (const platform::DispatchPtr editor = view->GetEditorDispatch(true); editor && !script.isEmpty())
        RunScriptFileWithArg(script, platform::Variant(editor));
}

namespace {

enum class FoldStep { None, FollowsLastEdit };

// Runs the fold script as the program's own work, not a step of the user's:
// the folds it leaves either are no step at all or follow the edit below
// them, and, as they change no text, what could be redone still can (the
// script's group would have cleared the redo stack). Folds with no edit of
// the user's below them are never a step of their own.
void RunFoldCodeScriptAsProgramWork(CSourceDoc& document, CDocumentView* view, FoldStep step)
{
    CUndoHistory& history = document.TextModel().History();
    const CUndoRecord* before = history.UndoTop();
    std::vector<std::unique_ptr<CUndoRecord>> redo = history.TakeRedo();
    RunFoldCodeScript(document, view);
    CUndoRecord* folds = history.UndoTop();
    if (folds == before) {
        if (!history.CanRedo())
            history.PutBackRedo(std::move(redo));
        return;
    }
    if (!folds || folds->ChangesText())
        return;
    if (step == FoldStep::FollowsLastEdit && before)
        folds->SetFollowsStepBelow();
    else
        history.PopUndo();
    history.PutBackRedo(std::move(redo));
}

} // namespace

void RunFoldCodeScriptAsNoEdit(CSourceDoc& document, CDocumentView* view)
{
    RunFoldCodeScriptAsProgramWork(document, view, FoldStep::None);
}

void RunFoldCodeScriptWithLastEdit(CSourceDoc& document, CDocumentView* view)
{
    RunFoldCodeScriptAsProgramWork(document, view, FoldStep::FollowsLastEdit);
}

QString SaveDocumentBeforeRun(CSourceDoc& document, bool saveAll)
{
    // A document that stays unsaved runs from its file as it is, if it has one.
    if (!document.Save(SaveKind::BeforeRun))
        return document.GetPathName();
    if (saveAll) {
        for (CEditorsDoc* other : CEditorsDoc::LiveDocuments()) {
            if (other != &document && other->IsModified() && !other->SaveModified())
                break;
        }
    }
    return document.GetPathName();
}
