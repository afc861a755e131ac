/*
 * Puts a document's views into an MDI child window, either as panes of a splitter or as the pages
 * of a tab widget when the template defines tabs. LoadFrame enters the frame in the document,
 * builds the views and connects the activation signals. From then on m_view follows the focus, the
 * current page and the removal of panes, and titles and script events are taken from it. On
 * closing, closeEvent lets the document decide, and DestroyFrame then detaches the views, passes
 * the activation on and deletes the frame later. Detaching clears m_document, which is why the
 * methods test it before use.
 */
#include "documents/SlateFrame.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "documents/DocManager.h"
#include "documents/DocumentArea.h"
#include "documents/DynamicSplitter.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsDoc.h"
#include "documents/EditorsView.h"
#include "documents/FrameTitles.h"
#include "documents/PreviewSourceView.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "documents/ViewSettings.h"
#include "platform/MessageHub.h"
#include "scripthost/EventScripts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CSlateFrame::classCSlateFrame { "CSlateFrame",
    platform::RuntimeClass::NotSerializable, nullptr, platform::CreateRuntimeObject<CSlateFrame> };
static const platform::RegisterRuntimeClass registerSlateFrame(CSlateFrame::classCSlateFrame);

namespace {

// A view of the class. A kind whose view class is not registered (a name a
// script or a stored template gave that the program does not have) gets the
// source editor every editor view derives from, so that its file still opens.
std::pair<CDocumentView*, QWidget*> CreateView(const QString& viewClass, bool fallBack = true)
{
    const QString fallback = fallBack ? u"CSourceEdit"_s : QString();
    for (const QString& name : { viewClass, fallback }) {
        if (name.isEmpty())
            continue;
        const platform::RuntimeClass* record = platform::RuntimeClassRegistry::Instance().Find(name);
        if (!record || !record->create)
            continue;
        std::unique_ptr<platform::Object> object = record->CreateObject();
        auto* view = dynamic_cast<CDocumentView*>(object.get());
        QWidget* widget = view ? view->ViewWidget() : nullptr;
        if (widget) {
            // Until this point the unique_ptr deletes an object that turns out not to be a view or
            // to have no widget.
            object.release(); // the frame's widget tree owns it from here
            return { view, widget };
        }
    }
    return { nullptr, nullptr };
}

CDocumentView* ViewOf(QWidget* widget)
{
    // A cross-cast from the widget to its view side; null for a null widget or one that is no
    // view.
    return dynamic_cast<CDocumentView*>(widget);
}

// Qt gives every document window's system menu a Close item on Ctrl+W and
// Ctrl+F4, valid in the whole main window: with two windows (or the File
// menu's Close on Ctrl+W) the key is ambiguous and closes nothing. Ctrl+W is
// the File menu's; Ctrl+F4 closes the window that has the focus.
void KeepCloseKeyToItsWindow(QMenu* systemMenu)
{
    if (!systemMenu)
        return;
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* action : systemMenu->actions()) {
        // Only the item that carries exactly the platform's Close keys is changed. With the
        // narrower context the key works only while the focus is inside this window.
        if (!action->shortcuts().isEmpty() && action->shortcuts() == closeKeys) {
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
    }
}

} // namespace

CSlateFrame::CSlateFrame()
    : CSlateFrame(true)
{
}

CSlateFrame::CSlateFrame(bool sourceEditorStandsIn)
    : m_sourceEditorStandsIn(sourceEditorStandsIn)
{
    // The frame is deleted through deleteLater, not by Qt when the window closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    KeepCloseKeyToItsWindow(systemMenu());
    // The signal covers the whole application; FocusMoved picks out the widgets inside this frame.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
}

CSlateFrame::~CSlateFrame()
{
    // Does nothing if DestroyFrame or DocumentDidGo has already cleared the document.
    Detach();
}

bool CSlateFrame::LoadFrame(CDocument& document, const CFrameCreateContext& context)
{
    QMdiArea* area = DocumentArea();
    if (!area)
        return false;
    m_document = &document;
    m_viewClass = context.viewClass;
    // The frame is entered before its views exist. If building the tabs then fails, Detach takes
    // it out again, at the latest from the destructor.
    document.AddFrame(this);
    auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(context.docTemplate);
    if (editorTemplate && !editorTemplate->TabViews().empty()) {
        if (!BuildViewTabs(document, context))
            return false;
        setWidget(m_viewTabs);
    } else {
        auto [view, widget] = CreateView(context.viewClass, m_sourceEditorStandsIn);
        m_view = view;
        if (view)
            document.AddView(view);
        // The splitter needs a first pane even when no view could be made.
        if (!widget)
            widget = new CEmptyView;
        m_splitter = new CDynamicSplitter(
            widget,
            [this](QWidget* reference, int row, int column) { return MakePane(reference, row, column); },
            [this](QWidget* pane, QWidget* heir) { PaneRemoved(pane, heir); });
        AddSplitBoxes(dynamic_cast<CEditorsView*>(view));
        m_splitter->setFocusProxy(widget);
        setWidget(m_splitter);
    }
    if (editorTemplate)
        setWindowIcon(editorTemplate->GetDocumentIcon());
    area->addSubWindow(this);
    // An activated window shows its document's line ends and looks at its
    // file; scripts hear of the activation and of a change found outside.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        auto* source = dynamic_cast<CSourceDoc*>(m_document);
        if (!source)
            return;
        ShowLineEndMode(*source, false);
        // Put off until the activation has run its course. The document is fetched again inside
        // because it may have gone by then, and the timer dies with the frame.
        QTimer::singleShot(0, this, [this] {
            auto* document = dynamic_cast<CEditorsDoc*>(m_document);
            if (document && document->CheckOutsideChange(false))
                PostEditorEvent(u"editor.changed"_s);
        });
    });
    // The area reports every window's activation to every frame, so each one has to pick out its
    // own.
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (window == this)
            Activated();
    });
    // A restored window takes most of the area, stepped from the others (what a cascade gives).
    const QSize room = area->viewport()->size();
    // The count already includes this window, so the first is placed at 0, the second at 24. The
    // step wraps at a third of the height: in an area 600 high the tenth window gets 216 % 200 =
    // 16. The lower bound of 1 avoids a division by zero in a tiny area.
    const int step = 24 * int(area->subWindowList().size() - 1) % std::max(1, room.height() / 3);
    // Three quarters of the area, but at least 320 by 200: an area of 800 by 600 gives 600 by 450.
    resize(std::max(320, room.width() * 3 / 4), std::max(200, room.height() * 3 / 4));
    move(step, step);
    m_normalGeometry = geometry();
    // A frame loaded hidden is disabled as well; BringForward enables it again.
    setEnabled(context.visible);
    if (!context.visible)
        hide();
    UpdateFrameTitle();
    return true;
}

bool CSlateFrame::BuildViewTabs(CDocument& document, const CFrameCreateContext& context)
{
    m_viewTabs = new QTabWidget;
    m_viewTabs->setObjectName(u"59648"_s);
    m_viewTabs->setTabPosition(QTabWidget::South);
    m_viewTabs->setDocumentMode(true);
    auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(context.docTemplate);
    // Makes a view, enters it in the document given and appends its page. The first view made
    // becomes m_view, and a failure leaves the tabs as they were.
    auto addPage
        = [&](CDocument& pageDocument, const QString& viewClass, const QString& title, bool fallBack) {
              auto [view, widget] = CreateView(viewClass, fallBack);
              if (!view)
                  return false;
              pageDocument.AddView(view);
              m_viewTabs->addTab(widget, title);
              if (!m_view)
                  m_view = view;
              return true;
          };
    // The first definition that is not of kind "source" puts a page with the document's own view
    // before its own, once only. Definitions "htmleditor" and "iebrowser" therefore give Source,
    // the editor page, then the browser page.
    bool defaultPageAdded = false;
    for (const CTabViewDefinition& definition : editorTemplate->TabViews()) {
        const QString& title = definition.texts[0];
        const QString kind = definition.texts[1].toLower();
        const QString& setting = definition.texts[2];
        const QString& typeName = definition.texts[3];
        if (kind == u"source") {
            // A "source" definition with a type name gets a page on a new document of that type.
            // With neither type name nor setting it shows this document, and with a setting alone
            // it adds no page.
            if (!typeName.isEmpty()) {
                // A page for a document of another kind beside this one.
                CLanternDocManager* manager = CLanternDocManager::Instance();
                CMultiDocTemplate* pageTemplate = manager ? manager->FindDocTemplate(typeName) : nullptr;
                // This second document belongs to the page: Detach and ReduceToFirstPage close it
                // when its last view is gone.
                CDocument* pageDocument = pageTemplate ? pageTemplate->CreateNewDocument() : nullptr;
                if (!pageDocument || !pageDocument->OnNewDocument())
                    return false;
                if (!addPage(*pageDocument, pageTemplate->ViewClass(), title, true))
                    return false;
                // The page shows this window's document: a preview made by
                // the setting's script, or a derived file of the configured extension.
                if (auto* view
                    = dynamic_cast<CEditorsView*>(ViewOf(m_viewTabs->widget(m_viewTabs->count() - 1)))) {
                    const QString& configuration = definition.texts[4];
                    // The page that addPage has just appended is the last one. It gets its preview
                    // settings before it is configured.
                    view->SetPreviewSettings(title, setting, !configuration.isEmpty(),
                        dynamic_cast<CEditorsDoc*>(&document), configuration);
                    view->ConfigureFromTemplate();
                }
            } else if (setting.isEmpty()) {
                if (!addPage(document, context.viewClass, title, true))
                    return false;
            }
            continue;
        }
        if (!defaultPageAdded) {
            if (!addPage(document, context.viewClass, u"Source"_s, true))
                return false;
            defaultPageAdded = true;
        }
        // The visual editor and the browser page come with the browser views;
        // a class that is not there adds no page.
        if (kind == u"htmleditor")
            addPage(document, u"CXHtmlEditor"_s, title, false);
        else if (kind == u"iebrowser" && addPage(document, u"CLumenView"_s, title, false)) {
            QWidget* page = m_viewTabs->widget(m_viewTabs->count() - 1);
            if (auto* preview = dynamic_cast<IPreviewSourceView*>(page))
                preview->SetPreviewSource(title, setting, &document, definition.texts[4]);
            // Comes after SetPreviewSource, so the view knows its source from its first update on.
            if (CDocumentView* view = ViewOf(page))
                view->OnInitialUpdate();
        }
    }
    // Done before the signal is connected, so the handler below does not run during the build;
    // m_view is already the first page's view.
    m_viewTabs->setCurrentIndex(0);
    connect(m_viewTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // m_view changes first, because the title and the preview update below both work from it.
        if (CDocumentView* view = ViewOf(m_viewTabs->widget(index)))
            m_view = view;
        UpdateFrameTitle();
        if (auto* editor = dynamic_cast<CEditorsView*>(m_view))
            editor->UpdatePreview();
    });
    return true;
}

// The splitter calls this for each new pane; null tells it that no pane could be made. The pane is
// another view of the same document, made from the class the frame was loaded with.
QWidget* CSlateFrame::MakePane(QWidget* reference, int row, int column)
{
    if (!m_document)
        return nullptr;
    auto [view, widget] = CreateView(m_viewClass);
    if (!view)
        return nullptr;
    m_document->AddView(view);
    view->ConfigureFromTemplate();
    view->OnInitialUpdate();
    auto* editorView = dynamic_cast<CEditorsView*>(view);
    if (auto* referenceView = dynamic_cast<CEditorsView*>(reference); editorView && referenceView) {
        // The pane continues the reference pane once both have their split sizes.
        editorView->StartAsPane(*referenceView, false, false);
        // The second call tells the pane where it lies: row 1, column 0 sets the first flag,
        // column 1 the second. The QPointer covers a reference pane that closes before the timer
        // fires, and the new pane as context cancels the call if it goes itself.
        QTimer::singleShot(
            0, editorView, [editorView, guarded = QPointer<CEditorsView>(referenceView), row, column] {
                if (guarded)
                    editorView->StartAsPane(*guarded, row == 1 && column == 0, column == 1);
            });
    }
    AddSplitBoxes(editorView);
    return widget;
}

void CSlateFrame::PaneRemoved(QWidget* pane, QWidget* heir)
{
    CDocumentView* view = ViewOf(pane);
    // The heir takes over while the departing view is still attached to its document; only then is
    // that view removed.
    if (auto* heirView = dynamic_cast<CEditorsView*>(heir))
        heirView->BecomeFirstPane(dynamic_cast<CEditorsView*>(view));
    if (view && m_document)
        m_document->RemoveView(view);
    // m_view must not keep pointing to a pane that is going. The first other pane with a view
    // takes its place, and with none left it stays null.
    if (m_view == view) {
        m_view = nullptr;
        for (QWidget* other : m_splitter->Panes()) {
            if (other != pane && ViewOf(other)) {
                m_view = ViewOf(other);
                break;
            }
        }
    }
}

void CSlateFrame::AddSplitBoxes(CEditorsView* view)
{
    // A frame with tabs has no splitter and so gets no split boxes.
    if (!view || !m_splitter)
        return;
    view->addScrollBarWidget(m_splitter->MakeSplitBox(Qt::Vertical, view), Qt::AlignTop);
    view->addScrollBarWidget(m_splitter->MakeSplitBox(Qt::Horizontal, view), Qt::AlignLeft);
}

CDocumentView* CSlateFrame::ActiveView() const
{
    return m_view;
}

void CSlateFrame::FocusMoved(QWidget* now)
{
    // Climbs from the focused widget to the nearest view that has a document. Focus outside this
    // frame changes nothing, so the frame remembers the view last used in it. isAncestorOf also
    // rules out widgets in a separate window, such as a dialog with a parent in here.
    for (QWidget* widget = now; widget && widget != this; widget = widget->parentWidget()) {
        if (CDocumentView* view = ViewOf(widget); view && view->GetDocument() && isAncestorOf(widget)) {
            m_view = view;
            return;
        }
    }
}

// ---- titles ----

void CSlateFrame::SetFrameTitle(const QString& title)
{
    // The title given here lasts only without a document or while updates are suppressed;
    // otherwise UpdateFrameTitle sets its own caption over it.
    if (!dynamic_cast<CEditorsDoc*>(m_document))
        setWindowTitle(title);
    UpdateFrameTitle();
}

bool CSlateFrame::IsAnyModified() const
{
    // Pages can belong to different documents, so each is asked. The panes of a splitter share one
    // document, so the active view's is enough.
    if (m_viewTabs) {
        for (int page = 0; page < m_viewTabs->count(); ++page) {
            CDocumentView* view = ViewOf(m_viewTabs->widget(page));
            if (view && view->GetDocument() && view->GetDocument()->IsModified())
                return true;
        }
        return false;
    }
    CDocumentView* view = ActiveView();
    CDocument* document = view && view->GetDocument() ? view->GetDocument() : m_document;
    return document && document->IsModified();
}

QString CSlateFrame::BuildShortTitle() const
{
    if (const CEditorsDoc* document = TitleDocument(m_document))
        return ShortFrameTitle(*document, WindowNumber(), IsAnyModified());
    return m_document ? ShortLayoutTitle(*m_document, WindowNumber()) : windowTitle();
}

void CSlateFrame::UpdateFrameTitle()
{
    if (m_updateSuppressed)
        return;
    const QString shortTitle = BuildShortTitle();
    if (m_document) {
        const CEditorsDoc* document = TitleDocument(m_document);
        // A minimised window has room only for the short title.
        const QString caption = isMinimized() ? shortTitle
            : document                        ? FrameCaption(*document, WindowNumber())
                                              : LayoutCaption(*m_document, WindowNumber());
        if (windowTitle() != caption)
            setWindowTitle(caption);
    }
    // The signal goes out only on a real change, so its receivers are not called for each update.
    if (shortTitle != m_title) {
        m_title = shortTitle;
        emit ShortTitleChanged(m_title);
    }
}

QString CSlateFrame::TabTitle()
{
    // Stores the title without a signal: the caller gets it directly, and the next update reports
    // only a title that differs.
    m_title = BuildShortTitle();
    return m_title;
}

// The text stands only until the next UpdateFrameTitle sets a different caption. The return value
// is the short title, not the text.
QString CSlateFrame::SetCaptionText(const QString& text)
{
    setWindowTitle(text);
    const QString previous = m_title;
    m_title = BuildShortTitle();
    if (m_title != previous)
        emit ShortTitleChanged(m_title);
    return m_title;
}

// ---- pages ----

bool CSlateFrame::HasViewTabs() const
{
    return m_viewTabs && m_viewTabs->count() > 0;
}

bool CSlateFrame::SelectViewTab(const QWidget* view)
{
    if (!m_viewTabs)
        return false;
    for (int page = 0; page < m_viewTabs->count(); ++page) {
        if (m_viewTabs->widget(page) == view) {
            m_viewTabs->setCurrentIndex(page);
            return true;
        }
    }
    return false;
}

CDocumentView* CSlateFrame::FirstPageView() const
{
    return HasViewTabs() ? ViewOf(m_viewTabs->widget(0)) : nullptr;
}

CDocumentView* CSlateFrame::ReduceToFirstPage()
{
    if (!HasViewTabs())
        return nullptr;
    CDocumentView* first = ViewOf(m_viewTabs->widget(0));
    CDocument* firstDocument = first ? first->GetDocument() : nullptr;
    // Runs backwards so that removing a page does not shift the numbers of those still to come.
    for (int page = m_viewTabs->count() - 1; page >= 1; --page) {
        QWidget* widget = m_viewTabs->widget(page);
        // removeTab does not delete the page's widget, so it stays usable for the steps below and
        // is deleted at the end.
        m_viewTabs->removeTab(page);
        CDocumentView* view = ViewOf(widget);
        CDocument* document = view ? view->GetDocument() : nullptr;
        if (view) {
            // The derived file is saved while the view still has its document.
            view->SaveDerivedFile();
            if (document)
                document->RemoveView(view);
        }
        if (m_view == view)
            m_view = first;
        delete widget;
        // Closes only a document that a removed page had to itself, not the first page's or the
        // frame's own, and only after its last view has gone.
        if (document && document != firstDocument && document != m_document && document->Views().empty()) {
            document->SetAutoDelete(true);
            document->OnCloseDocument();
        }
    }
    return first;
}

// ---- life ----

void CSlateFrame::BringForward(bool activate)
{
    // Paired with EndMdiMaximize at the end; a return between the two would leave the pair open.
    QMdiArea* locked = BeginMdiMaximize(this);
    setEnabled(true);
    if (!isVisible()) {
        // A frame shows the way the user left the last one: maximised or not.
        if (ViewSettings().frameShowCmd == 3)
            showMaximized();
        else
            show();
    }
    if (activate && mdiArea())
        mdiArea()->setActiveSubWindow(this);
    EndMdiMaximize(locked);
}

void CSlateFrame::Activated()
{
    if (IsMainFrameShuttingDown() || !m_document)
        return;
    PostEditorEvent(u"editor.activated"_s);
    if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(m_document->GetDocTemplate())) {
        // The script is posted rather than run here, so it starts after the activation has been
        // handled.
        const QString path = editorTemplate->EventScript(u"onActivate.script"_s);
        if (!path.isEmpty())
            PostMainFrameMessage(WM_IDE_RUN_EVENT_SCRIPT_POSTED, 0, 0,
                platform::MakeRecord(CPostedEventScript { path, QString() }));
    }
}

void CSlateFrame::PostEditorEvent(const QString& name)
{
    if (IsMainFrameShuttingDown())
        return;
    if (auto* view = dynamic_cast<CEditorsView*>(ActiveView())) {
        if (platform::DispatchPtr editor = view->GetEditorDispatch(true))
            PostAppEventDispatch(editor, name);
    }
}

void CSlateFrame::Detach()
{
    if (!m_document)
        return;
    CDocument* document = m_document;
    // Cleared first, so that a second Detach, or an event arriving during the steps below, finds
    // no document to act on.
    m_document = nullptr;
    // The views are gathered before any is removed, so the removals and closings below cannot
    // disturb the walk through panes or pages.
    std::vector<CDocumentView*> views;
    if (m_splitter) {
        for (QWidget* pane : m_splitter->Panes()) {
            if (CDocumentView* view = ViewOf(pane))
                views.push_back(view);
        }
    } else if (m_viewTabs) {
        for (int page = 0; page < m_viewTabs->count(); ++page) {
            if (CDocumentView* view = ViewOf(m_viewTabs->widget(page)))
                views.push_back(view);
        }
    }
    for (CDocumentView* view : views) {
        CDocument* viewDocument = view->GetDocument();
        if (viewDocument)
            viewDocument->RemoveView(view);
        // A page's own document (another kind beside this one) goes with the frame.
        if (viewDocument && viewDocument != document && viewDocument->Views().empty()
            && viewDocument->Frames().empty()) {
            viewDocument->SetAutoDelete(true);
            viewDocument->OnCloseDocument();
        }
    }
    // The frame leaves the document after its views, and the remaining frames are then counted
    // afresh.
    document->RemoveFrame(this);
    document->UpdateFrameCounts();
}

// Called when the document is already gone, so nothing may be called on it. With the pointer null,
// the later Detach does nothing and a close only deletes the frame.
void CSlateFrame::DocumentDidGo()
{
    m_document = nullptr;
    m_view = nullptr;
}

void CSlateFrame::DestroyFrame()
{
    // The closed event needs the view still attached, so it is posted before Detach.
    if (!IsMainFrameShuttingDown() && DocumentArea() && DocumentArea()->activeSubWindow()) {
        if (auto* view = dynamic_cast<CEditorsView*>(ActiveView())) {
            if (platform::DispatchPtr editor = view->GetEditorDispatch(false))
                PostAppEventDispatch(editor, u"editor.closed"_s);
        }
    }
    Detach();
    m_view = nullptr;
    // Must come before hide, since it acts only while this frame is still the active window.
    HandActivationOn();
    hide();
    // Deleted later because this can run from within the frame's own closeEvent.
    deleteLater();
}

void CSlateFrame::HandActivationOn()
{
    // Left to itself the area activates its first window and shows every one
    // restored. The window the user had before this one comes forward instead,
    // maximised as this one is: activating it while this one is still the
    // active, maximised window carries the state over.
    QMdiArea* area = mdiArea();
    if (!area || area->activeSubWindow() != this || IsMainFrameShuttingDown())
        return;
    // This order puts the window activated last at the end, so the walk goes backwards. Hidden
    // windows are passed over, and if no other is visible the activation is left alone.
    const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (*it != this && (*it)->isVisible()) {
            area->setActiveSubWindow(*it);
            return;
        }
    }
}

void CSlateFrame::closeEvent(QCloseEvent* event)
{
    // The document decides: one of several numbered windows goes at once,
    // the only one asks about unsaved changes, and a document in the middle
    // of a save or reload stays. A second close while the first one asks
    // waits for that answer.
    event->ignore();
    if (m_closing)
        return;
    CDocument* document = m_document;
    // With no document there is nobody to ask, so the frame simply goes.
    if (!document) {
        deleteLater();
        return;
    }
    if (!document->IsIdle())
        return;
    // CanCloseFrame may ask the user, and further events, including another close, can arrive
    // meanwhile. The flag is reset right after the answer, so a refused close can be tried again.
    m_closing = true;
    const bool mayClose = document->CanCloseFrame(this);
    m_closing = false;
    if (!mayClose)
        return;
    if (document->Frames().size() > 1) {
        DestroyFrame();
        return;
    }
    document->OnCloseDocument(); // destroys this frame too
}

QRect CSlateFrame::NormalGeometry() const
{
    return m_normalGeometry.isValid() ? m_normalGeometry : geometry();
}

void CSlateFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    // Only the restored state is recorded, so maximising or minimising leaves the last normal
    // place for NormalGeometry to return.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_normalGeometry = geometry();
}

void CSlateFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_normalGeometry = geometry();
}

void CSlateFrame::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    // Showing and hiding both refresh the document's frame counts. The hide in DestroyFrame comes
    // after Detach, which has updated them itself, so it is skipped there.
    if (m_document)
        m_document->UpdateFrameCounts();
}

void CSlateFrame::hideEvent(QHideEvent* event)
{
    QMdiSubWindow::hideEvent(event);
    if (m_document)
        m_document->UpdateFrameCounts();
}

void CSlateFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    // Changes of state while the frame is hidden do not count as the user's choice.
    if (event->type() != QEvent::WindowStateChange || !isVisible())
        return;
    // Restoring or maximising a frame is how the user wants the next ones.
    CViewSettings& settings = ViewSettings();
    // 3 is maximised, 1 restored and 0 minimised. Minimising is not remembered, so the next frame
    // BringForward shows never starts as an icon because of it.
    const int showCmd = isMaximized() ? 3 : isMinimized() ? 0 : 1;
    if (showCmd != 0 && showCmd != settings.frameShowCmd) {
        settings.frameShowCmd = showCmd;
        settings.frameShowCmdChanged = true;
    }
    // Needed after each change of state, because a minimised frame shows the short title and a
    // restored one the full caption.
    UpdateFrameTitle();
}
