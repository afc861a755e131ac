#pragma once

#include "browser/ExternalDispatch.h"
#include "browser/ViewerHistory.h"
#include "documents/Document.h"
#include "documents/PreviewSourceView.h"
#include "documents/SourceDocClient.h"
#include "platform/RuntimeClass.h"
#include "platform/automation/Variant.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <optional>

class CBrowserView;
class CSourceDoc;

// The program's HTML viewer: help and index pages, pages scripts open, and
// the live preview of a source document in the browser page of its editor
// frame. A preview shows the document's text as it stands, from memory
// (CPageMemory, so any size), with links and images resolved beside the
// document's file (an unsaved document stands in the data folder's Temp
// folder as "phantom.html"); it follows every edit while it is shown, renders
// again only when the text changed, and keeps the page's scroll position.
// A trusted page reaches `window.external`, whose "parameters" are this
// view's parameters. UI thread only.
class CLumenView : public QWidget,
                   public CDocumentView,
                   public CSourceDocClient,
                   public IPreviewSourceView,
                   public platform::Object {
    Q_OBJECT

public:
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
    void NavigateTo(const QString& base, const QString& full);
    // Renders the previewed document's text when it changed since the last render.
    void RenderPreview();
    // Forgets the text last rendered, so that the next render happens whatever the text.
    void ForgetRenderedText() noexcept { m_textCrc.reset(); }
    // The view's own history: the entry before or after the one shown.
    const CViewerHistory& History() const noexcept { return m_history; }
    void GoBack();
    void GoForward();
    // Prints the page as shown into a PDF file; PdfPrinted tells when it is written.
    void PrintToPdf(const QString& path);
    // Asks for a printer and prints the page on it.
    void Print();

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    CSourceDoc* PreviewedDocument() const;
    QString PreviewPath() const;
    void ScheduleRender();
    void ShowRenderedText(const QString& text);
    void PageLoaded(bool ok);
    void ShowContextMenu(const QPoint& position);
    void ShowHistoryEntry(const QString& entry, bool renderAgain);

    CBrowserView* m_browser; // a child of this widget
    int m_pageNumber; // this view's pages in CPageMemory
    QString m_viewName;
    QString m_scriptPath;
    QString m_initialAddress;
    CDocument* m_previewed = nullptr; // the frame's document; it outlives its views
    std::optional<quint32> m_textCrc; // of the text last rendered; none before the first render
    QTimer m_renderTimer; // gathers a burst of edits into one render
    bool m_restoreScroll = false; // the page loading is a render that keeps the scroll position
    QPointF m_scroll; // the page's scroll position before the last render
    std::optional<platform::Variant> m_parameters;
    CViewerHistory m_history;
    QString m_requested; // the address last asked for, until its page completes
};
