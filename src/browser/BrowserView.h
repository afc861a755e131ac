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

private:
    // Goes before the engine view's own parts, so that the engine never
    // renders into a view that is being destroyed.
    std::unique_ptr<CBrowserControlSite> m_site;
};
