#pragma once

#include "documents/CommandState.h"
#include "documents/Document.h"
#include "documents/ViewCommandTarget.h"
#include "platform/RuntimeClass.h"
#include "platform/automation/DispatchRef.h"

#include <QAbstractScrollArea>
#include <functional>
#include <optional>
#include <vector>

class CEditorMultiDocTemplate;
class CEditorsDoc;
class CEditorsDoc;

// The base of every editor view: the source editor, the language editors over
// it, the plain editor and the mini editors. It is a scroll area whose
// viewport the derived view paints, and it gives every editor the same
// services: the script editor object made on first use, the two questions
// whether the text may change, the drop-target switch, the show-white-space
// switch, template script commands, and the window-tab commands. Created by
// class name through the document templates; owned by its frame. UI thread.
class CEditorsView : public QAbstractScrollArea,
                     public CDocumentView,
                     public CViewCommandTarget,
                     public platform::Object {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCEditorsView;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCEditorsView; }

    // Command ids the base view answers.
    static constexpr int CloseCommand = 57602;
    static constexpr int CloseViewCommand = 35070;
    static constexpr int MoveTabFirstCommand = 40342;
    static constexpr int MoveTabLastCommand = 40343;
    static constexpr int MoveTabNextCommand = 40344;
    static constexpr int MoveTabPreviousCommand = 40345;
    static constexpr int SortTabsCommand = 40346;
    static constexpr int SynchronizeCommand = 40367;
    static constexpr int ShowWhiteSpaceCommand = 40416;

    CEditorsView();
    ~CEditorsView() override;

    // ---- CDocumentView ----
    QWidget* ViewWidget() override { return this; }
    platform::DispatchPtr GetEditorDispatch(bool create) override;
    bool ReformatOnLoad() const override { return m_reformatOnLoad; }
    // The attached script objects are released while the document's path is known.
    void ViewLeavesDocument() override { ReleaseScriptObjects(); }

    // ---- the base view's own operations ----
    virtual void UpdateFont() { }
    // Asked by command updates to grey out editing commands.
    virtual bool IsEditingDisabledForUpdate() const;
    // Asked before every change of the text.
    virtual bool IsEditingDisabledForEdit() const;
    bool IsShowWhiteSpace() const noexcept { return m_showWhiteSpace; }
    void SetShowWhiteSpace(bool show);
    void SetReformatOnLoad(bool on) noexcept { m_reformatOnLoad = on; }
    CEditorsDoc* GetEditorsDocument() const;
    // The template of the view's document when it is an editor kind's; null otherwise.
    CEditorMultiDocTemplate* EditorTemplate() const;
    // A new pane of a split window: takes the reference pane's settings and
    // continues its scroll position below it (rows) or beside it (columns).
    virtual void StartAsPane(const CEditorsView& reference, bool belowReference, bool besideReference)
    {
        Q_UNUSED(reference);
        Q_UNUSED(belowReference);
        Q_UNUSED(besideReference);
    }
    // The pane on the left of this one went: this pane is the first of its row now.
    virtual void BecomeFirstPane(const CEditorsView* removed) { Q_UNUSED(removed); }
    // A page of a tabbed editor window that shows another document: a
    // preview of it made by a script, or a derived file beside it. The
    // document of this view may be edited as `editingAllowed` says and is
    // linked to `linked`.
    virtual void SetPreviewSettings(const QString& previewText, const QString& scriptPath,
        bool editingAllowed, CEditorsDoc* linked, const QString& derivedExtension)
    {
        Q_UNUSED(previewText);
        Q_UNUSED(scriptPath);
        Q_UNUSED(editingAllowed);
        Q_UNUSED(linked);
        Q_UNUSED(derivedExtension);
    }
    // The page comes forward: the preview is made again when the linked
    // document changed, a derived file is read or made.
    virtual void UpdatePreview() { }

    // ---- commands ----
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

    // ---- script objects attached to the view ----
    // The editor and lines objects that stand for this view, in attach order,
    // without duplicates. Not owned: an object detaches itself before it
    // goes, and when the view is destroyed it calls "ReleaseEditor" by name
    // on every object still attached, with the document's path, so that none
    // keeps a pointer to it.
    void AttachScriptObject(platform::Dispatch* object);
    // What the detach request answers: the objects still attached plus the
    // document's visible views, minus 1 (0: nothing else keeps the window).
    int DetachScriptObject(platform::Dispatch* object);
    bool IsScriptObjectAttached(const platform::Dispatch* object) const;

private:
    void MoveTab(int id);
    bool CanSynchronize() const;
    void Synchronize();

    void ReleaseScriptObjects();

    platform::DispatchPtr m_editorDispatch; // none until first asked for
    std::vector<platform::Dispatch*> m_scriptObjects; // attached, not owned
    bool m_showWhiteSpace = false;
    bool m_reformatOnLoad = false;
};

// A view that shows nothing: the client of frames whose view is not there.
class CEmptyView : public QWidget, public CDocumentView, public platform::Object {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCEmptyView;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCEmptyView; }
    QWidget* ViewWidget() override { return this; }
};
