/*
 * Joins one script object to a page view, a web edit view or both, and turns script calls into
 * work on them. AttachWindow and AttachView change the bindings and tell the views on either side;
 * the mutex guards the stored pointers and the signature, not the widgets. Members fetch a binding
 * through Window or View and use the widget inside RunOnUiThread, testing it there because it may
 * have been destroyed meanwhile. Their locals are filled by reference, so that work must end
 * before the member returns.
 */
#include "scripting/objects/web/WebEdit.h"

#include "base/ScriptArguments.h"
#include "browser/LumenView.h"
#include "browser/WebDoc.h"
#include "browser/WebEditUndoRecord.h"
#include "documents/MultiDocTemplate.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/PointRect.h"

#include <QMdiSubWindow>
#include <QMetaObject>

using namespace platform;
using namespace Qt::StringLiterals;

// The factory in the last argument can make an object that is bound to nothing yet, so members
// have to cope with both bindings being null.
const RuntimeClass CXWebEdit::classCXWebEdit { "CXWebEdit", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXWebEdit> };
static const RegisterRuntimeClass registerWebEdit(CXWebEdit::classCXWebEdit);

// Views still bound are told to let go before the members are destroyed, since they were handed
// this object's address. With both pointers null there is nobody to tell, and the trip to the
// user-interface thread is spared.
CXWebEdit::~CXWebEdit()
{
    if (Window() || View())
        RunOnUiThread([this] { Unbind(); });
}

void CXWebEdit::Unbind()
{
    AttachWindow(nullptr);
    AttachView(nullptr);
}

const MemberTable& CXWebEdit::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXWebEdit::GetSignature, &CXWebEdit::SetSignature>(u"signature"), // 1
        Property<&CXWebEdit::GetModified, &CXWebEdit::SetModified>(u"modified"), // 2
        ReadOnlyProperty<&CXWebEdit::GetType>(u"type"), // 3
        ReadOnlyProperty<&CXWebEdit::GetEditorPath>(u"editorPath"), // 4
        Property<&CXWebEdit::GetDestinationPath, &CXWebEdit::SetDestinationPath>(u"destinationPath"), // 5
        ReadOnlyProperty<&CXWebEdit::GetFileFilter>(u"fileFilter"), // 6
        ReadOnlyProperty<&CXWebEdit::GetFileFilterDescription>(u"fileFilterDescription"), // 7
        ReadOnlyProperty<&CXWebEdit::GetOptionsFile>(u"optionsFile"), // 8
        ReadOnlyProperty<&CXWebEdit::GetEditorFolder>(u"editorFolder"), // 9
        ReadOnlyProperty<&CXWebEdit::GetFileTypeName>(u"fileTypeName"), // 10
        Property<&CXWebEdit::GetName, &CXWebEdit::SetName>(u"name"), // 11
        Property<&CXWebEdit::GetWindowRect, &CXWebEdit::SetWindowRect>(u"windowRect"), // 12
        Property<&CXWebEdit::GetProcessDialogMessages, &CXWebEdit::SetProcessDialogMessages>(
            u"processDialogMessages"), // 13
        Method<&CXWebEdit::GetScripts>(u"getScripts"), // 14
        Method<&CXWebEdit::PushUndoCommand>(u"pushUndoCommand"), // 15
        Method<&CXWebEdit::OpenPopupTextEditor>(u"openPopupTextEditor"), // 16
        Method<&CXWebEdit::ShowPopupTextEditors>(u"showPopupTextEditors"), // 17
        Method<&CXWebEdit::ClosePopupTextEditors>(u"closePopupTextEditors"), // 18
        Method<&CXWebEdit::Close>(u"close"), // 19
        Method<&CXWebEdit::OpenUrl>(u"openUrl").Id(20),
        Method<&CXWebEdit::ReleaseEditor>(u"ReleaseEditor").Id(21),
        Method<&CXWebEdit::IsVisible>(u"isVisible").Id(22),
    };
    return table;
}

// Returns a copy, so the lock is not held while the caller uses the view. The copy turns null if
// the widget is destroyed, but does not keep it alive.
QPointer<CLumenView> CXWebEdit::Window() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

void CXWebEdit::AttachWindow(CLumenView* window)
{
    // The old view is carried out of the locked block so that both views are called with the mutex
    // free. A view that called back into a member such as GetSignature would otherwise block on a
    // mutex its own thread holds, as std::mutex is not recursive.
    QPointer<CLumenView> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_window, window);
    }
    // The old view is released before the new one is told. If both are the same view, it ends up
    // attached; the reverse order would leave it detached while still stored here.
    if (old)
        old->DetachScriptObject(this);
    if (window)
        window->AttachScriptObject(this);
}

QString CXWebEdit::GetSignature() const
{
    std::lock_guard lock(m_mutex);
    return m_signature;
}

void CXWebEdit::SetSignature(QString signature)
{
    std::lock_guard lock(m_mutex);
    m_signature = std::move(signature);
}

QPointer<CWebEdit> CXWebEdit::View() const
{
    std::lock_guard lock(m_mutex);
    return m_view;
}

void CXWebEdit::AttachView(CWebEdit* view)
{
    QPointer<CWebEdit> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_view, view);
        // Pointer and signature change under one lock, so no thread reads the new view with the
        // old signature. A view numbered 7 gives "7", replacing whatever a script had set;
        // unbinding with null leaves the signature as it was.
        if (view)
            m_signature = QString::number(view->SequenceNumber());
    }
    if (old)
        old->DetachScriptObject(this);
    if (view)
        view->AttachScriptObject(this);
}

// The page view wins when both are bound. Call this on the user-interface thread, as it walks the
// widget tree, and expect null when nothing is bound.
QWidget* CXWebEdit::PlacedWindow() const
{
    if (const QPointer<CLumenView> window = Window())
        return window->window();
    const QPointer<CWebEdit> view = View();
    if (!view)
        return nullptr;
    // A document's view sits in a frame of the document area.
    for (QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(widget))
            return widget;
    }
    // Reached when the view sits in no document frame. For a view that does, window() would give
    // the top-level window around the whole document area, so a script would move that instead of
    // the frame.
    return view->window();
}

Variant CXWebEdit::GetWindowRect() const
{
    // An unbound object answers a rectangle value built from a null QRect, of zero width and
    // height, not an empty value.
    QRect rectangle;
    RunOnUiThread([&] {
        if (QWidget* window = PlacedWindow())
            rectangle = window->geometry();
    });
    return MakeRectValue(rectangle);
}

void CXWebEdit::SetWindowRect(Variant rectangle)
{
    // An unbound object returns here before its argument is checked, so even an unsuitable
    // rectangle is ignored.
    if (!Window() && !View())
        return;
    // The cast relies on the class check made by RequireObjectParameter, which must stay in front
    // of it.
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"1"_s, rectangle, CXRect::classCXRect, u"SetWindowRect"_s));
    const QRect placed(given->GetLeft(), given->GetTop(), given->Width(), given->Height());
    RunOnUiThread([&] {
        if (const QPointer<CLumenView> window = Window())
            window->window()->setGeometry(placed);
        // The frame is placed only when no page view is bound, because PlacedWindow would
        // otherwise return the page view's window, already placed above.
        if (const QPointer<CWebEdit> view = View(); view && !Window())
            if (QWidget* frame = PlacedWindow())
                frame->setGeometry(placed);
    });
}

bool CXWebEdit::GetModified() const
{
    // A view without a document counts as unmodified, and SetModified does nothing for it.
    bool modified = false;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View(); view && view->GetDocument())
            modified = view->GetDocument()->IsModified();
    });
    return modified;
}

void CXWebEdit::SetModified(bool modified)
{
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View(); view && view->GetDocument())
            view->GetDocument()->SetModifiedFlag(modified);
    });
}

QString CXWebEdit::GetEditorPath() const
{
    QString path;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            path = view->EditorPagePath();
    });
    return path;
}

Variant CXWebEdit::GetScripts() const
{
    DispatchPtr scripts;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            scripts = view->GetScriptDispatch();
    });
    // A null dispatch pointer is answered as an empty value, not as a value that wraps null.
    return scripts ? Variant(scripts) : Variant();
}

QString CXWebEdit::GetEditorFolder() const
{
    QString folder;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            folder = view->EditorFolder();
    });
    return folder;
}

QString CXWebEdit::GetOptionsFile() const
{
    return GetEditorFolder() + u"/options.map"_s;
}

QString CXWebEdit::GetDestinationPath() const
{
    QString path;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View(); view && view->GetDocument())
            path = view->GetDocument()->GetPathName();
    });
    return path;
}

void CXWebEdit::SetDestinationPath(QString path)
{
    // An empty path is ignored, so a script cannot clear the document's path this way.
    if (path.isEmpty())
        return;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View(); view && view->GetDocument())
            view->GetDocument()->SetPathName(path, true);
    });
}

// The index is a DocStringIndex passed as an int. View, document and template are each tested,
// since a view may have no document and a document no template; the text stays empty if one is
// absent.
QString CXWebEdit::TemplateText(int index) const
{
    QString text;
    RunOnUiThread([&] {
        const QPointer<CWebEdit> view = View();
        if (view && view->GetDocument() && view->GetDocument()->GetDocTemplate())
            text = view->GetDocument()->GetDocTemplate()->DocString(static_cast<DocStringIndex>(index));
    });
    return text;
}

QString CXWebEdit::GetFileFilter() const
{
    return TemplateText(int(DocStringIndex::FilterExt));
}

QString CXWebEdit::GetFileFilterDescription() const
{
    return TemplateText(int(DocStringIndex::FilterName));
}

QString CXWebEdit::GetFileTypeName() const
{
    return TemplateText(int(DocStringIndex::FileNewName));
}

QString CXWebEdit::GetName() const
{
    QString name;
    RunOnUiThread([&] {
        const QPointer<CWebEdit> view = View();
        if (!view)
            return;
        // With a document the name is its title; without one it is the title of the top-level
        // window around the view. SetName makes the same choice, so a name is read back from the
        // place it was written to.
        if (view->GetDocument())
            name = view->GetDocument()->GetTitle();
        else
            name = view->window()->windowTitle();
    });
    return name;
}

void CXWebEdit::SetName(QString name)
{
    RunOnUiThread([&] {
        const QPointer<CWebEdit> view = View();
        if (!view)
            return;
        if (view->GetDocument())
            view->GetDocument()->SetTitle(name);
        else
            view->window()->setWindowTitle(name);
    });
}

bool CXWebEdit::GetProcessDialogMessages() const
{
    bool dialog = false;
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            dialog = view->IsDialogMode();
    });
    return dialog;
}

void CXWebEdit::SetProcessDialogMessages(bool dialog)
{
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            view->SetDialogMode(dialog);
    });
}

void CXWebEdit::PushUndoCommand(
    QString command, Variant data, Variant doFunction, Variant undoFunction, Variant repeatable)
{
    // Leaving the argument out makes the command repeatable. It is worked out here, before the hop
    // to the other thread, and captured as a plain bool.
    const bool mayRepeat = repeatable.IsMissing() || VariantToBool(repeatable, true);
    RunOnUiThread([&] {
        // The new entry takes over the data and both functions and is itself handed to the view.
        // With no view bound nothing is moved, and the arguments are released when the call
        // returns.
        if (const QPointer<CWebEdit> view = View())
            view->PushUndo(std::make_unique<CWebEditUndoEntry>(
                command, mayRepeat, std::move(data), std::move(doFunction), std::move(undoFunction)));
    });
}

Variant CXWebEdit::OpenPopupTextEditor(Variant load, QString title, bool readOnly, Variant fileType,
    Variant rectangle, Variant store, Variant data)
{
    // The rectangle is required and is checked before the view is looked up, so an unbound object
    // checks it too, unlike SetWindowRect.
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"5"_s, rectangle, CXRect::classCXRect, u"openPopupEditor"_s));
    const QRect placed(given->GetLeft(), given->GetTop(), given->Width(), given->Height());
    // A missing file type becomes ".txt", which is also the fallback given for the conversion.
    const QString type = fileType.IsMissing() ? u".txt"_s : VariantToText(u".txt"_s, fileType);
    Variant editor;
    RunOnUiThread([&] {
        // The answer stays empty both when no view is bound and when the view opens no editor.
        if (const QPointer<CWebEdit> view = View())
            if (CSourceEdit* opened = view->OpenPopupEditor(
                    type, title, readOnly, placed, std::move(load), std::move(store), std::move(data)))
                editor = Variant(opened->GetEditorDispatch(true));
    });
    return editor;
}

void CXWebEdit::ShowPopupTextEditors(bool show)
{
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            view->ShowPopupEditors(show);
    });
}

void CXWebEdit::ClosePopupTextEditors()
{
    RunOnUiThread([&] {
        if (const QPointer<CWebEdit> view = View())
            view->ClosePopupEditors();
    });
}

void CXWebEdit::Close(Variant post)
{
    // The bindings are copied first, so the posted work acts on the views bound at the time of the
    // call even if the object is bound elsewhere meanwhile.
    const QPointer<CLumenView> window = Window();
    const QPointer<CWebEdit> view = View();
    // Closing is queued unless the script asks otherwise: close() and close(true) let the running
    // event finish first, while close(false) closes within the call.
    const bool later = post.IsMissing() || VariantToBool(post, true);
    RunOnUiThread([&] {
        std::vector<QPointer<QWidget>> frames;
        if (window)
            frames.emplace_back(window->window());
        if (view) {
            // A document's view closes with its document; any other with its window.
            if (CDocument* document = view->GetDocument()) {
                // The document is a raw pointer and may be gone when a queued call runs. It is
                // therefore only compared until the view, held by a QPointer, is known to exist
                // and still to show that document.
                auto close = [document, view] {
                    if (view && view->GetDocument() == document)
                        document->OnCloseDocument();
                };
                if (later)
                    QMetaObject::invokeMethod(view, close, Qt::QueuedConnection);
                else
                    close();
            } else {
                frames.emplace_back(view->window());
            }
        }
        // Closing the document or an earlier frame may destroy a later one, so each pointer is
        // tested again just before use.
        for (const QPointer<QWidget>& frame : frames) {
            if (!frame)
                continue;
            if (later)
                QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
            else
                frame->close();
        }
    });
}

void CXWebEdit::OpenUrl(QString url)
{
    const QPointer<CLumenView> window = Window();
    const QPointer<CWebEdit> view = View();
    RunOnUiThread([&] {
        // Both views are sent to the address when both are bound; neither takes precedence here,
        // as the page view does for placement and visibility.
        if (view)
            view->OpenPage(url, true, false);
        if (window)
            window->NavigateTo(url, url);
    });
}

std::int32_t CXWebEdit::ReleaseEditor(QString)
{
    // The views let go of the object too: one that kept it would call it
    // after a script has dropped it.
    RunOnUiThread([this] { Unbind(); });
    return 0;
}

Variant CXWebEdit::IsVisible() const
{
    bool visible = false;
    const QPointer<CLumenView> window = Window();
    const QPointer<CWebEdit> view = View();
    // A page view that exists decides alone: if it is hidden the answer is false, even when the
    // web edit view is showing. With neither view the answer is false as well.
    RunOnUiThread([&] { visible = window ? window->isVisible() : view && view->isVisible(); });
    return Variant(visible);
}
