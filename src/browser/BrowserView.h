#pragma once

#include "browser/BrowserVariant.h"
#include "browser/ExternalDispatch.h"

#include <QWebEngineView>
#include <memory>

class CBrowserControlSite;
class QLabel;

// The browser control every HTML view hosts: an engine view over a
// CBrowserControlSite of the view's family. The engine's own context menu
// never shows; a right click emits ContextMenuRequested so that the owning
// view shows its menu. A trusted page's `window.external` is the
// viewer's own external object (which hands out the given parameters) or
// the family's shared one. A page whose engine process could not start or
// ended says so over the view (and in the log) instead of going blank; the
// next page the view loads takes the text away. UI thread only.
class CBrowserView : public QWebEngineView {
    Q_OBJECT

public:
    explicit CBrowserView(BrowserVariant variant, QWidget* parent = nullptr,
        CExternalDispatch::ParametersSource parameters = {});
    ~CBrowserView() override;

    CBrowserControlSite* Site() const noexcept { return m_site.get(); }
    // Replaces the page by a new one of the same family, for a page that no
    // longer answers (a script that never ends): the engine does not load
    // anything else into a page stuck in its script. PageRenewed tells owners
    // to connect to the new page.
    void RenewPage();

    // The text shown over the view while its page could not be shown; empty otherwise.
    QString FailureText() const;

signals:
    void PageRenewed();
    // A right click in the page, at that point of the view: the owner shows its
    // menu. Told from the event loop, never from inside the engine's request.
    void ContextMenuRequested(const QPoint& position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CBrowserControlSite> MakeSite() const;
    void PageProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    BrowserVariant m_variant;
    CExternalDispatch::ParametersSource m_parameters;
    // Goes before the engine view's own parts, so that the engine never
    // renders into a view that is being destroyed.
    std::unique_ptr<CBrowserControlSite> m_site;
    QLabel* m_failure; // a child of this view, hidden while the page shows
};
