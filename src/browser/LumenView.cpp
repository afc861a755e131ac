/*
 * Shows either an address or the live text of a source document in a browser widget. Edits restart
 * a short timer, which leads through UpdatePreview (a script may choose the address) to
 * RenderPreview, where the page is patched in place or loaded again. Loads go through Load and end
 * in PageLoaded; Completed then records the history, names the window and scrolls to an anchor.
 * Questions to the page are answered later, so m_asking and m_renderAgain keep renders in order,
 * while m_requested holds the address asked for until it is completed.
 */
#include "browser/LumenView.h"

#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserTexts.h"
#include "browser/BrowserTrust.h"
#include "browser/BrowserView.h"
#include "browser/ChangedTextRun.h"
#include "browser/LumenDoc.h"
#include "browser/PageFind.h"
#include "browser/PageFindDialog.h"
#include "browser/PageMemory.h"
#include "browser/PreviewPatch.h"
#include "documents/CommandItemMenu.h"
#include "documents/DocumentArea.h"
#include "documents/EditorsDoc.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "platform/MessageBox.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CLumenView::classCLumenView { "CLumenView",
    platform::RuntimeClass::NotSerializable, nullptr, platform::CreateRuntimeObject<CLumenView> };
static const platform::RegisterRuntimeClass registerLumenView(CLumenView::classCLumenView);

namespace {

// Edits that come in a burst (typing, a script's changes) make one render.
constexpr int RenderDelayMs = 30;

// How long a preview page may take to tell its scroll position before it
// counts as stuck in a script; a page still parsing a large text answers
// well within it.
constexpr int StuckPageMs = 3000;

constexpr QStringView CodeScheme = u"code://";

// Scrolls to the anchor (or, failing one, the element) of that name; answers whether there was one.
constexpr QStringView AnchorSource = uR"JS(
(function (name) {
  let target = Array.from(document.getElementsByTagName('a')).find((a) => a.name === name || a.id === name);
  if (!target)
    target = document.getElementById(name);
  if (!target)
    return false;
  window.scrollTo(0, target.getBoundingClientRect().top + window.scrollY);
  return true;
})
)JS";

// An address as the viewer is given it: a URL, or a local path that may end
// in "#anchor" (help targets do), which stays the page's fragment.
QUrl ViewerUrl(const QString& address)
{
    // "C:/help/a.htm#top" becomes the file's URL with the fragment "top"; passed whole to
    // fromLocalFile, the '#' would count as part of the file name. A file that really has a '#' in
    // its name exists under the full path and is left uncut.
    const qsizetype hash = address.indexOf(u'#');
    if (hash <= 0 || address.contains(u"://"_s) || !QDir::isAbsolutePath(address)
        || QFileInfo::exists(address))
        return QUrl::fromUserInput(address);
    QUrl url = QUrl::fromLocalFile(address.left(hash));
    url.setFragment(address.mid(hash + 1));
    return url;
}

QString WithoutFragment(const QString& address)
{
    const qsizetype hash = address.lastIndexOf(u'#');
    return hash < 0 ? address : address.left(hash);
}

} // namespace

// The browser gets a function rather than the parameters themselves, so SetParameters may be
// called after construction. The pointer it returns leads into m_parameters and holds only until
// that changes.
CLumenView::CLumenView()
    : m_browser(new CBrowserView(BrowserVariant::Viewer, this,
        [this]() -> const platform::Variant* { return m_parameters ? &*m_parameters : nullptr; }))
    , m_pageNumber(CPageMemory::Instance().NewPageNumber())
    , m_printing(*m_browser)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);
    // Starting a running timer begins its interval again, so the render comes 30 ms after the last
    // edit of a burst.
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(RenderDelayMs);
    connect(&m_renderTimer, &QTimer::timeout, this, &CLumenView::UpdatePreview);
    connect(m_browser, &CBrowserView::ContextMenuRequested, this, &CLumenView::ShowContextMenu);
    connect(m_browser, &CBrowserView::PageRenewed, this, &CLumenView::ConnectPage);
    ConnectPage();
}

// The connections belong to one page object and go with it, so this runs for the first page and
// again for each renewed one.
void CLumenView::ConnectPage()
{
    // A renewed page loads nothing until asked.
    m_loadAsked = false;
    m_loadUnhandled = false;
    connect(m_browser->page(), &QWebEnginePage::loadStarted, this, [this] {
        m_loadAsked = false;
        m_loadUnhandled = true;
    });
    connect(m_browser->page(), &QWebEnginePage::loadFinished, this, &CLumenView::PageLoaded);
    connect(m_browser->page(), &QWebEnginePage::pdfPrintingFinished, this, &CLumenView::PdfPrinted);
    connect(m_browser->page(), &QWebEnginePage::titleChanged, this, &CLumenView::NamePage);
}

CLumenView::~CLumenView()
{
    // The page memory knows this view by its number alone, so what it keeps for the view is given
    // up here.
    CPageMemory::Instance().Forget(m_pageNumber);
    // Taken first: an object may detach itself while it is told.
    const std::vector<platform::Dispatch*> attached = std::exchange(m_scriptObjects, {});
    for (platform::Dispatch* object : attached)
        platform::InvokeMember(
            *object, u"ReleaseEditor", platform::DISPATCH_METHOD, { platform::Variant(QString()) });
}

// The list holds plain pointers and no references: an object must detach itself before it is
// destroyed, or the destructor would call into it. Null and repeated objects are ignored, so none
// is told twice.
void CLumenView::AttachScriptObject(platform::Dispatch* object)
{
    if (object && std::find(m_scriptObjects.begin(), m_scriptObjects.end(), object) == m_scriptObjects.end())
        m_scriptObjects.push_back(object);
}

void CLumenView::DetachScriptObject(platform::Dispatch* object)
{
    std::erase(m_scriptObjects, object);
}

// An empty initial address means that the document's text is rendered; one with text is shown in
// its place. Without a document there is nothing to stand in for, so the address is dropped.
// OnInitialUpdate reads these values, so they must be set before it.
void CLumenView::SetPreviewSource(
    const QString& viewName, const QString& scriptPath, CDocument* document, const QString& initialAddress)
{
    m_viewName = viewName;
    m_scriptPath = scriptPath;
    m_previewed = document;
    m_initialAddress = document ? initialAddress : QString();
}

// The key under which SetUrl stores the chosen address in the document and OnInitialUpdate finds
// it again. It holds the view's name, so that several views of one document keep separate
// addresses: "Help" gives "View:Help".
QString CLumenView::ViewProperty() const
{
    return u"View:"_s + m_viewName;
}

void CLumenView::OnInitialUpdate()
{
    if (m_initialAddress.isEmpty()) {
        ScheduleRender();
        return;
    }
    // The address Set URL chose last time stands in for the tab's own.
    if (const auto* document = dynamic_cast<const CEditorsDoc*>(m_previewed)) {
        if (const std::optional<platform::Variant> chosen = document->GetProperty(ViewProperty());
            chosen && !chosen->IsMissing()) {
            if (const platform::Converted<QString> text = chosen->ToText())
                m_initialAddress = text.value;
        }
    }
    ShowAddress(m_initialAddress);
}

void CLumenView::ViewLeavesDocument()
{
    // After this neither the timer nor a late answer from the page can reach the document through
    // this view.
    m_renderTimer.stop();
    m_previewed = nullptr;
}

void CLumenView::NavigateTo(const QString& base, const QString& full)
{
    m_restoreScroll = false;
    m_requested = full;
    // A jump within the page already shown needs no load, and PageLoaded would not follow, so
    // Completed is called directly. With "a.htm" shown, "a.htm#top" only scrolls to "top". The
    // base is compared without its fragment and without regard to case.
    if (full.contains(u'#') && !m_currentPage.isEmpty()
        && ViewerUrl(base)
                .adjusted(QUrl::RemoveFragment)
                .toString()
                .compare(m_currentPage, Qt::CaseInsensitive)
            == 0) {
        Completed(full);
        return;
    }
    Load(ViewerUrl(full));
}

void CLumenView::ShowAddress(const QString& address)
{
    if (address.isEmpty())
        return;
    if (!address.startsWith(CodeScheme)) {
        m_restoreScroll = false;
        Load(ViewerUrl(address));
        return;
    }
    const qsizetype question = address.indexOf(u'?');
    if (question >= 0)
        ShowText(
            address.mid(CodeScheme.size(), question - CodeScheme.size()), address.mid(question + 1), false);
}

void CLumenView::ScrollToAnchor(const QString& name)
{
    // The name is turned into a script literal by way of JSON, so quotes and backslashes in it
    // cannot break the call. A JSON document holds an array or object, hence the array: ["top"]
    // loses its brackets and leaves "top" with its quotes.
    const QString call = AnchorSource.toString() + u"("_s
        + QString::fromUtf8(QJsonDocument(QJsonArray { name }).toJson(QJsonDocument::Compact))
              .mid(1)
              .chopped(1)
        + u')';
    QPointer<CLumenView> self(this);
    m_browser->page()->runJavaScript(
        call, QWebEngineScript::ApplicationWorld, [self, name](const QVariant& found) {
            if (!self)
                return;
            if (!found.toBool())
                platform::DoMessageBox(browsertext::AnchorNotFound.toString().arg(name));
            emit self->AnchorShown(name, found.toBool());
        });
}

CSourceDoc* CLumenView::PreviewedDocument() const
{
    return dynamic_cast<CSourceDoc*>(m_previewed);
}

// A document not yet saved has no path, but the page memory needs one to keep the text under, so a
// name in the temporary folder stands in.
QString CLumenView::PreviewPath() const
{
    const QString path = m_previewed ? m_previewed->GetPathName() : QString();
    return path.isEmpty() ? GetTempFolder() + u"/phantom.html"_s : path;
}

// A hidden view does not render. Edits made meanwhile are caught up by showEvent, which calls this
// again; if the text is the same as before, RenderPreview stops at its checksum.
void CLumenView::ScheduleRender()
{
    if (PreviewedDocument() && m_initialAddress.isEmpty() && isVisible())
        m_renderTimer.start();
}

platform::DispatchPtr CLumenView::PreviewEditorObject() const
{
    if (m_previewed) {
        for (CDocumentView* view : m_previewed->Views()) {
            if (view->IsSourceEditor())
                return view->GetEditorDispatch(true);
        }
    }
    return {};
}

void CLumenView::UpdatePreview()
{
    m_renderTimer.stop();
    // A web or file address chosen for the tab stays as it is, whatever is edited in the document.
    if (!PreviewedDocument() || IsWebOrFileUrl(m_initialAddress))
        return;
    // The script gets the editor and the view's name and may answer with an address. Without an
    // editor, a working function or a usable answer, the text itself is rendered below.
    if (m_scriptPath.contains(u".script"_s)) {
        if (const platform::DispatchPtr editor = PreviewEditorObject()) {
            const platform::Variant editorArgument(editor);
            const platform::Variant nameArgument(m_viewName);
            platform::Variant result;
            if (RunScriptFunction(u"OnGetURL"_s, m_scriptPath, &result, &editorArgument, &nameArgument)) {
                const QString address = result.ToText().ValueOr({});
                if (!address.isEmpty() && !(address.startsWith(CodeScheme) && !address.contains(u'?'))) {
                    m_history.Clear();
                    ShowAddress(address);
                    return;
                }
            }
        }
    }
    RenderPreview();
}

void CLumenView::RenderPreview()
{
    m_renderTimer.stop();
    CSourceDoc* document = PreviewedDocument();
    if (!document || IsWebOrFileUrl(m_initialAddress))
        return;
    // One question is open at a time. Edits that come during it only set the flag, and AnswerCame
    // then renders the text as it stands at that moment, so ten edits make one more render.
    if (m_asking) {
        m_renderAgain = true;
        return;
    }
    const quint32 crc = document->ComputeTextCrc();
    if (m_textCrc == crc)
        return;
    // Noted before the page has the text, so that a second call for the same text stops above
    // while the first is still on its way.
    m_textCrc = crc;
    m_history.Clear();
    const QString text = document->Text();
    // The browser shows no page of the page memory yet, or another address, so there is nothing to
    // patch and no scroll position to ask for.
    if (!CPageMemory::IsPageAddress(m_browser->url())) {
        ShowText(PreviewPath(), text, true);
        return;
    }
    // The page is asked first: a page that shows the text last rendered
    // and has settled is patched in place where the edit allows it; any
    // other is loaded again, keeping the scroll position it tells. The page
    // answers in its own time and the render follows then; edits made
    // meanwhile render after it. A page that does not answer is stuck in a
    // script of its own (the text being typed may hold one that never
    // ends): it is replaced by a new page, as nothing else loads into it.
    const bool settled = !m_restoreScroll && !m_browser->page()->isLoading()
        && KeepText(PreviewPath(), text) == m_browser->url();
    // A change within one run of text is tried first and a changed element only when that fails.
    // With neither, the page is just asked for its scroll position, and the answer leads to a full
    // load.
    const std::optional<CChangedTextRun> run = settled ? FindChangedTextRun(m_shownText, text) : std::nullopt;
    const std::optional<CChangedElement> element
        = settled && !run ? FindChangedElement(m_shownText, text) : std::nullopt;
    const QString question = run ? previewpatch::PatchCall(*run)
        : element                ? previewpatch::PatchCall(*element)
                                 : previewpatch::ScrollQuery();
    m_asking = true;
    QPointer<CLumenView> self(this);
    // Shared by the answer and the watch for a stuck page: whichever comes first sets it, and the
    // other then does nothing.
    auto answered = std::make_shared<bool>(false);
    m_browser->page()->runJavaScript(
        question, QWebEngineScript::ApplicationWorld, [self, text, answered](const QVariant& answer) {
            if (!self || std::exchange(*answered, true))
                return;
            const previewpatch::Answer read = previewpatch::ReadAnswer(answer);
            if (read.patched) {
                // A patch starts no load, so PageLoaded will not run; what it would have done is
                // done here.
                self->m_shownText = text;
                self->Completed(self->m_browser->url().toString());
                emit self->PreviewRendered();
            } else {
                self->m_scroll = QPointF(read.x, read.y);
                self->ShowText(self->PreviewPath(), text, true);
            }
            self->AnswerCame();
        });
    WatchForStuckPage(text, answered);
}

void CLumenView::WatchForStuckPage(const QString& text, const std::shared_ptr<bool>& answered)
{
    // The view is the timer's context object, so the call is dropped when the view is destroyed
    // first. The answer above has no such context and checks its QPointer instead.
    QTimer::singleShot(StuckPageMs, this, [this, text, answered] {
        if (*answered)
            return;
        // A page inside a call to the program (a dialog it opened) is not
        // stuck in a script of its own: it answers once the call is over,
        // and the call must not return into a page that has gone. (A wait
        // of the program on the page ends by itself when the page goes.)
        if (m_browser->Site()->IsInsideExternalCall()) {
            WatchForStuckPage(text, answered);
            return;
        }
        *answered = true;
        // The page never told its position, so one left from an earlier render must not be used.
        m_scroll = QPointF();
        // The renewal has to come before the load: ConnectPage clears m_loadAsked for the new page
        // and would wipe out a load already asked for. Setting the answered flag first keeps a
        // late answer of the old page from rendering again.
        m_browser->RenewPage();
        ShowText(PreviewPath(), text, false);
        AnswerCame();
    });
}

void CLumenView::AnswerCame()
{
    // Cleared first, since RenderPreview returns at once while a question is open. The other flag
    // is cleared before the call too, because the new render may set it again.
    m_asking = false;
    if (std::exchange(m_renderAgain, false))
        RenderPreview();
}

// How far the page may reach into files is decided by the path of the text, tested as a local
// file, because the page itself is shown under an address of the page memory.
QUrl CLumenView::KeepText(const QString& path, const QString& text) const
{
    const bool trusted = IsTrustedPageAddress(QUrl::fromLocalFile(path), BrowserVariant::Viewer);
    return CPageMemory::Instance().Keep(m_pageNumber, path, text,
        trusted ? CPageMemory::Reach::ReadFiles : CPageMemory::Reach::ShowFilesOnly);
}

void CLumenView::Load(const QUrl& address)
{
    // An invalid address is not counted as a load under way, so IsBusy does not wait for one that
    // may never start.
    m_loadAsked = address.isValid();
    m_browser->load(address);
}

// A load is followed from the request to its start by m_loadAsked and from there until PageLoaded
// by m_loadUnhandled. Asking the page alone would leave gaps at both ends, in which the view seems
// idle.
bool CLumenView::IsBusy() const
{
    return m_loadAsked || m_loadUnhandled || m_browser->page()->isLoading();
}

// With keepScroll, PageLoaded scrolls to m_scroll and emits PreviewRendered; without it the page
// stays at its top and no such signal follows.
void CLumenView::ShowText(const QString& path, const QString& text, bool keepScroll)
{
    m_restoreScroll = keepScroll;
    m_shownText = text;
    Load(KeepText(path, text));
}

// A page whose file is not there is reported with the address asked for,
// once, and leaves the history as it was.
void CLumenView::PageLoaded(bool)
{
    m_loadAsked = false;
    m_loadUnhandled = false;
    const QUrl wanted = m_requested.isEmpty() ? m_browser->url() : ViewerUrl(m_requested);
    // The file is looked for on disk and the outcome the browser reports is not used. A missing
    // file ends here, before Completed could enter it in the history.
    if (wanted.isLocalFile() && !QFileInfo::exists(wanted.toLocalFile())) {
        m_restoreScroll = false;
        // Taken out before the message box opens, so that a load finishing while the box is up
        // does not report the same address again.
        if (const QString asked = std::exchange(m_requested, QString()); !asked.isEmpty())
            platform::DoMessageBox(browsertext::PathNotValid.toString().arg(asked));
        return;
    }
    const QUrl shown = m_browser->url();
    // Kept without its fragment, as NavigateTo compares it to tell a jump within the page from a
    // new page.
    m_currentPage = shown.adjusted(QUrl::RemoveFragment).toString();
    Completed(shown.toString());
    if (!m_restoreScroll)
        return;
    m_restoreScroll = false;
    // A null point is the top, where a newly loaded page already stands.
    if (!m_scroll.isNull()) {
        m_browser->page()->runJavaScript(u"window.scrollTo(%1, %2)"_s.arg(m_scroll.x()).arg(m_scroll.y()),
            QWebEngineScript::ApplicationWorld);
    }
    emit PreviewRendered();
}

void CLumenView::Completed(const QString& address)
{
    // The address as it was asked for goes before the one the browser reports, so that going back
    // asks for the same form again.
    if (!address.isEmpty())
        m_history.Completed(m_requested.isEmpty() ? address : m_requested);
    // A viewer window is named by the address it shows, without query or place.
    if (CDocument* document = GetDocument(); document && !m_previewed && !address.isEmpty()) {
        // "a.htm?x=1#top" gives the title "a.htm".
        document->SetTitle(address.section(u'?', 0, 0).section(u'#', 0, 0));
        NamePage();
    }
    // Has to come before m_requested is cleared below.
    if (const qsizetype hash = m_requested.lastIndexOf(u'#'); hash >= 0)
        ScrollToAnchor(m_requested.mid(hash + 1));
    m_requested.clear();
    // The toolbar's Back and Next follow the history at once, not at the next key or click.
    MainFrameRequests().UpdateMainToolBar();
}

// Called when the title changes and again when a load completes, as either may come last. A
// preview is left alone, since its window belongs to the source document.
void CLumenView::NamePage()
{
    auto* document = dynamic_cast<CLumenDoc*>(GetDocument());
    if (!document || m_previewed)
        return;
    // A page without a title has its address, or the end of it, for one.
    const QUrl url = m_browser->url();
    const QString address = url.toString();
    const QString title = m_browser->title().trimmed();
    if (!title.isEmpty() && !address.endsWith(title))
        document->SetPageName(title);
    else if (const QString file = url.fileName(); !file.isEmpty())
        document->SetPageName(file);
    else
        document->SetPageName(url.host().isEmpty() ? address : url.host());
}

void CLumenView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ScheduleRender();
}

// Which lines changed does not matter, because RenderPreview compares the whole text; the other
// change notices below work the same way.
void CLumenView::DocumentDidChangeLines(int, int)
{
    ScheduleRender();
}

void CLumenView::DocumentDidInsertLines(const CLinesChange&)
{
    ScheduleRender();
}

void CLumenView::DocumentDidRemoveLines(const CLinesChange&)
{
    ScheduleRender();
}

void CLumenView::DocumentDidReload()
{
    ScheduleRender();
}

void CLumenView::GoBack()
{
    // UpdateCommand makes the same call just to see whether there is an entry, so the call must
    // not move the history. The move is made through Completed once the entry is shown.
    if (const std::optional<QString> entry = m_history.Back())
        ShowHistoryEntry(*entry, true);
}

void CLumenView::GoForward()
{
    if (const std::optional<QString> entry = m_history.Forward())
        ShowHistoryEntry(*entry, false);
}

// A rendered preview is rendered again rather than loaded: going back to it
// renders even an unchanged text, going forward only a changed one.
void CLumenView::ShowHistoryEntry(const QString& entry, bool renderAgain)
{
    if (CPageMemory::IsPageAddress(QUrl(entry)) && PreviewedDocument()) {
        // Without this an unchanged text would stop at the checksum and not be rendered.
        if (renderAgain)
            ForgetRenderedText();
        // Told here because RenderPreview may return without a load, and then nothing else would
        // report the entry.
        m_history.Completed(entry);
        RenderPreview();
        return;
    }
    // The entry without its fragment serves as the base, so an entry on the page already shown is
    // reached by scrolling.
    NavigateTo(WithoutFragment(entry), entry);
}

void CLumenView::PrintToPdf(const QString& path)
{
    m_browser->page()->printToPdf(path);
}

void CLumenView::Print()
{
    m_printing.Print();
}

void CLumenView::PageSetup()
{
    m_printing.PageSetup();
}

void CLumenView::Refresh()
{
    ForgetRenderedText();
    // A rendered text goes through UpdatePreview, so that the script is asked for its address
    // again; any other page is reloaded.
    if (PreviewedDocument() && m_initialAddress.isEmpty())
        UpdatePreview();
    else {
        // A reload does not pass through Load, so the flag IsBusy reads is set by hand.
        m_loadAsked = true;
        m_browser->reload();
    }
}

void CLumenView::SetUrl()
{
    bool confirmed = false;
    const QString answer = QInputDialog::getText(this, platform::MessageBoxCaption(),
        browsertext::SetUrlPrompt.toString(), QLineEdit::Normal, m_initialAddress, &confirmed);
    if (!confirmed)
        return;
    m_initialAddress = answer;
    if (auto* document = dynamic_cast<CEditorsDoc*>(m_previewed))
        document->SetProperty(ViewProperty(), platform::Variant(answer));
    if (answer.isEmpty()) {
        // An empty answer returns the tab to the document's text. The browser may show another
        // page by now while the text is unchanged, so the checksum has to be dropped for it to
        // render.
        ForgetRenderedText();
        UpdatePreview();
    } else {
        ShowAddress(answer);
    }
}

void CLumenView::ShowHelp()
{
    platform::Variant result;
    if (!RunScriptFunction(u"OnHelp"_s, m_scriptPath, &result))
        platform::DoMessageBox(browsertext::NoHelpFunction.toString().arg(m_scriptPath));
}

// ---- find in the page ----

void CLumenView::OpenFindDialog()
{
    pagefind::ForgetMatch(*m_browser->page());
    OpenPageFindDialog(this, FindDialogKind::Find, QString());
}

void CLumenView::OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog)
{
    pagefind::AnswerFindDialog(*this, *m_browser->page(), dialog, FoundReporter());
}

void CLumenView::FindInPage(bool forward)
{
    pagefind::FindAgain(*m_browser->page(), forward, FoundReporter());
}

// The search reports its outcome later, when the view may already be closed; the signal is then
// left out.
std::function<void(bool)> CLumenView::FoundReporter()
{
    return [self = QPointer<CLumenView>(this)](bool found) {
        if (self)
            emit self->FindFinished(found);
    };
}

// ---- commands ----

bool CLumenView::OnCommand(int id)
{
    switch (id) {
    case CopyCommand:
        m_browser->triggerPageAction(QWebEnginePage::Copy);
        return true;
    case SelectAllCommand:
        m_browser->triggerPageAction(QWebEnginePage::SelectAll);
        return true;
    case PrintCommand:
        Print();
        return true;
    case PageSetupCommand:
        PageSetup();
        return true;
    case RefreshCommand:
        Refresh();
        return true;
    case BackCommand:
    case PreviousPageCommand:
        GoBack();
        return true;
    case ForwardCommand:
    case NextPageCommand:
        GoForward();
        return true;
    case FindCommand:
        OpenFindDialog();
        return true;
    case SetUrlCommand:
        SetUrl();
        return true;
    case HelpCommand:
    case HelpIndexCommand:
        ShowHelp();
        return true;
    case FindNextCommand:
    case FindPreviousCommand:
        FindInPage(id == FindNextCommand);
        return true;
    default:
        return false;
    }
}

// Answers for the same ids as OnCommand handles, and the two must be changed together. An empty
// optional says that the command is not this view's.
std::optional<CCommandState> CLumenView::UpdateCommand(int id)
{
    switch (id) {
    case CopyCommand:
        return CCommandState { m_browser->hasSelection() };
    case SelectAllCommand:
    case PrintCommand:
    case PageSetupCommand:
    case RefreshCommand:
    case FindCommand:
        return CCommandState {};
    case BackCommand:
    case PreviousPageCommand:
        return CCommandState { m_history.Back().has_value() };
    case ForwardCommand:
    case NextPageCommand:
        return CCommandState { m_history.Forward().has_value() };
    case SetUrlCommand:
        // ".dscript" does not contain ".script", so both are tested. UpdatePreview asks for
        // OnGetURL only with the latter.
        return CCommandState { m_scriptPath.contains(u".script"_s) || m_scriptPath.contains(u".dscript"_s) };
    case HelpCommand:
        return CCommandState { !m_scriptPath.isEmpty() };
    case HelpIndexCommand:
        return CCommandState {};
    case FindNextCommand:
    case FindPreviousCommand: {
        // Find Next and Find Previous have no text of their own; they need settings that exist and
        // hold a search text.
        const CFindSettings* settings = CFindSettings::Instance();
        return CCommandState { settings && !settings->FindWhat().isEmpty() };
    }
    default:
        return std::nullopt;
    }
}

void CLumenView::ShowContextMenu(const QPoint& position)
{
    // Entries with id 0 have no text and divide the groups; a chosen id of 0 runs nothing.
    static constexpr CCommandMenuItem Items[]
        = { { CopyCommand, u"&Copy" }, { 0, {} }, { BackCommand, u"&Back" }, { ForwardCommand, u"&Forward" },
              { RefreshCommand, u"&Refresh" }, { 0, {} }, { SetUrlCommand, u"&Set URL..." },
              { HelpCommand, u"Help..." }, { 0, {} }, { PrintCommand, u"&Print..." } };
    if (const int id = ChooseMenuCommand(Items, m_browser->mapToGlobal(position), *this, *this))
        OnCommand(id);
}
