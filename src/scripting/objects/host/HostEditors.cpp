// The Host members that hand scripts the program's editors: the active one,
// one by index, and editors opened or made for a script.

#include "base/AliasFileCalls.h"
#include "base/BrowserModule.h"
#include "base/FileNames.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"

#include <QFileInfo>
#include <QHash>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The editor objects handed out by getActiveEditor and getActiveWindow, kept
// alive until scripting's clean-up, by the address of the object.
struct EditorCache {
    std::mutex mutex;
    // The key is only an address; the reference in the value keeps the object alive, so that
    // address can't be reused by another editor while its entry exists.
    QHash<const CXEditor*, DispatchRef<CXEditor>> editors; // guarded by mutex
};

EditorCache& Cache()
{
    // Built on first use; the language guarantees that this happens once even when several script
    // threads arrive together.
    static EditorCache cache;
    return cache;
}

DispatchRef<CXEditor> CachedEditorOf(CDocumentView* view)
{
    // The object is fetched before the mutex is taken, so the lock covers nothing but the
    // insertion.
    DispatchRef<CXEditor> editor = EditorObjectOfLiveView(view);
    if (!editor)
        return {};
    std::lock_guard lock(Cache().mutex);
    // Inserting the same object again replaces its entry, so repeated calls for one editor object
    // don't make the cache grow.
    Cache().editors.insert(editor.get(), editor);
    return editor;
}

void Trace(const QString& text)
{
    if (IsTraceScripts())
        WriteOutputText(u"Trace: "_s + text + u"\r\n"_s, OUTPUT_APPEND_TEXT);
}

// Turns a script's argument, a file object or text, into a path. OpenEditor and NewEditor both
// pass through here, so their trace lines show the adjusted path, not the raw argument.
QString PathArgument(const Variant& value)
{
    QString path = FileObjectPath(value).value_or(VariantToText(QString(), value));
    if (!path.isEmpty())
        FixFileNameCase(path);
    QString local;
    // A path starting with two separators is swapped for its local form only if the conversion
    // succeeds; otherwise it stays as given.
    if (path.size() > 1 && PathHelpers::StartsWithTwoSeparators(path) && UncPathToLocalPath(path, local))
        path = local;
    return path;
}

CDocumentView* ViewOfDocument(MessageResult document)
{
    // Document and view travel as integers in message replies. A zero document, meaning the open
    // failed, gives a null view without asking the main window.
    return document
        ? reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, document))
        : nullptr;
}

CDocumentView* OpenDocumentView(const QString& text, bool show);

} // namespace

void FreeScriptEditorCache()
{
    // Declared outside the locked block on purpose: the swap empties the cache under the mutex,
    // and the references are released when this map goes at the end of the function, after the
    // unlock. An editor's destruction therefore never runs with the mutex held.
    QHash<const CXEditor*, DispatchRef<CXEditor>> editors;
    {
        std::lock_guard lock(Cache().mutex);
        editors.swap(Cache().editors);
    }
}

Variant CXHost::GetActiveEditor()
{
    auto* view = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_ACTIVE_VIEW));
    const DispatchRef<CXEditor> editor = CachedEditorOf(view);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

Variant CXHost::GetActiveWindow(Variant type)
{
    const QString pattern = VariantToText(QString(), type);
    // The main window gets the address of the local pattern, which stays valid because the send
    // waits for the reply.
    auto* view = reinterpret_cast<CDocumentView*>(
        SendMainFrameMessage(WM_IDE_GET_ACTIVE_VIEW_OF_TYPE, 0, LParam(&pattern)));
    const DispatchRef<CXEditor> editor = CachedEditorOf(view);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

// A new script face for the active visual HTML editor, each time; empty
// when the active view is no visual editor.
Variant CXHost::GetActiveDHTMLEditor()
{
    if (IsInterrupted())
        return {};
    Variant object;
    RunOnUiThread([&] {
        // Only the browser library makes visual editors, so none is active while it is not loaded.
        if (IBrowserModule* browser = LoadedBrowserModule())
            object = browser->VisualEditorObjectOf(ActiveDocumentView());
    });
    return object;
}

Variant CXHost::GetEditor(Variant index, Variant windowOrder)
{
    const int n = RequireIntParameter(u"Host.getEditor()"_s, u"1"_s, index);
    auto* view = reinterpret_cast<CDocumentView*>(
        SendMainFrameMessage(WM_IDE_GET_EDITOR_BY_INDEX, VariantToBool(windowOrder, false) ? 1 : 0, n));
    // Not put in the cache, unlike the active editor: the object lives only as long as the script
    // or another holder keeps a reference.
    const DispatchRef<CXEditor> editor = EditorObjectOfLiveView(view);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

Variant CXHost::OpenEditor(Variant pathValue, Variant flagValue, Variant)
{
    if (IsInterrupted())
        return {};
    QString path = PathArgument(pathValue);
    const bool show = VariantToBool(flagValue, false);
    Trace(u"openEditor(\""_s + path + u"\")"_s);
    const QFileInfo file(path);
    // An existing file that is no folder passes at once. Anything else gets a second try through
    // ResolveApplicationPath, except an empty path, which is refused without asking.
    const bool found = (file.exists() && !file.isDir())
        || (!path.isEmpty() && ResolveApplicationPath(path) != InvalidFileAttributes);
    if (!found) {
        Trace(u"Host::openEditor(\""_s + path + u"\") - invalid path"_s);
        return {};
    }
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_DOCUMENT, show ? 1 : 0, LParam(&path));
    const DispatchRef<CXEditor> editor = EditorObjectOfLiveView(ViewOfDocument(document));
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

namespace {

// Opens a new document of a type (".ext"), titled by the name before the
// extension, or a file named by a path; its first view.
CDocumentView* OpenDocumentView(const QString& text, bool show)
{
    QString request = text;
    QString title;
    // Text without a separator is a name, not a path: "notes.txt" requests ".txt" and is titled
    // "notes"; "notes" requests an empty type and is titled "notes"; ".txt" leaves the title
    // empty. Text with a separator is passed on whole and gets no title.
    if (!text.contains(u'/') && !text.contains(u'\\')) {
        const qsizetype dot = text.lastIndexOf(u'.');
        request = dot >= 0 ? text.mid(dot) : QString();
        title = dot >= 0 ? text.left(dot) : text;
    }
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_DOCUMENT, show ? 1 : 0, LParam(&request));
    if (document && !title.isEmpty()) {
        // The title is set on the user-interface thread, and the view is looked up and checked
        // there before its document is touched.
        RunOnUiThread([&] {
            CDocumentView* view = ViewOfDocument(document);
            if (LiveSourceEdit(view) && view->GetDocument())
                view->GetDocument()->SetTitle(title);
        });
    }
    return ViewOfDocument(document);
}

} // namespace

Variant CXHost::NewEditor(Variant what, Variant flagValue)
{
    if (IsInterrupted())
        return {};
    const QString text = PathArgument(what);
    Trace(u"newEditor(\""_s + text + u"\")"_s);
    const DispatchRef<CXEditor> editor
        = EditorObjectOfLiveView(OpenDocumentView(text, VariantToBool(flagValue, false)));
    // Sent once the editor reference is held, and also when no editor could be made.
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

Variant CXHost::GetData(QString name)
{
    if (IsInterrupted())
        return {};
    // This local copy must outlive block, which points into its data until the text is inserted
    // below.
    const CScriptFileValues values = SiteValues();
    const auto block = values.data.constFind(name);
    if (block == values.data.constEnd()) {
        Trace(u"Host::getData(\""_s + name + u"\") - Invalid data"_s);
        return {};
    }
    const qsizetype dot = FindFileExtension(name);
    // A name without an extension gets a text document. The type starts with the dot, as in
    // ".txt", so OpenDocumentView finds no title in it and the new document isn't named after the
    // data block.
    const QString type = dot < 0 ? u".txt"_s : name.mid(dot);
    const DispatchRef<CXEditor> editor = EditorObjectOfLiveView(OpenDocumentView(type, false));
    if (!editor)
        return {};
    // The block's text goes in at position 0, 0 of the new document, which was opened with show
    // off.
    editor->Insert(Variant(0), Variant(0), Variant(*block));
    return Variant(DispatchPtr(editor));
}
