#include "browser/XHtmlEditor.h"

#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserTexts.h"
#include "browser/BrowserTrust.h"
#include "browser/BrowserView.h"
#include "browser/DesignRuler.h"
#include "browser/ObjectSelectionScript.h"
#include "browser/PageMemory.h"
#include "browser/ReadOnlyKeyGuard.h"
#include "browser/TableDesignScript.h"
#include "browser/TagGlyphs.h"
#include "browser/VisualDesignScript.h"
#include "browser/VisualPageScript.h"
#include "browser/VisualSourceSync.h"
#include "browser/XHtmlUndoRecord.h"
#include "documents/SourceDoc.h"
#include "documents/UndoRecord.h"
#include "editor/DocumentUndo.h"
#include "editor/TypingUndo.h"
#include "platform/MessageBox.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"

#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const platform::RuntimeClass CXHtmlEditor::classCXHtmlEditor { "CXHtmlEditor",
    platform::RuntimeClass::NotSerializable, nullptr, platform::CreateRuntimeObject<CXHtmlEditor> };
static const platform::RegisterRuntimeClass registerXHtmlEditor(CXHtmlEditor::classCXHtmlEditor);

namespace {

// The source's text with "\n" between lines, and where each line starts in it.
struct CSourceText {
    QString text;
    std::vector<qsizetype> lineStarts;

    CTextPos PositionOf(qsizetype offset) const
    {
        const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        const auto line = int(after - lineStarts.begin()) - 1;
        return CTextPos(line, int(offset - lineStarts[std::size_t(line)]));
    }
};

CSourceText TextOf(const CSourceDoc& document)
{
    CSourceText source;
    for (int line = 0; line < document.TextModel().LineCount(); ++line) {
        if (line > 0)
            source.text += u'\n';
        source.lineStarts.push_back(source.text.size());
        if (const CTextLine* text = document.TextModel().GetLine(line))
            source.text += text->Text();
    }
    return source;
}

constexpr auto EngineTimeout = 10s;
constexpr QStringView GlyphStyleId = u"tavelin-tag-glyphs";

// Shows the program's tag glyphs in the page, or takes them away.
QString GlyphScript(bool show)
{
    return visualdesign::SetHeadStyle(
        GlyphStyleId, show ? TagGlyphStyle(FindTagGlyphs(TagGlyphFolder())) : QString());
}

} // namespace

CXHtmlEditor::CXHtmlEditor()
    : m_browser(new CBrowserView(BrowserVariant::VisualEditor, this))
    , m_horizontalRuler(new CDesignRuler(Qt::Horizontal, CDesignRuler::Thickness(), this))
    , m_verticalRuler(new CDesignRuler(Qt::Vertical, 0, this))
    , m_keyGuard(new CReadOnlyKeyGuard(*m_browser))
    , m_readOnlyNotice(new QLabel(this))
    , m_pageNumber(CPageMemory::Instance().NewPageNumber())
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_readOnlyNotice->setObjectName(u"readOnlyNotice"_s);
    m_readOnlyNotice->setTextFormat(Qt::PlainText); // the reasons name tags
    m_readOnlyNotice->setWordWrap(true);
    m_readOnlyNotice->setMargin(6);
    m_readOnlyNotice->setAutoFillBackground(true);
    m_readOnlyNotice->setBackgroundRole(QPalette::ToolTipBase);
    m_readOnlyNotice->setForegroundRole(QPalette::ToolTipText);
    m_readOnlyNotice->hide();
    layout->addWidget(m_readOnlyNotice, 0, 0, 1, 2);
    // The horizontal ruler runs over the corner above the vertical one.
    layout->addWidget(m_horizontalRuler, 1, 0, 1, 2);
    layout->addWidget(m_verticalRuler, 2, 0);
    layout->addWidget(m_browser, 2, 1);
    // The page takes all the room the notice and the rulers leave.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    m_horizontalRuler->hide();
    m_verticalRuler->hide();
    setFocusProxy(m_browser);
    connect(m_browser->page(), &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& position) {
        m_horizontalRuler->SetOrigin(qRound(position.x()));
        m_verticalRuler->SetOrigin(qRound(position.y()));
    });
    connect(m_keyGuard, &CReadOnlyKeyGuard::ModifyingReadOnly, this,
        [] { ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()); });
    // Cut and Copy run as the page's editing commands, which reach the clipboard only with this.
    m_browser->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    connect(m_browser->page(), &QWebEnginePage::loadFinished, this, &CXHtmlEditor::Loaded);
    connect(
        m_browser->Site(), &CBrowserControlSite::ConsoleMessageWritten, this, &CXHtmlEditor::HearPageChange);
    connect(m_browser, &CBrowserView::ContextMenuRequested, this, &CXHtmlEditor::ShowContextMenu);
}

CXHtmlEditor::~CXHtmlEditor()
{
    CPageMemory::Instance().Forget(m_pageNumber);
    const QString path = GetDocument() ? GetDocument()->GetPathName() : QString();
    // Taken first: an object may detach itself while it is told.
    const std::vector<platform::Dispatch*> attached = std::exchange(m_scriptObjects, {});
    for (platform::Dispatch* object : attached)
        platform::InvokeMember(
            *object, u"ReleaseEditor", platform::DISPATCH_METHOD, { platform::Variant(path) });
}

CSourceDoc* CXHtmlEditor::SourceDocument() const
{
    return dynamic_cast<CSourceDoc*>(GetDocument());
}

bool CXHtmlEditor::IsEditable() const
{
    const CSourceDoc* document = SourceDocument();
    return document && !document->IsEditingDisabled() && !m_storeRefusal;
}

void CXHtmlEditor::ViewLeavesDocument()
{
    StoreToSource();
}

void CXHtmlEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FollowWindowActivation();
    LoadFromSource();
}

// Windows stay shown side by side in the document area, so leaving the
// view's window for the source's hides nothing: the activation tells.
void CXHtmlEditor::FollowWindowActivation()
{
    QWidget* ancestor = parentWidget();
    while (ancestor && !qobject_cast<QMdiSubWindow*>(ancestor))
        ancestor = ancestor->parentWidget();
    auto* window = qobject_cast<QMdiSubWindow*>(ancestor);
    if (!window || window == m_window || !window->mdiArea())
        return;
    m_window = window;
    m_windowActive = window->mdiArea()->activeSubWindow() == window;
    connect(window->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        const bool wasActive = std::exchange(m_windowActive, active && active == m_window);
        if (m_windowActive && !wasActive && isVisible())
            LoadFromSource();
        else if (wasActive && !m_windowActive && active)
            StoreToSource();
        else if (wasActive && !m_windowActive)
            StoreAfterHiding(); // the whole area went inactive: it is being hidden
    });
}

// Storing waits for the page's answer in an event loop of its own. Hidden
// itself (another tab chosen), the view stores at once, so the source shows
// the edit as it comes forward.
void CXHtmlEditor::hideEvent(QHideEvent* event)
{
    if (isHidden())
        StoreToSource();
    else
        StoreAfterHiding();
    QWidget::hideEvent(event);
}

// Events run in the middle of Qt's walk could delete a widget the walk
// still holds.
void CXHtmlEditor::StoreAfterHiding()
{
    QTimer::singleShot(0, this, [this] { StoreToSource(); });
}

void CXHtmlEditor::LoadFromSource()
{
    CSourceDoc* document = SourceDocument();
    // Words a refused store left in the page are the only copy there is:
    // loading would read the source over them. The next store asks again.
    if (!document || m_loading || m_holdsUnstoredEdits)
        return;
    const quint32 crc = document->ComputeTextCrc();
    if (m_sourceCrc == crc && m_baseline)
        return;
    m_sourceCrc = crc;
    m_baseline.reset();
    m_loading = true;
    SetPageBody(std::nullopt);
    QString path = document->GetPathName();
    if (path.isEmpty())
        path = GetTempFolder() + u"/phantom.html"_s;
    const bool trusted = IsTrustedPageAddress(QUrl::fromLocalFile(path), BrowserVariant::VisualEditor);
    const QString text = TextOf(*document).text;
    m_storeRefusal = FindStoreRefusal(text);
    m_browser->load(CPageMemory::Instance().Keep(m_pageNumber, path, text,
        trusted ? CPageMemory::Reach::ReadFiles : CPageMemory::Reach::ShowFilesOnly));
}

void CXHtmlEditor::Loaded(bool)
{
    if (!m_loading)
        return;
    m_loading = false;
    // Design mode only while the page may be edited: a read-only document's
    // page, or one the source could take nothing back from, stays as the
    // browser shows any page.
    m_keyGuard->Restart(!IsEditable());
    SetDesignMode(IsEditable());
    ShowStoreRefusal();
    QPointer<CXHtmlEditor> self(this);
    m_browser->Site()->RunScriptAndWait(visualscript::InstallEditCounter(), EngineTimeout);
    if (!self)
        return;
    ApplyDesignAids();
    m_undo.clear();
    m_editState = {};
    ++m_editStateGeneration;
    ++m_pageBodyGeneration;
    m_baseline = EngineBody();
    SetPageBody(m_baseline);
    TakeChanges();
    m_editStateCalls = m_browser->Site()->PageCallCount();
    emit PageLoaded();
}

void CXHtmlEditor::SetDesignMode(bool on)
{
    m_designMode = on;
    m_keyGuard->SetReadOnly(!on);
    m_browser->page()->runJavaScript(u"document.designMode = '%1';"_s.arg(on ? u"on"_s : u"off"_s));
}

// Later, from the event loop: the document may be in the middle of a reload.
void CXHtmlEditor::EditingPermissionChanged()
{
    QTimer::singleShot(0, this, &CXHtmlEditor::FollowEditingPermission);
}

// The page keeps what the user changed in it: a document that may not be
// edited refuses every change, so the edits wait in the page until editing
// is allowed again and the next store writes them.
void CXHtmlEditor::FollowEditingPermission()
{
    if (m_baseline && !m_loading && IsEditable() != m_designMode)
        SetDesignMode(IsEditable());
    SetPageBody(m_pageBody);
}

void CXHtmlEditor::ShowStoreRefusal()
{
    if (m_storeRefusal)
        m_readOnlyNotice->setText(
            (*m_storeRefusal == CBodyStore::Outcome::NoBody ? browsertext::ShownReadOnlyNoBody
                                                            : browsertext::ShownReadOnlyServerBlock)
                .toString());
    m_readOnlyNotice->setVisible(m_storeRefusal.has_value());
}

std::optional<QString> CXHtmlEditor::EngineBody()
{
    const CBrowserControlSite::PageCallResult body = m_browser->Site()->RunScriptAndWait(
        u"document.body ? document.body.innerHTML : null"_s, EngineTimeout);
    if (!body.Succeeded() || body.value.isNull())
        return std::nullopt;
    return body.value.toString();
}

// The body as it is now is what the source holds.
void CXHtmlEditor::TakeChanges()
{
    ++m_editStateGeneration; // an answer on its way tells of the page before
    m_editState.changed = false;
    m_browser->page()->runJavaScript(visualscript::TakeChanges());
}

bool CXHtmlEditor::SaveDerivedFile()
{
    QPointer<CXHtmlEditor> self(this);
    StoreToSource(); // may wait for the page or ask: the view may be gone after
    return !self || !m_holdsUnstoredEdits;
}

bool CXHtmlEditor::StoreToSource()
{
    CSourceDoc* document = SourceDocument();
    if (!document || !m_baseline || m_loading || !IsEditable())
        return false;
    QPointer<CXHtmlEditor> self(this);
    ++m_pageBodyGeneration; // the page's answers read before this one tell of an older body
    const std::optional<QString> current = EngineBody();
    if (!self)
        return false;
    if (!current) {
        if (m_holdsUnstoredEdits)
            platform::DoMessageBox(browsertext::StoreGotNoAnswer.toString());
        return false;
    }
    const bool stored = *current != *m_baseline && WriteToSource(*document, *current);
    if (!self)
        return false;
    if (stored) {
        m_baseline = current;
        m_sourceCrc = document->ComputeTextCrc();
        m_editStateCalls = m_browser->Site()->PageCallCount();
    }
    if (*current == *m_baseline)
        TakeChanges();
    SetPageBody(current);
    return stored;
}

bool CXHtmlEditor::WriteToSource(CSourceDoc& document, const QString& current)
{
    // Yes may write the page over what changed in the source; No keeps both
    // (the page's words stay in the page), so it is the default.
    if (document.ComputeTextCrc() != m_sourceCrc
        && platform::DoMessageBox(
               browsertext::SourceChangedMeanwhile.toString(), platform::MB_YESNO | platform::MB_DEFBUTTON2)
            != platform::IDYES)
        return false;
    const CSourceText source = TextOf(document);
    const CBodyStore store = StoreOf(source.text, current);
    if (store.outcome == CBodyStore::Outcome::NoBody || store.outcome == CBodyStore::Outcome::ServerBlock) {
        platform::DoMessageBox((store.outcome == CBodyStore::Outcome::NoBody ? browsertext::NoBodyToStore
                                                                             : browsertext::ServerBlockInEdit)
                                   .toString());
        return false;
    }
    if (store.outcome == CBodyStore::Outcome::Replace) {
        auto group = std::make_unique<CUndoGroup>(u"Visual Edit"_s);
        auto replace = std::make_unique<CReplaceUndo>(
            0, source.PositionOf(store.from), source.PositionOf(store.to), store.text);
        if (!replace->Do(document.TextModel()))
            return false;
        group->Append(std::move(replace));
        PushUndo(document.TextModel(), std::move(group));
    }
    return true;
}

CBodyStore CXHtmlEditor::StoreOf(const QString& source, const QString& body) const
{
    const TagCase tagCase
        = GetNamedPreference(u"Upper Case HTML Tags"_s, true) ? TagCase::Upper : TagCase::Lower;
    return ComputeBodyStore(source, *m_baseline, body, tagCase);
}

// A store the source would refuse (no body to store into, a server block in
// the way) leaves the words nowhere but in the page: the copies then hold
// the source as it is, followed by the page's body under a note.
std::optional<QString> CXHtmlEditor::UnstoredText() const
{
    const CSourceDoc* document = SourceDocument();
    if (!m_holdsUnstoredEdits || !document)
        return std::nullopt;
    QString text = TextOf(*document).text;
    const CBodyStore store = StoreOf(text, *m_pageBody);
    if (store.outcome != CBodyStore::Outcome::Replace)
        return text + u'\n' + browsertext::UnstoredPageNote.toString() + u'\n' + *m_pageBody;
    return text.replace(store.from, store.to - store.from, store.text);
}

// Read whatever the view is doing: the read is what lets the page tell of
// its next change. The page runs the program's scripts in the order they
// were sent, so an answer asked for after the baseline was asked for reads
// a body no older than the baseline.
void CXHtmlEditor::HearPageChange(const QString& message)
{
    if (message != visualscript::BodyChangedNotice)
        return;
    QPointer<CXHtmlEditor> self(this);
    const int generation = m_pageBodyGeneration;
    m_browser->page()->runJavaScript(
        visualscript::BodyAndListen(), QWebEngineScript::MainWorld, [self, generation](const QVariant& body) {
            if (self && generation == self->m_pageBodyGeneration && !body.isNull())
                self->SetPageBody(body.toString());
        });
}

void CXHtmlEditor::SetPageBody(std::optional<QString> body)
{
    const bool changed = body != m_pageBody;
    const bool held = m_holdsUnstoredEdits;
    m_pageBody = std::move(body);
    m_holdsUnstoredEdits
        = m_pageBody && m_baseline && !m_loading && IsEditable() && *m_pageBody != *m_baseline;
    CSourceDoc* document = SourceDocument();
    if (document && (changed || held != m_holdsUnstoredEdits))
        document->ViewEditsDidChange();
}

// ---- design aids and script objects ----

void CXHtmlEditor::ShowGrid(bool show)
{
    m_gridShown = show;
    if (m_baseline)
        m_browser->page()->runJavaScript(visualdesign::ShowGrid(show, GridSpacing));
}

void CXHtmlEditor::EnableSnapTo(bool enable)
{
    m_snapEnabled = enable;
    if (m_baseline)
        m_browser->page()->runJavaScript(visualdesign::SetSnapping(enable, GridSpacing));
}

void CXHtmlEditor::ShowRuler(bool show)
{
    m_rulerShown = show;
    m_horizontalRuler->setVisible(show);
    m_verticalRuler->setVisible(show);
}

void CXHtmlEditor::ShowGlyphs(bool show)
{
    m_glyphsShown = show;
    if (m_baseline)
        m_browser->page()->runJavaScript(GlyphScript(show));
}

// A new page gets the grid, the glyphs and the snapping as they are
// switched, the table designer and the selection of objects (which work
// only while the page is in design mode; the object selection comes last,
// so that a press the table designer took is not an object's).
void CXHtmlEditor::ApplyDesignAids()
{
    m_browser->page()->runJavaScript(visualdesign::ShowGrid(m_gridShown, GridSpacing) + u";"_s
        + GlyphScript(m_glyphsShown) + u";"_s + visualdesign::SetSnapping(m_snapEnabled, GridSpacing) + u";"_s
        + tabledesign::Install() + u";"_s + objectselection::Install());
}

void CXHtmlEditor::AttachScriptObject(platform::Dispatch* object)
{
    if (std::find(m_scriptObjects.begin(), m_scriptObjects.end(), object) == m_scriptObjects.end())
        m_scriptObjects.push_back(object);
}

void CXHtmlEditor::DetachScriptObject(platform::Dispatch* object)
{
    std::erase(m_scriptObjects, object);
}
