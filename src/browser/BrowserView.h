#pragma once

#include "browser/BrowserVariant.h"
#include "browser/ExternalDispatch.h"

#include <QWebEngineView>
#include <memory>

class CBrowserControlSite;

// The browser control every HTML view hosts: an engine view over a
// CBrowserControlSite of the view's family. The engine's own context menu
// never shows; a right click emits customContextMenuRequested so that the
// owning view shows its menu. A trusted page's `window.external` is the
// viewer's own external object (which hands out the given parameters) or
// the family's shared one. UI thread only.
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

signals:
    void PageRenewed();

private:
    std::unique_ptr<CBrowserControlSite> MakeSite() const;

    BrowserVariant m_variant;
    CExternalDispatch::ParametersSource m_parameters;
    // Goes before the engine view's own parts, so that the engine never
    // renders into a view that is being destroyed.
    std::unique_ptr<CBrowserControlSite> m_site;
};
