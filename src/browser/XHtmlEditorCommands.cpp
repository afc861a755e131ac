/*
 * Runs the visual editor's commands against the page in the browser engine and answers which of
 * them are enabled. OnCommand carries a command out, while UpdateCommand answers from m_editState,
 * the page's state as last heard, and usually asks for a newer one that arrives later. The view's
 * own Cut and Delete steps stack up in m_undo and stay there only while the page's edit count
 * shows nothing came after them. Raising m_editStateGeneration makes answers still on their way
 * stale. Calls that wait for the page can outlive the view, so members are touched afterwards only
 * behind a QPointer check.
 */
#include "base/MainFrameRequests.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/VisualPageScript.h"
#include "browser/XHtmlEditor.h"
#include "browser/XHtmlUndoRecord.h"
#include "documents/CommandItemMenu.h"
#include "documents/SourceDoc.h"
#include "documents/UndoRecord.h"
#include "editor/EditorNotices.h"
#include "scripthost/EventScripts.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The view's commands: the clipboard, Delete, Undo and Redo, Select All,
// find and replace, and the context menu.

namespace {

constexpr auto CommandTimeout = 10s;

bool ClipboardHasPageData()
{
    // The clipboard may offer no data object at all. An image without text or HTML does not enable
    // Paste.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasHtml());
}

} // namespace

// True means the id belongs to the view, even when a read-only page made it do nothing. False lets
// ShowContextMenu hand the id to the main window, as happens with SaveCommand, which is only
// answered for in UpdateCommand.
bool CXHtmlEditor::OnCommand(int id)
{
    switch (id) {
    case CopyCommand:
        Copy();
        return true;
    case SelectAllCommand:
        m_browser->triggerPageAction(QWebEnginePage::SelectAll);
        return true;
    case CutCommand:
    case ClearCommand:
        if (!IsEditable())
            RefuseReadOnly();
        else if (id == CutCommand)
            RunRecorded(std::make_unique<CXHtmlCutUndo>());
        else
            RunRecorded(std::make_unique<CXHtmlDeleteUndo>());
        return true;
    // Paste goes straight to the engine and puts no record in m_undo, unlike Cut and Delete.
    case PasteCommand:
        if (IsEditable())
            m_browser->triggerPageAction(QWebEnginePage::Paste);
        return true;
    case UndoCommand:
        Undo();
        return true;
    case RedoCommand:
        Redo();
        return true;
    case FindCommand:
        OpenFindDialog(FindDialogKind::Find);
        return true;
    case ReplaceCommand:
        if (IsEditable())
            OpenFindDialog(FindDialogKind::Replace);
        return true;
    case FindNextCommand:
    case FindPreviousCommand:
        Search(id == FindNextCommand);
        return true;
    case ReplaceNextCommand:
        ReplaceNext();
        return true;
    case SpellCheckCommand:
        return true;
    default:
        return false;
    }
}

std::optional<CCommandState> CXHtmlEditor::UpdateCommand(int id)
{
    const bool writable = IsEditable();
    if (id == CopyCommand || id == CutCommand || id == ClearCommand)
        RefreshEditState();
    // The engine's selection and the page's selected objects are separate: with one object
    // selected and no text, hasSelection() may be false while objects is 1, and Copy is still
    // enabled.
    const bool selected = m_browser->page()->hasSelection() || m_editState.objects > 0;
    switch (id) {
    case CopyCommand:
        return CCommandState { selected };
    case CutCommand:
    case ClearCommand:
        return CCommandState { writable && selected };
    case PasteCommand:
        return CCommandState { writable && ClipboardHasPageData() };
    case SelectAllCommand:
    case FindCommand:
    case SpellCheckCommand:
        return CCommandState { true };
    case ReplaceCommand:
        return CCommandState { writable };
    case FindNextCommand:
    case FindPreviousCommand:
    case ReplaceNextCommand: {
        const CFindSettings* settings = CFindSettings::Instance();
        const bool canFind = settings && !settings->FindWhat().isEmpty();
        return CCommandState { canFind && (id != ReplaceNextCommand || writable) };
    }
    case UndoCommand:
        RefreshEditState();
        // Must come before m_undo is read, or the command could carry the name of a step that is
        // no longer the latest.
        DropStaleRecords();
        if (!m_undo.empty())
            return CCommandState { writable, false, m_undo.back()->GetUndoText() };
        return CCommandState { writable && m_editState.canUndo, false, PlainUndoText.toString() };
    case RedoCommand:
        RefreshEditState();
        return CCommandState { writable && m_editState.canRedo, false, PlainRedoText.toString() };
    case SaveCommand: {
        // The document saves; edits still only in the page count as changes.
        // A script may change the page and send Save at once: the page is
        // asked then, as what it told before may not know of the change.
        if (const CSourceDoc* document = SourceDocument(); document && !document->IsSaveEnabled()) {
            // The wait may destroy the view, so nothing of it is read before this check, and the
            // document is looked up again below.
            QPointer<CXHtmlEditor> self(this);
            CatchUpEditState();
            if (!self)
                return std::nullopt;
        }
        RefreshEditState();
        const CSourceDoc* document = SourceDocument();
        return CCommandState { document && (document->IsSaveEnabled() || (writable && m_editState.changed)) };
    }
    default:
        return std::nullopt;
    }
}

void CXHtmlEditor::ShowContextMenu(const QPoint& position)
{
    static constexpr CCommandMenuItem Items[] = { { OpenAboveCommand, u"Open Above..." },
        { CloseCommand, u"&Close" }, { 0, {} }, { SaveCommand, u"&Save" }, { SaveAsCommand, u"Save &As..." },
        { SaveCopyAsCommand, u"Save &Copy As..." }, { SaveAllCommand, u"Sa&ve All" },
        { CloseAllCommand, u"Cl&ose All" }, { 0, {} }, { CutCommand, u"Cu&t" }, { CopyCommand, u"&Copy" },
        { PasteCommand, u"&Paste" } };
    // The view's own commands run here; the others (saving, closing, the
    // document's) go the way of the main window's menu.
    const int id = ChooseMenuCommand(Items, m_browser->mapToGlobal(position), *this, *this);
    // Zero means nothing was chosen; the separators in Items carry it too.
    if (id != 0 && !OnCommand(id))
        MainFrameRequests().RunCommand(id);
}

// The selected objects as the page's copy gives them, else the selected text.
void CXHtmlEditor::Copy()
{
    QPointer<CXHtmlEditor> self(this);
    const CBrowserControlSite::PageCallResult copied
        = m_browser->Site()->RunScriptAndWait(visualscript::CopySelectedObjects(), CommandTimeout);
    // A failed call, a timeout and an answer of false all end in the engine's own copy.
    if (self && !(copied.Succeeded() && copied.value.toBool()))
        m_browser->triggerPageAction(QWebEnginePage::Copy);
}

void CXHtmlEditor::RunRecorded(std::unique_ptr<CXHtmlUndoRecord> record)
{
    QPointer<CXHtmlEditor> self(this);
    ++m_editStateGeneration; // an answer on its way tells of the page before this step
    // Do runs first and the view is checked after it, since the step may outlast the view. A step
    // that failed leaves no record.
    if (!record->Do(*m_browser->Site()) || !self)
        return;
    // The steps before stay the view's only while this one follows them at once.
    if (!m_undo.empty() && m_undo.back()->EditCount() != record->CountBefore())
        m_undo.clear();
    // Example for the check above: if the last record ended at edit count 3 and this one started
    // at 3, both stay. Had it started at 5, two other edits would lie between, and undoing through
    // the records would skip them.
    m_undo.push_back(std::move(record));
    // Sets the count at once. With the old count, the next DropStaleRecords could throw away the
    // record just added.
    SetEditCount(m_undo.back()->EditCount());
}

void CXHtmlEditor::Undo()
{
    if (!IsEditable())
        return;
    QPointer<CXHtmlEditor> self(this);
    if (!m_undo.empty()) {
        // Taken off the stack before it runs, so that the record outlives the view and a command
        // arriving during the wait does not find it again.
        std::unique_ptr<CXHtmlUndoRecord> record = std::move(m_undo.back());
        m_undo.pop_back();
        ++m_editStateGeneration;
        if (const std::optional<int> count = record->Undo(*m_browser->Site())) {
            if (self) {
                SetEditCount(*count);
                // SetEditCount assumes there is still something to undo and leaves canRedo alone,
                // so the page is asked for the real values.
                RefreshEditState();
            }
            return;
        }
        // The page made other steps since: the engine's undo takes back its latest.
        if (!self)
            return;
        // The older records lie beneath those other steps as well, so none of them can be undone
        // in its turn.
        m_undo.clear();
    }
    m_browser->Site()->RunScriptAndWait(visualscript::Undo(), CommandTimeout);
    if (self)
        RefreshEditState();
}

// A redone step is the engine's alone: no record returns to m_undo, so undoing it again shows the
// plain text.
void CXHtmlEditor::Redo()
{
    if (!IsEditable())
        return;
    QPointer<CXHtmlEditor> self(this);
    m_browser->Site()->RunScriptAndWait(visualscript::Redo(), CommandTimeout);
    if (self)
        RefreshEditState();
}

void CXHtmlEditor::RefuseReadOnly()
{
    // Only the first refusal sends the notice, with a beep if that returns false. Later ones just
    // set the status text.
    if (m_refusals++ == 0 && !ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
        QApplication::beep();
    // The document may be edited and only this page may not: the notice's
    // reason, not the Edit File command, tells the user what to do.
    const CSourceDoc* document = SourceDocument();
    const bool pageOnly = m_storeRefusal && document && !document->IsEditingDisabled();
    MainFrameRequests().SetStatusText(pageOnly ? m_readOnlyNotice->text() : CEditRefusal::Text());
}

void CXHtmlEditor::RefreshEditState()
{
    // One question at a time: UpdateCommand may run often, and an answer already due serves them
    // all.
    if (m_editStateAsked || m_loading || !m_baseline)
        return;
    m_editStateAsked = true;
    QPointer<CXHtmlEditor> self(this);
    const int generation = m_editStateGeneration;
    // Counted before asking. If the count is 7 here and a script's call makes it 8 before the
    // answer, 7 is stored and CatchUpEditState sees the difference and asks again.
    const int calls = m_browser->Site()->PageCallCount();
    m_browser->page()->runJavaScript(visualscript::EditState(), QWebEngineScript::MainWorld,
        [self, generation, calls](const QVariant& answer) {
            if (!self)
                return;
            // Cleared even when the answer is then dropped as stale, or no further question would
            // be sent.
            self->m_editStateAsked = false;
            if (generation == self->m_editStateGeneration && self->TakeEditState(answer))
                self->m_editStateCalls = calls;
        });
}

void CXHtmlEditor::CatchUpEditState()
{
    CBrowserControlSite* site = m_browser->Site();
    // A change already known is enough to enable Save, and an unchanged call count means no call
    // of the program has touched the page since, so neither case is worth a wait.
    if (m_loading || !m_baseline || !IsEditable() || m_editState.changed
        || m_editStateCalls == site->PageCallCount())
        return;
    ++m_editStateGeneration; // an answer on its way is older than this one
    QPointer<CXHtmlEditor> self(this);
    const CBrowserControlSite::PageCallResult answer
        = site->RunScriptAndWait(visualscript::EditState(), CommandTimeout);
    if (self && answer.Succeeded() && TakeEditState(answer.value))
        m_editStateCalls = site->PageCallCount();
}

bool CXHtmlEditor::TakeEditState(const QVariant& answer)
{
    const QVariantList state = answer.toList();
    // The values are matched by position to the fields of EditState. Anything else, such as the
    // empty list a null answer gives, leaves the last state standing.
    if (state.size() != 5)
        return false;
    m_editState
        = { state[0].toInt(), state[1].toBool(), state[2].toBool(), state[3].toInt(), state[4].toBool() };
    DropStaleRecords();
    return true;
}

void CXHtmlEditor::SetEditCount(int count)
{
    // This count is newer than any answer still on its way, which would otherwise put the old one
    // back.
    ++m_editStateGeneration;
    m_editState.count = count;
    m_editState.canUndo = true;
}

void CXHtmlEditor::DropStaleRecords()
{
    // Looking at the newest record is enough: RunRecorded keeps only steps that followed each
    // other directly, so once the newest is not the latest step, no older one is.
    if (!m_undo.empty() && !m_undo.back()->IsLatest(m_editState.count))
        m_undo.clear();
}
