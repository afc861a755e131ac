#pragma once

#include "browser/VisualSourceSync.h"
#include "documents/Document.h"
#include "documents/FindReplaceDialog.h"
#include "documents/ViewCommandTarget.h"
#include "platform/RuntimeClass.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class CBrowserView;
class CDesignRuler;
class CReadOnlyKeyGuard;
class CSourceDoc;
class CXHtmlUndoRecord;
class QLabel;
class QMdiSubWindow;
namespace platform {
class Dispatch;
}

// The visual tab of an HTML document: the page as the browser renders it,
// editable in place (the engine's design mode) while the document may be
// edited, shown read-only otherwise. The source document stays the text:
// showing the tab loads the source into the engine when the source changed
// since the last load or store, and so does activating its window; leaving
// the tab or the window, saving or closing stores
// what the user changed back into the source as one undoable step, "Visual
// Edit", replacing only the blocks that changed (VisualSourceSync.h), so
// that every byte outside them stays as it was. A store asks first when the
// source was changed meanwhile in the source tab.
//
// A page whose source could take no edit back (no body tag to store into,
// server code in the body that the page shows only as text) is shown
// read-only, with a notice above it that says why and where to edit
// instead; the source's next load decides again.
//
// Until then the page's edits are unsaved text all the same: the page tells
// of each change of its body, the view reads the body from the event loop,
// and while it differs from what the source holds the document counts as
// modified and its copies for safety hold the text a store would make,
// without a store and without an undo step.
//
// Editing in the tab is the engine's, with the engine's undo; the view's
// own Delete and Cut are engine edits too, named on the Undo command while
// they are the latest step (XHtmlUndoRecord.h). Find and Replace search the
// page's text with the program's shared find dialog and settings. A page the
// user may not edit also keeps its form fields from the keyboard
// (ReadOnlyKeyGuard.h); when the document's editing permission changes, the
// page follows at once. UI thread only.
class CXHtmlEditor : public QWidget,
                     public CDocumentView,
                     public CViewCommandTarget,
                     public CFindReplaceClient,
                     public platform::Object {
    Q_OBJECT

public:
    static constexpr int OpenAboveCommand = 40289;
    static constexpr int CloseCommand = 57602;
    static constexpr int SaveCommand = 57603;
    static constexpr int SaveAsCommand = 57604;
    static constexpr int SaveCopyAsCommand = 57611;
    static constexpr int SaveAllCommand = 32922;
    static constexpr int CloseAllCommand = 32919;
    static constexpr int ClearCommand = 57632;
    static constexpr int CopyCommand = 57634;
    static constexpr int CutCommand = 57635;
    static constexpr int FindCommand = 57636;
    static constexpr int PasteCommand = 57637;
    static constexpr int ReplaceCommand = 57641;
    static constexpr int SelectAllCommand = 57642;
    static constexpr int UndoCommand = 57643;
    static constexpr int RedoCommand = 57644;
    static constexpr int FindNextCommand = 40066;
    static constexpr int FindPreviousCommand = 40067;
    static constexpr int ReplaceNextCommand = 40215;
    static constexpr int SpellCheckCommand = 40353; // taken here so that it reaches no other view

    static const platform::RuntimeClass classCXHtmlEditor;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHtmlEditor; }

    CXHtmlEditor();
    ~CXHtmlEditor() override;

    QWidget* ViewWidget() override { return this; }
    CBrowserView& Browser() const noexcept { return *m_browser; }
    bool SaveDerivedFile() override;
    void ViewLeavesDocument() override;
    void EditingPermissionChanged() override;
    bool HoldsUnstoredEdits() const override { return m_holdsUnstoredEdits; }
    std::optional<QString> UnstoredText() const override;

    // Loads the source text into the page unless the page already shows it;
    // PageLoaded tells when a load has finished.
    void LoadFromSource();
    // Writes the user's changes back into the source; false when there was
    // nothing to store or the store was refused.
    bool StoreToSource();
    // Whether the page has finished loading the source (edits count from then).
    bool IsLoaded() const noexcept { return m_baseline && !m_loading; }
    // Whether the page may be edited: its source can take the edits back and
    // the document allows editing.
    bool IsEditable() const;
    // Why the page as last loaded is shown read-only though the document may
    // be edited: the store could take no edit of it back. Nothing otherwise.
    std::optional<CBodyStore::Outcome> StoreRefusal() const noexcept { return m_storeRefusal; }

    // ---- commands ----
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) override;
    // The view's own steps, newest last.
    const std::vector<std::unique_ptr<CXHtmlUndoRecord>>& UndoRecords() const noexcept { return m_undo; }

    // ---- design aids, for the script interface ----
    static constexpr int GridSpacing = 36; // pixels between grid lines
    // The dotted grid over the page; kept for the pages loaded later.
    void ShowGrid(bool show);
    bool IsGridShown() const noexcept { return m_gridShown; }
    // Whether dragged positioned elements snap to the grid.
    void EnableSnapTo(bool enable);
    bool IsSnapEnabled() const noexcept { return m_snapEnabled; }
    // Rulers above and left of the page (DesignRuler.h).
    void ShowRuler(bool show);
    bool IsRulerShown() const noexcept { return m_rulerShown; }
    // The tag glyphs of the program's glyph folder at the page's tags
    // (TagGlyphs.h); kept for the pages loaded later.
    void ShowGlyphs(bool show);
    bool AreGlyphsShown() const noexcept { return m_glyphsShown; }

    // ---- script objects bound to the view ----
    // Not owned: each detaches itself before it goes; those still attached
    // when the view goes are told ("ReleaseEditor" with the document's path).
    void AttachScriptObject(platform::Dispatch* object);
    void DetachScriptObject(platform::Dispatch* object);

signals:
    void PageLoaded();
    // A search of the page ended (Find Next, Find Previous, Replace Next's search).
    void FindFinished(bool found);
    // Replace All ended, having replaced that many matches.
    void ReplaceAllFinished(int count);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CSourceDoc* SourceDocument() const;
    void Loaded(bool ok);
    std::optional<QString> EngineBody();
    void TakeChanges();
    // Writes the engine's body into the source as one "Visual Edit" step,
    // asking first when the source changed since the page was loaded; false
    // when the store was refused.
    bool WriteToSource(CSourceDoc& document, const QString& current);
    // What a store of the engine's body would do to the source text (lines
    // joined by "\n"): the one computation of both the store and the copies.
    CBodyStore StoreOf(const QString& source, const QString& body) const;
    // Reads the body again once the page told of a change (BodyChangedNotice).
    void HearPageChange(const QString& message);
    // The engine's body as last read, or none while no page is loaded; the
    // document hears when what the view holds unstored changed.
    void SetPageBody(std::optional<QString> body);
    // Design mode on or off, with the key guard the other way round.
    void SetDesignMode(bool on);
    // The notice above the page, shown while the page is read-only because
    // the source could take no edit back.
    void ShowStoreRefusal();
    void FollowEditingPermission();
    // Loads when the view's window becomes the active one and stores when it stops being it.
    void FollowWindowActivation();
    // Stores once the event loop is back: the view was hidden along with the
    // window around it, while Qt walks that window's widgets.
    void StoreAfterHiding();

    // ---- commands (XHtmlEditorCommands.cpp) ----
    void ShowContextMenu(const QPoint& position);
    void Copy();
    void RunRecorded(std::unique_ptr<CXHtmlUndoRecord> record);
    void Undo();
    void Redo();
    void RefuseReadOnly();
    // Asks the page for its edit state; the answer comes later.
    void RefreshEditState();
    // Asks the page for its edit state and waits for the answer, when the
    // program's own calls into the page (a script's) may have changed it
    // since the state was last heard. Beware: the view may be gone after.
    void CatchUpEditState();
    // Takes the page's answer about its edit state; false when it is none.
    bool TakeEditState(const QVariant& answer);
    void SetEditCount(int count);
    void DropStaleRecords();

    // ---- find and replace (XHtmlEditorFind.cpp) ----
    void ApplyDesignAids();
    void OpenFindDialog(FindDialogKind kind);
    void Search(bool forward);
    void ReplaceNext();
    void ReplaceAll();

    CBrowserView* m_browser; // a child of this widget
    CDesignRuler* m_horizontalRuler; // children of this widget, hidden unless shown
    CDesignRuler* m_verticalRuler;
    CReadOnlyKeyGuard* m_keyGuard; // a child of the browser view
    QLabel* m_readOnlyNotice; // a child of this widget, hidden unless the page is unstorable
    QPointer<QMdiSubWindow> m_window; // the document window around the view, once shown
    bool m_windowActive = false;
    bool m_designMode = false; // the loaded page is in design mode
    int m_pageNumber; // this view's page in CPageMemory
    // Set by each load from the source: why no edit of this page could be
    // stored back, which keeps the page read-only until a load finds none.
    std::optional<CBodyStore::Outcome> m_storeRefusal;
    std::optional<quint32> m_sourceCrc; // of the source as last loaded or stored
    std::optional<QString> m_baseline; // the engine's body right after the last load or store
    // The engine's body as last read after the page told of a change.
    std::optional<QString> m_pageBody;
    // Moves as the baseline is asked for: an answer about the body asked
    // for before it is older than the baseline and dropped.
    int m_pageBodyGeneration = 0;
    // The page is loaded, may be edited, and its body differs from the
    // baseline: kept as a value, since the crash handler asks too.
    bool m_holdsUnstoredEdits = false;
    bool m_loading = false;
    std::vector<std::unique_ptr<CXHtmlUndoRecord>> m_undo; // the view's own steps, newest last
    // The page's edit state as last heard: the count of its steps, whether
    // the engine can undo and redo, how many objects are selected and whether
    // the body changed. An
    // answer asked for before the state was last set here is stale and dropped.
    struct EditState {
        int count = 0;
        bool canUndo = false;
        bool canRedo = false;
        int objects = 0;
        bool changed = false; // the body changed since the last load or store
    } m_editState;
    int m_editStateGeneration = 0;
    bool m_editStateAsked = false;
    // The site's page call count (CBrowserControlSite::PageCallCount) the
    // edit state was last heard at.
    int m_editStateCalls = -1;
    int m_refusals = 0; // refused edits of a document that may not be edited
    bool m_gridShown = false;
    bool m_snapEnabled = false;
    bool m_rulerShown = false;
    bool m_glyphsShown = false;
    std::vector<platform::Dispatch*> m_scriptObjects; // attached, not owned
};
