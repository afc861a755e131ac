#pragma once

#include "platform/RuntimeClass.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <optional>
#include <vector>

class CDocument;
class CDocumentFrame;
class CMultiDocTemplate;
class QWidget;
struct CTextPos;

// What a document asks of a view that shows it. The editor views implement
// it; the document calls up only through it, and every call has a harmless
// default so that a view kind implements what it has. Views are created by
// class name (the template's view class) and owned by their frame. UI thread.
class CDocumentView {
public:
    virtual ~CDocumentView();

    CDocument* GetDocument() const noexcept { return m_document; }
    virtual QWidget* ViewWidget() = 0;
    bool IsViewVisible();
    // The view's script object (the editor object scripts receive); null when
    // it has none and `create` is false.
    virtual platform::DispatchPtr GetEditorDispatch(bool create);
    // A source editor view (the base of every language editor).
    virtual bool IsSourceEditor() const { return false; }
    // The view's tab width; 0 for the program's tab size.
    virtual int TabWidth() const { return 0; }
    virtual bool ReformatOnLoad() const { return false; }

    // ---- what the document tells its views ----
    virtual void ConfigureFromTemplate() { }
    virtual void OnInitialUpdate() { }
    // Hands the edits the view holds of its own to the document (the visual
    // editor stores its page into the source): false when it holds edits it
    // could not hand in, having told the user why, so that no save or close
    // goes on as if they were in the text.
    virtual bool SaveDerivedFile() { return true; }
    // The text was read again from disk: end a mouse selection, repaint all,
    // forget undo and redo.
    virtual void DocumentDidReload() { }
    // The document was saved under its own name: the text as it stands is on disk.
    virtual void DocumentDidSave() { }
    // Line lengths or the line count changed: text area and scroll bars.
    virtual void DocumentNeedsLayout() { }
    virtual void CaretDidMove() { }
    virtual void LinesNeedRepaint(int firstLine, int lastLine);
    virtual void ReformatFile() { }
    virtual void ExpandFold(int line);
    virtual void SelectLine(int oneBasedLine);
    virtual void SelectLineColumns(int oneBasedLine, int fromColumn, int toLine, int toColumn);
    virtual void SelectRange(const CTextPos& from, const CTextPos& to);
    virtual void ScrollLineIntoView(int line);
    // The document is about to let the view go (the view still has it).
    virtual void ViewLeavesDocument() { }
    // Whether the document may be edited changed (the Edit File command, a
    // script, a file that became read-only).
    virtual void EditingPermissionChanged() { }

    // ---- edits a view holds of its own (the visual editor's page) ----
    // Whether the view holds edits that a store (SaveDerivedFile) would
    // write into the document's text: until then they are unsaved text, and
    // the document counts as modified.
    virtual bool HoldsUnstoredEdits() const { return false; }
    // The document's text, lines joined by "\n", as the view's store would
    // make it; nothing when the view holds nothing it could store. The
    // document does not change.
    virtual std::optional<QString> UnstoredText() const { return std::nullopt; }

private:
    friend class CDocument;
    CDocument* m_document = nullptr;
};

// What a frame creation needs to know besides the document.
struct CFrameCreateContext {
    QString viewClass;
    CMultiDocTemplate* docTemplate = nullptr;
    CDocumentFrame* otherFrame = nullptr;
    QString path;
    bool visible = true;
};

// A window that holds views of one document: the editor child frame and
// the layout frame implement it. Created by class name; it places itself in
// the main window's document area. UI thread.
class CDocumentFrame {
public:
    virtual ~CDocumentFrame();
    // Builds the frame's views for the document; false when it cannot.
    virtual bool LoadFrame(CDocument& document, const CFrameCreateContext& context) = 0;
    virtual void SetFrameTitle(const QString& title) = 0;
    // Shows, enables and (with `activate`) activates the frame.
    virtual void BringForward(bool activate) = 0;
    virtual bool IsFrameVisible() const = 0;
    virtual CDocumentView* ActiveView() const = 0;
    // Closes the window without asking anything; the frame goes.
    virtual void DestroyFrame() = 0;
    virtual CDocument* FrameDocument() const = 0;
    // The document is being deleted while the frame still stands (at exit).
    virtual void DocumentDidGo() = 0;
    // Rebuilds the caption and the window tab's title.
    virtual void UpdateFrameTitle() = 0;

    // The window's number among the visible windows of its document, as
    // CDocument::UpdateFrameCounts gives it: 1, 2, ... when there are
    // several, 0 when it is the only one, -1 when it is not counted.
    int WindowNumber() const noexcept { return m_windowNumber; }
    void SetWindowNumber(int number) noexcept { m_windowNumber = number; }

private:
    int m_windowNumber = -1;
};

// The document window that holds a view's window: the first frame among
// its parents; a dock widget on the way answers with the frame it holds
// (null when it holds none). Null when there is neither.
CDocumentFrame* FindHostFrameOrBar(QWidget* viewWindow);

// The MFC-style document: a path, a title, a modified flag, the template it
// belongs to, and its views and frames. Created by class name through its
// template, which owns it; closing it (OnCloseDocument) destroys its frames
// and lets the template delete it. UI thread only.
class CDocument : public platform::Object {
public:
    static const platform::RuntimeClass classCDocument;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCDocument; }

    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    CMultiDocTemplate* GetDocTemplate() const noexcept { return m_template; }
    void SetDocTemplate(CMultiDocTemplate* docTemplate) noexcept { m_template = docTemplate; }

    const QString& GetPathName() const noexcept { return m_pathName; }
    const QString& GetTitle() const noexcept { return m_title; }
    virtual void SetTitle(const QString& title);
    virtual void SetPathName(const QString& path, bool addToRecent);

    // The name that a window's tab shows in place of the document's file or
    // title (the title of the page a viewer shows); empty: those.
    virtual QString ShortName() const { return QString(); }

    virtual bool IsModified() const { return ModifiedFlag(); }
    virtual void SetModifiedFlag(bool modified) { StoreModified(modified); }
    // Whether the content differs from what was last saved or loaded. A
    // document with an undo history keeps this in the history's save point.
    virtual bool ModifiedFlag() const noexcept { return m_modified; }

    // ---- views and frames ----
    void AddView(CDocumentView* view);
    void RemoveView(CDocumentView* view);
    const std::vector<CDocumentView*>& Views() const noexcept { return m_views; }
    CDocumentView* FirstView() const noexcept { return m_views.empty() ? nullptr : m_views.front(); }
    void AddFrame(CDocumentFrame* frame);
    void RemoveFrame(CDocumentFrame* frame);
    const std::vector<CDocumentFrame*>& Frames() const noexcept { return m_frames; }
    CDocumentFrame* FirstFrame() const noexcept { return m_frames.empty() ? nullptr : m_frames.front(); }

    // ---- life ----
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Destroys the frames, empties the document and, when it belongs to a
    // template and auto-delete is on, deletes it: nothing may touch the
    // document after this returns.
    virtual void OnCloseDocument();
    virtual void DeleteContents() { }
    // Asks whether to save a modified document: true when the caller may go
    // on (saved, changes dropped or nothing to save), false on Cancel.
    virtual bool SaveModified();
    // Views holding edits of their own (the visual editor) hand them in, so
    // that the question about unsaved changes covers them; those of one
    // window when one is given. False when one could not (SaveDerivedFile).
    bool CollectViewEdits(const CDocumentFrame* frame = nullptr);
    // Whether a view holds edits not yet handed in (HoldsUnstoredEdits).
    bool ViewsHoldUnstoredEdits() const;
    // Whether `frame` may close: at once while the document shows in
    // several numbered windows, else after the question about unsaved
    // changes (false on Cancel).
    virtual bool CanCloseFrame(CDocumentFrame* frame);
    // Numbers the windows of the visible views (see WindowNumber) and
    // updates their titles. Called whenever a window shows, hides or goes.
    virtual void UpdateFrameCounts();
    // File > Close where the view leaves it to the document: after the
    // question about unsaved changes the document goes with all its
    // windows; Cancel keeps it.
    void OnFileClose();
    // Only an idle document may close: one that is not being read, saved or
    // closed just now.
    virtual bool IsIdle() const { return true; }
    virtual bool DoSave(const QString& path, bool replace);
    virtual bool DoFileSave();
    virtual void OnIdle() { }

    bool IsAutoDelete() const noexcept { return m_autoDelete; }
    void SetAutoDelete(bool autoDelete) noexcept { m_autoDelete = autoDelete; }
    bool IsEmbedded() const noexcept { return m_embedded; }
    void SetEmbedded(bool embedded) noexcept { m_embedded = embedded; }

protected:
    // Where the modified state is kept; every change of it comes here.
    virtual void StoreModified(bool modified) { m_modified = modified; }
    // Sets the path without the side effects of SetPathName.
    void SetPathDirect(const QString& path) { m_pathName = path; }
    void SetTitleDirect(const QString& title) { m_title = title; }

private:
    CMultiDocTemplate* m_template = nullptr;
    QString m_pathName;
    QString m_title;
    std::vector<CDocumentView*> m_views; // not owned: frames own their views
    std::vector<CDocumentFrame*> m_frames; // not owned: Qt parents own frames
    bool m_modified = false; // unless StoreModified keeps it elsewhere
    bool m_autoDelete = true;
    bool m_embedded = false;
};
