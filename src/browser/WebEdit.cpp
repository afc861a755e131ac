/*
 * Hosts an editor page in a browser view and passes commands, saves, reloads, drops and menus
 * between the program and the functions the page defines. NavigateFile loads the page; its first
 * finished load queues InitializePage, which calls Application_Init and looks up the update
 * functions. Edit commands then go to the page's function where there is one, else to the browser.
 * Undo steps sit in a shared list and drive the document's modified flag. A call into the page may
 * destroy this view, so methods that go on afterwards check a QPointer first.
 */
#include "browser/WebEdit.h"

#include "base/MainFrameRequests.h"
#include "base/PathResolution.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserTexts.h"
#include "browser/BrowserTrust.h"
#include "browser/BrowserView.h"
#include "browser/MiniEditors.h"
#include "browser/PageCommandStates.h"
#include "browser/PageFind.h"
#include "browser/PageFindDialog.h"
#include "browser/PageMemory.h"
#include "browser/PageScript.h"
#include "browser/PopupFrameWnd.h"
#include "browser/WebDoc.h"
#include "documents/DocManager.h"
#include "documents/TemplateKinds.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorLinks.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/automation/Dispatch.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using Outcome = CBrowserControlSite::PageFunctionResult::Outcome;

const platform::RuntimeClass CWebEdit::classCWebEdit { "CWebEdit", platform::RuntimeClass::NotSerializable,
    nullptr, platform::CreateRuntimeObject<CWebEdit> };
static const platform::RegisterRuntimeClass registerWebEdit(CWebEdit::classCWebEdit);

namespace {

// Numbers start at 1 and are not given out again while the program runs.
int NextSequenceNumber()
{
    static int last = 0;
    return ++last;
}

bool IsHtmlFileName(const QString& path)
{
    // Lower case makes "PAGE.HTM" count as HTML; a name without a suffix does not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"htm"_s || suffix == u"html"_s || suffix == u"xhtml"_s;
}

// The edit commands whose state a page may decide, each with its update function.
struct UpdateFunction {
    int command;
    QStringView function;
};
// Each command that UpdateCommand hands to UpdateEditCommand needs a row here, as
// PageUpdateFunction asserts that it finds one.
constexpr UpdateFunction UpdateFunctions[] = {
    { CWebEdit::CutCommand, u"Edit_Cut_Update" },
    { CWebEdit::CopyCommand, u"Edit_Copy_Update" },
    { CWebEdit::ClearCommand, u"Edit_Clear_Update" },
};

// The type must be Boolean too: a page function that returns nothing, or the number 0, matches
// neither true nor false.
bool IsBoolean(const platform::Variant& value, bool wanted)
{
    const platform::Variant& v = value.Resolved();
    return v.BaseType() == platform::VT_BOOL && v.BoolValue() == wanted;
}

// A script object made by its class name (the script objects live above
// the views); null when no such class is there.
platform::DispatchPtr MakeScriptObject(const QString& className)
{
    const platform::RuntimeClass* kind = platform::RuntimeClassRegistry::Instance().Find(className);
    std::unique_ptr<platform::Object> made = kind ? kind->CreateObject() : nullptr;
    // Checked before release(), so an object of a class without a script interface is still
    // destroyed by the unique_ptr.
    if (!dynamic_cast<platform::Dispatch*>(made.get()))
        return {};
    return platform::DispatchPtr(dynamic_cast<platform::Dispatch*>(made.release()));
}

platform::DispatchPtr MakePointObject(const QPoint& point)
{
    // Where the class is not registered the result is null, and the page gets a null object for
    // the point.
    platform::DispatchPtr object = MakeScriptObject(u"CXPoint"_s);
    if (object) {
        platform::PutProperty(*object, u"x", platform::Variant(std::int32_t(point.x())));
        platform::PutProperty(*object, u"y", platform::Variant(std::int32_t(point.y())));
    }
    return object;
}

} // namespace

// The printing and the command states are built from m_browser, so it has to be declared before
// them in the class. As a Qt child it is deleted with the view.
CWebEdit::CWebEdit()
    : m_browser(new CBrowserView(BrowserVariant::WebEdit, this))
    , m_printing(*m_browser)
    , m_undo(std::make_shared<CWebEditUndoList>())
    , m_commandStates(std::make_shared<CPageCommandStates>(
          m_browser->Site(), [] { MainFrameRequests().UpdateCommandStates(); }))
    , m_sequenceNumber(NextSequenceNumber())
    , m_pageNumber(CPageMemory::Instance().NewPageNumber())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);
    connect(m_browser->page(), &QWebEnginePage::loadFinished, this, &CWebEdit::PageLoaded);
    connect(m_browser, &CBrowserView::ContextMenuRequested, this, &CWebEdit::ShowContextMenu);
    // The engine may take drags in a widget of its own, made later.
    m_browser->installEventFilter(this);
    // Covers the widgets that exist already; eventFilter adds the later ones as they arrive.
    for (QWidget* child : m_browser->findChildren<QWidget*>())
        child->installEventFilter(this);
    // The file may have changed outside while the view was in the background.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only focus that enters from outside counts. A move between two widgets inside the view
        // is skipped, while a return from another program, where the old widget is null, leads to
        // a look at the file.
        if (now && isAncestorOf(now) && !(old && isAncestorOf(old)))
            if (CWebDoc* document = WebDocument())
                document->CheckOutsideChange(false);
    });
}

CWebEdit::~CWebEdit()
{
    // Popup editors give their text back while the view is whole.
    for (const QPointer<CPopupFrameWnd>& frame : std::exchange(m_popupFrames, {}))
        delete frame.data();
    CPageMemory::Instance().Forget(m_pageNumber);
    m_undo->Clear();
    const QString path = GetDocument() ? GetDocument()->GetPathName() : QString();
    // Taken first: an object may detach itself while it is told.
    const std::vector<platform::Dispatch*> attached = std::exchange(m_scriptObjects, {});
    // The objects are told by name, so they need not share a C++ type with the view. The path is
    // empty when the view has no document.
    for (platform::Dispatch* object : attached)
        platform::InvokeMember(
            *object, u"ReleaseEditor", platform::DISPATCH_METHOD, { platform::Variant(path) });
}

CWebDoc* CWebEdit::WebDocument() const
{
    return dynamic_cast<CWebDoc*>(GetDocument());
}

void CWebEdit::OnInitialUpdate()
{
    const auto* kind = GetDocument()
        ? dynamic_cast<const CWebEditMultiDocTemplate*>(GetDocument()->GetDocTemplate())
        : nullptr;
    // NavigateFile sets this path, so a page chosen before the first update is not replaced by the
    // template's.
    if (kind && m_editorPagePath.isEmpty())
        NavigateFile(kind->Page());
}

void CWebEdit::NavigateFile(const QString& path)
{
    QString resolved = path;
    // Web addresses and existing files are used as given; any other name, such as a bare
    // "editor.html", is looked up and replaced in place.
    if (!resolved.contains(u"://"_s) && !QFileInfo(resolved).isFile())
        ResolveScriptPath(resolved);
    m_editorPagePath = resolved;
    m_editorFolder = resolved.contains(u"://"_s) ? QString() : QFileInfo(resolved).absolutePath();
    m_pageAddress = resolved;
    // A page from a folder of the user's works only once the user trusts the
    // folder; asked before the load, so that a Yes starts the page at once.
    if (!resolved.contains(u"://"_s))
        AskToTrustLocalPage(LocalPage(resolved).path, BrowserVariant::WebEdit);
    m_browser->load(PageUrl(resolved));
}

// A '#' after a file's name ("page.html#part") names a place in the page to
// scroll to, unless the file's own name holds it.
CWebEdit::LocalPageAddress CWebEdit::LocalPage(const QString& address)
{
    const qsizetype hash = address.lastIndexOf(u'#');
    // "page.html#part" splits into "page.html" and "part" when no file has the full name; an
    // existing "a#b.html" stays whole. A '#' at the very start never splits.
    const bool hasFragment = hash > 0 && !QFileInfo::exists(address);
    return { QFileInfo(hasFragment ? address.left(hash) : address).absoluteFilePath(),
        hasFragment ? address.mid(hash + 1) : QString() };
}

// A page file that is not named as HTML (a ".dscript" dialog) would show as
// plain text: it is served from memory as HTML, standing at its own path.
QUrl CWebEdit::PageUrl(const QString& address)
{
    if (address.contains(u"://"_s))
        return QUrl(address);
    const auto [path, fragment] = LocalPage(address);
    QUrl url;
    QFile file(path);
    // An HTML name goes straight to the engine as a file address. So does a file that cannot be
    // opened, which leaves the failed load for the engine to report.
    if (IsHtmlFileName(path) || !file.open(QIODevice::ReadOnly)) {
        url = QUrl::fromLocalFile(path);
    } else {
        const QString text = platform::TextCodec::Decode(file.readAll()).text;
        // The reach is fixed when the text is kept, so NavigateFile has to ask about trust before
        // it builds the address.
        const bool trusted = IsTrustedPageAddress(QUrl::fromLocalFile(path), BrowserVariant::WebEdit);
        url = CPageMemory::Instance().Keep(m_pageNumber, path, text,
            trusted ? CPageMemory::Reach::ReadFiles : CPageMemory::Reach::ShowFilesOnly);
    }
    // Set last, so that it applies to a file address and to a page served from memory alike.
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

// Leaves m_editorPagePath alone: while that is empty, PageLoaded does not queue InitializePage,
// and the page's Application_Init is not called.
void CWebEdit::OpenPage(const QString& address, bool activate, bool showWhenLoaded)
{
    m_pageAddress = address;
    m_showWhenLoaded = showWhenLoaded;
    m_browser->load(PageUrl(address));
    if (activate)
        Activate();
}

// A page starts once, when its top document first completes; later loads in
// the same view are not started again.
void CWebEdit::PageLoaded(bool)
{
    // The load's success is not looked at, so a first load that failed also uses up the one start.
    if (m_topLoaded)
        return;
    m_topLoaded = true;
    // Queued, so that the page's start runs after the engine's signal has returned; a view
    // destroyed before then drops it.
    if (!m_editorPagePath.isEmpty())
        QTimer::singleShot(0, this, &CWebEdit::InitializePage);
}

void CWebEdit::InitializePage()
{
    QPointer<CWebEdit> self(this);
    CBrowserControlSite* site = m_browser->Site();
    if (site->HasPageFunction(u"Application_Init"_s)) {
        platform::DispatchPtr host = MakeScriptObject(u"CXWebEdit"_s);
        // The script object must accept this view; one of another kind is dropped, and the page
        // receives a null host.
        if (auto* binding = dynamic_cast<CWebEditHostBinding*>(host.get()))
            binding->AttachView(this);
        else
            host = {};
        const auto started = site->CallPageFunction(u"Application_Init"_s, { platform::Variant(host) });
        // Application_Init may have closed the view, and no member may be touched after that.
        if (!self)
            return;
        // Only a Boolean false refuses the start. A call that fails or returns nothing lets the
        // view go on.
        if (started.outcome == Outcome::Returned && IsBoolean(started.value, false)) {
            // The page refused to start: the view closes without saving.
            if (CDocument* document = GetDocument())
                document->SetModifiedFlag(false);
            // Closing waits for the event loop, so the view is not torn down inside its own start.
            QTimer::singleShot(0, this, [this] {
                if (CDocument* document = GetDocument())
                    document->OnCloseDocument();
                else
                    window()->close();
            });
            return;
        }
    }
    if (!self)
        return;
    // Taken again here, so a write to the file during the page's start counts as the document's
    // own and not as an outside change.
    if (CWebDoc* document = WebDocument(); document && !document->GetPathName().isEmpty())
        document->RecordFileTime();
    // The update functions are looked up here only: an update just calls them.
    for (const UpdateFunction& update : UpdateFunctions)
        HasPageFunction(update.function.toString());
    // Find Next and Find Previous work only with the built-in search; a page with its own
    // Edit_Find turns them off.
    m_builtInFind = !HasPageFunction(u"Edit_Find"_s);
    m_initialized = true;
    if (m_showWhenLoaded)
        show();
    Activate();
    // Sent last, so listeners find the page started and the view brought forward.
    emit PageInitialized();
}

void CWebEdit::Activate()
{
    if (CDocument* document = GetDocument()) {
        if (CDocumentFrame* frame = document->FirstFrame())
            frame->BringForward(true);
    } else {
        QWidget* top = window();
        // A dialog window that waited off the screen for its page comes on.
        if (top->testAttribute(Qt::WA_DontShowOnScreen)) {
            // The attribute counts when a window is shown, so the window is hidden, changed and
            // then shown again below.
            top->hide();
            top->setAttribute(Qt::WA_DontShowOnScreen, false);
        }
        if (top->isMinimized())
            top->showNormal();
        top->show();
        top->raise();
        top->activateWindow();
    }
    m_browser->setFocus();
}

// The first answer is kept, a no included. Asking before the page has defined its functions would
// therefore hide them from later callers.
bool CWebEdit::HasPageFunction(const QString& name)
{
    const auto cached = m_functions.find(name);
    if (cached != m_functions.end())
        return cached->second;
    const bool present = m_browser->Site()->HasPageFunction(name);
    m_functions[name] = present;
    return present;
}

// ---- the page-function protocol ----

bool CWebEdit::SavePage(bool autoSave, const QString& path)
{
    // Popup editors hand over their text before File_Save, or the page would write the file
    // without their latest edits. The loop runs over a copy, as that step may change the list.
    for (const QPointer<CPopupFrameWnd>& frame : std::vector(m_popupFrames))
        if (frame)
            frame->Editor().StoreText();
    if (!HasPageFunction(u"File_Save"_s))
        return false;
    const auto saved = m_browser->Site()->CallPageFunction(
        u"File_Save"_s, { platform::Variant(path), platform::Variant(autoSave) });
    const platform::Variant& value = saved.value.Resolved();
    // A failed call, an empty value or an error value brings the message. A plain false is the
    // page's own answer and goes back without one.
    if (saved.outcome != Outcome::Returned || value.IsEmpty() || value.BaseType() == platform::VT_ERROR) {
        platform::DoMessageBox(browsertext::SaveFunctionGaveNothing.toString().arg(m_editorPagePath));
        return false;
    }
    // A value that cannot be turned into a Boolean counts as not saved, so the document stays
    // modified.
    return value.ToBool().ValueOr(false);
}

void CWebEdit::ClosePage()
{
    // The popup editors are closed before File_Close, while the page can still take their text.
    ShowPopupEditors(false);
    ClosePopupEditors();
    m_browser->Site()->CallPageFunction(u"File_Close"_s, {});
}

void CWebEdit::ReloadPage(const QString& path)
{
    // The page reads the file first; loaded any earlier, the popup editors would show the text
    // from before the reload.
    m_browser->Site()->CallPageFunction(u"File_Reload"_s, { platform::Variant(path) });
    for (const QPointer<CPopupFrameWnd>& frame : std::vector(m_popupFrames))
        if (frame)
            frame->Editor().LoadText();
}

bool CWebEdit::NotifyReadOnlyChange(bool readOnly)
{
    // The state is passed as the number 1 or 0, not as a Boolean. A true answer makes the document
    // drop its undo steps and modified mark; a failed call counts as false.
    const auto answer = m_browser->Site()->CallPageFunction(
        u"Event_OnReadOnlyChange"_s, { platform::Variant(std::int32_t(readOnly ? 1 : 0)) });
    if (answer.outcome != Outcome::Returned)
        return false;
    return answer.value.Resolved().ToBool().ValueOr(false);
}

platform::DispatchPtr CWebEdit::GetScriptDispatch() const
{
    // Judged by the address shown at the moment of the call, so a page that has moved to an
    // untrusted address yields no script object.
    if (!IsTrustedPageAddress(m_browser->url(), BrowserVariant::WebEdit))
        return {};
    return platform::DispatchPtr(new CPageScript(m_browser->Site()));
}

// Returns the files the page did not take, in their order. Given a, b and c, if the page answers 1
// for a, then 0 for b and closes its view, b and c come back.
QStringList CWebEdit::TakeDroppedFiles(const QStringList& files, const QPoint& point)
{
    QStringList left;
    QPointer<CWebEdit> self(this);
    for (const QString& file : files) {
        // The page may have closed its view while it took the last one.
        if (!self) {
            left << file;
            continue;
        }
        const auto answer = m_browser->Site()->CallPageFunction(
            u"Edit_OnDropFile"_s, { platform::Variant(file), platform::Variant(MakePointObject(point)) });
        const platform::Variant& value = answer.value.Resolved();
        // Only a number other than 0 means taken; no value, or one that does not convert, leaves
        // the file to the caller.
        const bool taken
            = answer.outcome == Outcome::Returned && !value.IsMissing() && value.ToInt32().ValueOr(0) != 0;
        if (!taken)
            left << file;
    }
    return left;
}

bool CWebEdit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_browser)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        // The event goes on to the browser, which needs it as well.
        return false;
    case QEvent::KeyPress:
        // True swallows the key before the engine sees it. Only the browser's inner widgets are
        // tested, not the browser view itself.
        return watched != m_browser && IsKeyOfCommandThePageTurnedOff(*static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags without local files, such as selected text, stay with the engine.
        if (DroppedLocalFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedLocalFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        auto* widget = qobject_cast<QWidget*>(watched);
        // The drop position is relative to the widget that received it, which may be an inner one,
        // so it is mapped from there.
        DeliverDroppedFiles(this, files, (widget ? widget : this)->mapToGlobal(drop->position().toPoint()));
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- undo list ----

void CWebEdit::PushUndo(std::unique_ptr<CWebEditUndoRecord> record)
{
    // Recording a step is also what marks the document as modified, so a page that pushes its
    // edits here need not do that separately.
    m_undo->Push(std::move(record));
    if (CWebDoc* document = WebDocument())
        document->SetModifiedFlag(true);
}

void CWebEdit::ClearUndo()
{
    m_undo->Clear();
}

void CWebEdit::Undo()
{
    QPointer<CWebEdit> self(this);
    // An undo step may lead to the view's destruction; this reference keeps the list alive until
    // its Undo has returned.
    const std::shared_ptr<CWebEditUndoList> list = m_undo;
    if (!list->Undo() || !self)
        return;
    // Undoing every step of a document never saved since it opened brings it back as it was.
    if (CWebDoc* document = WebDocument())
        document->SetModifiedFlag(list->CanUndo() || document->IsSavedOnce());
}

void CWebEdit::Redo()
{
    QPointer<CWebEdit> self(this);
    const std::shared_ptr<CWebEditUndoList> list = m_undo;
    // A step done again always differs from the state before it, so the document is marked
    // modified without asking the list.
    if (list->Redo() && self)
        if (CWebDoc* document = WebDocument())
            document->SetModifiedFlag(true);
}

void CWebEdit::Repeat()
{
    QPointer<CWebEdit> self(this);
    const std::shared_ptr<CWebEditUndoList> list = m_undo;
    if (list->Repeat() && self)
        if (CWebDoc* document = WebDocument())
            document->SetModifiedFlag(true);
}

// ---- commands ----

// The page's own function for an edit command, else the browser's command.
void CWebEdit::RunEditCommand(const QString& function, int webAction)
{
    // Where the page has the function its result is not looked at, and the browser's own command
    // does not run as a second choice.
    if (HasPageFunction(function)) {
        m_browser->Site()->CallPageFunction(function, {});
        return;
    }
    // A negative number means there is no browser action to trigger; the Clear command passes -1
    // and deletes through a script in the page.
    if (webAction >= 0)
        m_browser->page()->triggerAction(static_cast<QWebEnginePage::WebAction>(webAction));
    else
        m_browser->page()->runJavaScript(u"document.execCommand('delete')"_s);
}

bool CWebEdit::OnCommand(int id)
{
    // True means the command was dealt with here, even when there was no document to act on; false
    // leaves it to others.
    switch (id) {
    case CopyCommand:
        RunEditCommand(u"Edit_Copy"_s, QWebEnginePage::Copy);
        return true;
    case CutCommand:
        RunEditCommand(u"Edit_Cut"_s, QWebEnginePage::Cut);
        return true;
    case PasteCommand:
        RunEditCommand(u"Edit_Paste"_s, QWebEnginePage::Paste);
        return true;
    case ClearCommand:
        RunEditCommand(u"Edit_Clear"_s, -1);
        return true;
    case SelectAllCommand:
        RunEditCommand(u"Edit_SelectAll"_s, QWebEnginePage::SelectAll);
        return true;
    case FindCommand:
        if (HasPageFunction(u"Edit_Find"_s)) {
            m_browser->Site()->CallPageFunction(u"Edit_Find"_s, {});
        } else {
            // Forgetting the last match lets a newly opened dialog start its search afresh.
            pagefind::ForgetMatch(*m_browser->page());
            OpenPageFindDialog(this, FindDialogKind::Find, QString());
        }
        return true;
    case FindNextCommand:
    case FindPreviousCommand:
        if (m_builtInFind)
            pagefind::FindAgain(*m_browser->page(), id == FindNextCommand, [](bool) {});
        return true;
    case ReplaceCommand:
        // Replace has no built-in counterpart: it goes to the page alone.
        m_browser->Site()->CallPageFunction(u"Edit_Replace"_s, {});
        return true;
    case UndoCommand:
        Undo();
        return true;
    case RedoCommand:
        Redo();
        return true;
    case RepeatCommand:
        Repeat();
        return true;
    case SaveCommand:
        if (CWebDoc* document = WebDocument())
            document->Save(SaveKind::User);
        return true;
    case SaveCopyAsCommand:
        if (CWebDoc* document = WebDocument())
            document->DoSave(QString(), false);
        return true;
    case PrintCommand:
        m_printing.Print();
        return true;
    case PageSetupCommand:
        m_printing.PageSetup();
        return true;
    case OpenAboveCommand:
        // The files beside the document's, of its own kind while Ctrl is held.
        if (CDocument* document = GetDocument()) {
            // For "docs/a.html" the folder is that of the document, and the filter is ".html" with
            // Ctrl held and empty without it.
            const QFileInfo file(document->GetPathName());
            const bool ownKind = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
            MainFrameRequests().OpenFileIn(
                ownKind && !file.suffix().isEmpty() ? u"."_s + file.suffix() : QString(),
                file.absolutePath());
        }
        return true;
    case BackCommand:
    case ForwardCommand:
    case PreviousPageCommand:
    case NextPageCommand:
    case RefreshCommand:
        // Reported as handled although nothing happens, so the editor page is not navigated away
        // or reloaded under the document.
        return true;
    default:
        return false;
    }
}

std::optional<CCommandState> CWebEdit::UpdateCommand(int id)
{
    switch (id) {
    case CopyCommand:
    case CutCommand:
    case ClearCommand:
        return UpdateEditCommand(id);
    case PasteCommand: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The clipboard may offer no data object at all, hence the null test before its text is
        // asked for.
        return CCommandState { data && data->hasText() };
    }
    case FindNextCommand:
    case FindPreviousCommand:
        return CCommandState { m_builtInFind };
    case FindCommand:
    case ReplaceCommand:
    case SelectAllCommand:
    case SaveCopyAsCommand:
    case PrintCommand:
    case PageSetupCommand:
    case OpenAboveCommand:
    case BackCommand:
    case ForwardCommand:
    case PreviousPageCommand:
    case NextPageCommand:
    case RefreshCommand:
        return CCommandState { true };
    case UndoCommand:
        return CCommandState { m_undo->CanUndo(), false, m_undo->UndoText() };
    case RedoCommand:
        return CCommandState { m_undo->CanRedo() || m_undo->CanRepeat(), false, m_undo->RedoText() };
    case RepeatCommand:
        return CCommandState { m_undo->CanRepeat(), false, m_undo->RepeatText() };
    case SaveCommand: {
        const CWebDoc* document = WebDocument();
        // An automatically saved document still counts as modified, so the user can confirm it
        // with a save of their own.
        return CCommandState { document && document->IsModified() };
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> CWebEdit::PageUpdateFunction(int id) const
{
    const auto update = std::find_if(std::begin(UpdateFunctions), std::end(UpdateFunctions),
        [id](const UpdateFunction& each) { return each.command == id; });
    Q_ASSERT(update != std::end(UpdateFunctions));
    const QString function = update->function.toString();
    // Known only once the page has started, and only as present or not.
    const auto known = m_functions.find(function);
    // The cache is only read, so an update that comes before the page has started makes no call
    // into it.
    if (known == m_functions.end() || !known->second)
        return std::nullopt;
    return function;
}

CCommandState CWebEdit::UpdateEditCommand(int id)
{
    // The selection decides alone while the page has no known update function; otherwise it is
    // handed on with the query.
    const CCommandState bySelection { m_browser->page()->hasSelection() };
    const std::optional<QString> function = PageUpdateFunction(id);
    return function ? m_commandStates->Update(id, *function, bySelection) : bySelection;
}

// The engine copies and cuts on its own keys when the command's key finds
// the command off: a page that turned Copy or Cut off keeps its text then.
bool CWebEdit::IsKeyOfCommandThePageTurnedOff(const QKeyEvent& key)
{
    for (const auto& [sequence, command] :
        { std::pair { QKeySequence::Copy, CopyCommand }, std::pair { QKeySequence::Cut, CutCommand } }) {
        if (key.matches(sequence))
            return PageUpdateFunction(command) && !UpdateEditCommand(command).enabled;
    }
    return false;
}

void CWebEdit::OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog)
{
    pagefind::AnswerFindDialog(*this, *m_browser->page(), dialog, [](bool) {});
}

void CWebEdit::ShowContextMenu(const QPoint& position)
{
    CDocument* document = GetDocument();
    auto* kind = document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
    // Without a document made from an editor template there is no menu to show.
    if (!kind)
        return;
    QMenu* menu = TemplateContextMenu(kind, false);
    if (!menu) {
        platform::DoMessageBox(u"Popup not defined"_s, platform::MB_OK);
        return;
    }
    // What the page adds lives for this showing only.
    CContextMenuSnapshot before;
    // The scripts run before the page's own function, so the page receives a menu that already
    // holds their items.
    RunContextMenuScript(before, QString(), {}, menu);
    QPointer<CWebEdit> self(this);
    if (m_browser->Site()->HasPageFunction(u"Application_SetupContextMenu"_s))
        m_browser->Site()->CallPageFunction(
            u"Application_SetupContextMenu"_s, { platform::Variant(MenuScriptObject(menu, u".main"_s)) });
    // The page's function may have closed the view, and then there is nothing left to show the
    // menu for.
    if (self)
        ShowCommandContextMenu(*menu, m_browser->mapToGlobal(position), *this, this);
    // Runs even when the view is gone: the menu comes from the template and would otherwise carry
    // these items into its next showing.
    RemoveContextMenuItems(menu, before);
}

// Objects are kept as plain pointers, so one that goes away before the view has to detach itself
// first. Attaching twice keeps one entry, and ReleaseEditor is then called once.
void CWebEdit::AttachScriptObject(platform::Dispatch* object)
{
    if (std::find(m_scriptObjects.begin(), m_scriptObjects.end(), object) == m_scriptObjects.end())
        m_scriptObjects.push_back(object);
}

void CWebEdit::DetachScriptObject(platform::Dispatch* object)
{
    // Harmless for an object that is not listed, as when it detaches during the view's
    // destruction, where the list is already empty.
    std::erase(m_scriptObjects, object);
}
