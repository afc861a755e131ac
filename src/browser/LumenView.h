#pragma once

#include "browser/BrowserPrinting.h"
#include "browser/ExternalDispatch.h"
#include "browser/ViewerHistory.h"
#include "documents/Document.h"
#include "documents/FindReplaceDialog.h"
#include "documents/PreviewSourceView.h"
#include "documents/SourceDocClient.h"
#include "documents/ViewCommandTarget.h"
#include "platform/RuntimeClass.h"
#include "platform/automation/Variant.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class CBrowserView;
class CSourceDoc;

// The program's HTML viewer: help and index pages, pages scripts open, and
// the live preview of a source document in the browser page of its editor
// frame. A preview shows the document's text as it stands, from memory
// (CPageMemory, so any size), with links and images resolved beside the
// document's file (an unsaved document stands in the data folder's Temp
// folder as "phantom.html"); it follows every edit while it is shown, renders
// again only when the text changed (patching the page shown in place where
// it can, PreviewPatch.h), and keeps the page's scroll position.
// A trusted page reaches `window.external`, whose "parameters" are this
// view's parameters. Its commands (copy, history, printing, find in the
// page with the editors' find dialog and find settings) come from the main
// window and from its own context menu. UI thread only.
class CLumenView : public QWidget,
                   public CDocumentView,
                   public CSourceDocClient,
                   public IPreviewSourceView,
                   public CViewCommandTarget,
                   public CFindReplaceClient,
                   public platform::Object {
    Q_OBJECT

public:
    // Command ids the view answers.
    static constexpr int PageSetupCommand = 57606;
    static constexpr int PrintCommand = 57607;
    static constexpr int CopyCommand = 57634;
    static constexpr int FindCommand = 57636;
    static constexpr int SelectAllCommand = 57642;
    static constexpr int FindNextCommand = 40066;
    static constexpr int FindPreviousCommand = 40067;
    static constexpr int BackCommand = 40308;
    static constexpr int ForwardCommand = 40309;
    static constexpr int PreviousPageCommand = 40311;
    static constexpr int NextPageCommand = 40312;
    static constexpr int RefreshCommand = 40364;
    static constexpr int SetUrlCommand = 40401;
    static constexpr int HelpCommand = 57670;
    static constexpr int HelpIndexCommand = 57669;

    static const platform::RuntimeClass classCLumenView;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCLumenView; }

    CLumenView();
    ~CLumenView() override;

    QWidget* ViewWidget() override { return this; }
    CBrowserView& Browser() const noexcept { return *m_browser; }

    void SetPreviewSource(const QString& viewName, const QString& scriptPath, CDocument* document,
        const QString& initialAddress) override;
    void OnInitialUpdate() override;
    void ViewLeavesDocument() override;
    // Shows an address: the page at `full` (which may carry a fragment).
    // When `base` is the page shown, a fragment is a jump within it, without loading.
    void NavigateTo(const QString& base, const QString& full);
    // Shows a page address, or "code://<path>?<html>": the HTML as though it
    // were the file at <path>, so that what it links to resolves beside it.
    void ShowAddress(const QString& address);
    // Scrolls the page to the anchor of that name; says so when there is none.
    // AnchorShown tells the outcome.
    void ScrollToAnchor(const QString& name);
    // Computes the preview again: the address the preview script's OnGetURL
    // gives for the document's editor, else the document's text.
    void UpdatePreview();
    // Renders the previewed document's text when it changed since the last render.
    void RenderPreview();
    // Forgets the text last rendered, so that the next render happens whatever the text.
    void ForgetRenderedText() noexcept { m_textCrc.reset(); }
    // The view's own history: the entry before or after the one shown.
    const CViewerHistory& History() const noexcept { return m_history; }
    void GoBack();
    void GoForward();
    // A page was asked for and is not shown yet: true from the request on,
    // before the engine starts on it, so that a caller that waits while the
    // view is busy never reads the page it asked to leave; and until the
    // page shown is in the history, so that Back leads from it.
    bool IsBusy() const;
    // Prints the page as shown into a PDF file; PdfPrinted tells when it is written.
    void PrintToPdf(const QString& path);
    // Asks for a printer and prints the page on it.
    void Print();
    // Sets the paper and margins the next Print uses.
    void PageSetup();
    void Refresh();
    // Asks for the preview's initial address (empty: the computed page) and
    // keeps it as the previewed document's "View:" property.
    void SetUrl();
    // The preview script's OnHelp.
    void ShowHelp();

    // ---- find in the page ----
    // Opens the find dialog for this view (or brings the open one here).
    void OpenFindDialog();
    // Searches the page with the program's find settings: down from the
    // last match, or up from it; FindFinished tells the outcome.
    void FindInPage(bool forward);

    // ---- commands ----
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) override;

    // ---- script objects bound to the view ----
    // Not owned: an object detaches itself before it goes, and when the view
    // goes it calls "ReleaseEditor" with an empty text on every object still
    // attached, so that none keeps a pointer to it.
    void AttachScriptObject(platform::Dispatch* object);
    void DetachScriptObject(platform::Dispatch* object);

    // The values a script opened the page with, handed to the page as
    // `window.external.parameters`.
    void SetParameters(const platform::Variant& parameters) { m_parameters = parameters; }

    // ---- the previewed document's edits ----
    void DocumentDidChangeLines(int firstLine, int lastLine) override;
    void DocumentDidRecolorLines(int, int) override { }
    void DocumentDidInsertLines(const CLinesChange& change) override;
    void DocumentDidRemoveLines(const CLinesChange& change) override;
    void DocumentDidCollapseRow(int, int) override { }
    void DocumentDidExpandRow(int, int) override { }
    void DocumentWillReshapeFolds() override { }
    void DocumentDidReshapeFolds(int) override { }
    CTabSettings EditTabSettings() const override { return {}; }
    void DocumentDidRefuseEdit() override { }
    CTextRange EditSelection() const override { return {}; }
    void DocumentDidHintSelection(CTextRange, CaretHint) override { }
    void DocumentDidReload() override;

signals:
    // A preview render has been shown (after its page finished loading).
    void PreviewRendered();
    void PdfPrinted(const QString& path, bool written);
    void FindFinished(bool found);
    void AnchorShown(const QString& name, bool found);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CSourceDoc* PreviewedDocument() const;
    QString PreviewPath() const;
    void ScheduleRender();
    void ConnectPage();
    void PageLoaded(bool ok);
    // A document completed (or a jump within it): history, then the requested anchor.
    void Completed(const QString& address);
    // Names the viewer window's tab after the page (CLumenDoc::SetPageName).
    void NamePage();
    void ShowText(const QString& path, const QString& text, bool keepScroll);
    // Every page load goes through here, so that IsBusy holds from the request on.
    void Load(const QUrl& address);
    // Keeps the text as this view's page standing for the path; gives the page's address.
    QUrl KeepText(const QString& path, const QString& text) const;
    // Renews the page when the render's question stays unanswered, the page stuck in a script.
    void WatchForStuckPage(const QString& text, const std::shared_ptr<bool>& answered);
    // A render's question to the page has been answered (or given up on).
    void AnswerCame();
    platform::DispatchPtr PreviewEditorObject() const;
    // The name of the previewed document's property that keeps the initial address.
    QString ViewProperty() const;
    void ShowContextMenu(const QPoint& position);
    void ShowHistoryEntry(const QString& entry, bool renderAgain);
    // Tells FindFinished while the view lives.
    std::function<void(bool)> FoundReporter();

    CBrowserView* m_browser; // a child of this widget
    int m_pageNumber; // this view's pages in CPageMemory
    QString m_viewName;
    QString m_scriptPath;
    QString m_initialAddress;
    CDocument* m_previewed = nullptr; // the frame's document; it outlives its views
    std::optional<quint32> m_textCrc; // of the text last rendered; none before the first render
    QTimer m_renderTimer; // gathers a burst of edits into one render
    bool m_restoreScroll = false; // the page loading is a render that keeps the scroll position
    QString m_shownText; // the text of the page shown or loading, when a render made it
    bool m_asking = false; // a render waits for the page's answer
    bool m_renderAgain = false; // the text changed while a render waited
    QPointF m_scroll; // the page's scroll position before the last render
    std::optional<platform::Variant> m_parameters;
    CViewerHistory m_history;
    QString m_requested; // the address last asked for, until its page completes
    bool m_loadAsked = false; // a load was asked for and the engine has not started or ended it yet
    // The engine started a load and PageLoaded has not handled its end: the
    // engine stops loading a turn of the event loop before it says it has.
    bool m_loadUnhandled = false;
    QString m_currentPage; // the last page completed, without its fragment
    std::vector<platform::Dispatch*> m_scriptObjects; // attached, not owned
    CBrowserPrinting m_printing;
};
