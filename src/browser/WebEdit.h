#pragma once

#include "browser/BrowserPrinting.h"
#include "browser/WebEditUndoRecord.h"
#include "documents/Document.h"
#include "documents/FileDropTarget.h"
#include "documents/FindReplaceDialog.h"
#include "documents/ViewCommandTarget.h"
#include "platform/RuntimeClass.h"
#include "platform/automation/DispatchRef.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CBrowserView;
class CPageCommandStates;
class CPopupFrameWnd;
class CSourceEdit;
class CWebDoc;
class CWebEdit;
class QKeyEvent;

// The script object a web edit view hands its page when the page starts
// ("Application_Init"): made by class name ("CXWebEdit") and bound to the
// view through this, since the script objects live above the views.
class CWebEditHostBinding {
public:
    virtual ~CWebEditHostBinding() = default;
    virtual void AttachView(CWebEdit* view) = 0;
};

// A view whose editor is a web page: the page of a script-defined file kind
// edits its file, a script dialog's page runs as a dialog. The program's
// editing, saving and closing become calls of the page's functions (the
// page-function protocol: "File_Save", "Edit_Copy", ...); where the page has
// no clipboard function the browser's own command runs. A page may decide
// whether Copy, Cut and Delete are enabled, checked or named
// ("Edit_Copy_Update" ...); it answers later than the program asks, so the
// menus show its last answer (PageCommandStates.h). The page records its
// steps in the view's undo list through the host object, and the program's
// Undo, Redo and Repeat call back into it. Only a trusted page (the program's
// own folders, or one the user trusts) is called: any other page shows, but
// the view treats it as a page without functions. Files dropped on the view
// go to the page ("Edit_OnDropFile"); those it does not take open as
// documents, and the page itself never leaves for a dropped file. UI thread
// only.
class CWebEdit : public QWidget,
                 public CDocumentView,
                 public CViewCommandTarget,
                 public CFindReplaceClient,
                 public CFileDropTarget,
                 public platform::Object {
    Q_OBJECT

public:
    static constexpr int UndoCommand = 57643;
    static constexpr int RedoCommand = 57644;
    static constexpr int RepeatCommand = 57640;
    static constexpr int SaveCommand = 57603;
    static constexpr int SaveCopyAsCommand = 57611;
    static constexpr int ClearCommand = 57632;
    static constexpr int CopyCommand = 57634;
    static constexpr int CutCommand = 57635;
    static constexpr int FindCommand = 57636;
    static constexpr int FindNextCommand = 40066;
    static constexpr int FindPreviousCommand = 40067;
    static constexpr int PasteCommand = 57637;
    static constexpr int ReplaceCommand = 57641;
    static constexpr int SelectAllCommand = 57642;
    static constexpr int BackCommand = 40308;
    static constexpr int ForwardCommand = 40309;
    static constexpr int PreviousPageCommand = 40311;
    static constexpr int NextPageCommand = 40312;
    static constexpr int RefreshCommand = 40364;
    static constexpr int PrintCommand = 57607;
    static constexpr int PageSetupCommand = 57606;
    static constexpr int OpenAboveCommand = 40289;

    static const platform::RuntimeClass classCWebEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCWebEdit; }

    CWebEdit();
    ~CWebEdit() override;

    QWidget* ViewWidget() override { return this; }
    CBrowserView& Browser() const noexcept { return *m_browser; }
    void OnInitialUpdate() override;

    // Shows an editor page (a file, a path the script folders resolve, or an address).
    void NavigateFile(const QString& path);
    // Shows an address; with `showWhenLoaded` the view shows itself once the page has started.
    void OpenPage(const QString& address, bool activate, bool showWhenLoaded);
    const QString& EditorPagePath() const noexcept { return m_editorPagePath; }
    const QString& EditorFolder() const noexcept { return m_editorFolder; }
    int SequenceNumber() const noexcept { return m_sequenceNumber; }
    bool IsDialogMode() const noexcept { return m_dialogMode; }
    void SetDialogMode(bool dialog) noexcept { m_dialogMode = dialog; }
    // The view shows itself once the page has started.
    void SetShowWhenLoaded(bool show) noexcept { m_showWhenLoaded = show; }
    // Whether the page has started (its "Application_Init" ran); PageInitialized tells when.
    bool IsPageInitialized() const noexcept { return m_initialized; }
    // Brings the view (its frame or window) forward and gives the page the focus.
    void Activate();
    CWebDoc* WebDocument() const;

    // ---- the page-function protocol, for the document ----
    bool SavePage(bool autoSave, const QString& path);
    void ClosePage();
    void ReloadPage(const QString& path);
    bool NotifyReadOnlyChange(bool readOnly);
    // The page's script for the program's scripts: its functions as members;
    // null for a page that is not trusted.
    platform::DispatchPtr GetScriptDispatch() const;
    // Each file goes to the page's "Edit_OnDropFile" (name, point); a
    // non-zero answer takes it.
    QStringList TakeDroppedFiles(const QStringList& files, const QPoint& point) override;

    // ---- the page's undo list ----
    void PushUndo(std::unique_ptr<CWebEditUndoRecord> record);
    void ClearUndo();
    const CWebEditUndoList& UndoList() const noexcept { return *m_undo; }

    // ---- popup editors over the page ----
    // Opens a mini editor for a piece of the page's content: an editor of the
    // document kind of `fileType` (".txt" when empty) in a framed window at a
    // rectangle of the view, filled by the `load` callback; `store` takes a
    // modified text back. Null when the kind does not exist.
    CSourceEdit* OpenPopupEditor(const QString& fileType, const QString& title, bool readOnly,
        const QRect& rectangle, platform::Variant load, platform::Variant store, platform::Variant data);
    void ShowPopupEditors(bool show);
    // Closes every popup editor (each gives its text back first).
    void ClosePopupEditors();
    // A popup editor's text changed: the page's document is modified.
    void PopupTextModified();
    std::vector<CPopupFrameWnd*> PopupFrames() const;

    // ---- commands ----
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    // The program's Find dialog over a page without its own "Edit_Find".
    void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) override;

    // ---- script objects bound to the view ----
    // Not owned: each detaches itself before it goes; those still attached
    // when the view goes are told ("ReleaseEditor" with the document's path).
    void AttachScriptObject(platform::Dispatch* object);
    void DetachScriptObject(platform::Dispatch* object);

signals:
    void PageInitialized();

protected:
    // Files dragged over the page are the view's, not the engine's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LocalPageAddress {
        QString path;
        QString fragment; // empty: none
    };
    static LocalPageAddress LocalPage(const QString& address);
    QUrl PageUrl(const QString& address);
    void PageLoaded(bool ok);
    void InitializePage();
    // Calls a page function; absent answers are remembered for the
    // functions the protocol looks up once.
    bool HasPageFunction(const QString& name);
    void RunEditCommand(const QString& function, int webAction);
    // The page's update function for Copy, Cut or Delete, where it has one.
    std::optional<QString> PageUpdateFunction(int id) const;
    // Copy, Cut and Delete: by the page's update function where it has one.
    CCommandState UpdateEditCommand(int id);
    bool IsKeyOfCommandThePageTurnedOff(const QKeyEvent& key);
    // The kind's context menu with the page's own items for this showing.
    void ShowContextMenu(const QPoint& position);
    void Undo();
    void Redo();
    void Repeat();

    CBrowserView* m_browser; // a child of this widget
    CBrowserPrinting m_printing;
    QString m_pageAddress;
    QString m_editorPagePath;
    QString m_editorFolder;
    std::map<QString, bool> m_functions; // the protocol's functions looked up once: present or not
    std::shared_ptr<CWebEditUndoList> m_undo; // shared, so that a step running in the page keeps it
    std::shared_ptr<CPageCommandStates> m_commandStates; // shared, so that a late answer finds it gone
    std::vector<platform::Dispatch*> m_scriptObjects; // attached, not owned
    std::vector<QPointer<CPopupFrameWnd>> m_popupFrames; // child windows, in opening order
    int m_sequenceNumber;
    int m_pageNumber; // the view's page in CPageMemory
    bool m_showWhenLoaded = false;
    bool m_topLoaded = false;
    bool m_initialized = false;
    bool m_dialogMode = false;
    bool m_builtInFind = false; // the page has no "Edit_Find": the program's Find serves it
};
