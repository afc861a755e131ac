#include "browser/BrowserView.h"

#include "browser/BrowserControlSite.h"

CBrowserView::CBrowserView(
    BrowserVariant variant, QWidget* parent, CExternalDispatch::ParametersSource parameters)
    : QWebEngineView(parent)
    , m_site(std::make_unique<CBrowserControlSite>(variant))
{
    if (variant == BrowserVariant::Viewer) {
        m_site->SetExternalMaker([parameters = std::move(parameters)] {
            return platform::DispatchPtr(CExternalDispatch::Create(BrowserVariant::Viewer, parameters));
        });
    } else {
        m_site->SetExternalMaker([variant] { return platform::DispatchPtr(SharedExternalObject(variant)); });
    }
    setPage(m_site.get());
    setContextMenuPolicy(Qt::CustomContextMenu);
}

CBrowserView::~CBrowserView() = default;
