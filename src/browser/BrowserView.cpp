#include "browser/BrowserView.h"

#include "browser/BrowserControlSite.h"

#include <utility>

CBrowserView::CBrowserView(
    BrowserVariant variant, QWidget* parent, CExternalDispatch::ParametersSource parameters)
    : QWebEngineView(parent)
    , m_variant(variant)
    , m_parameters(std::move(parameters))
    , m_site(MakeSite())
{
    setPage(m_site.get());
    setContextMenuPolicy(Qt::CustomContextMenu);
}

CBrowserView::~CBrowserView() = default;

std::unique_ptr<CBrowserControlSite> CBrowserView::MakeSite() const
{
    auto site = std::make_unique<CBrowserControlSite>(m_variant);
    if (m_variant == BrowserVariant::Viewer) {
        site->SetExternalMaker([parameters = m_parameters] {
            return platform::DispatchPtr(CExternalDispatch::Create(BrowserVariant::Viewer, parameters));
        });
    } else {
        site->SetExternalMaker(
            [variant = m_variant] { return platform::DispatchPtr(SharedExternalObject(variant)); });
    }
    return site;
}

void CBrowserView::RenewPage()
{
    // The old page goes after the view has let go of it.
    const std::unique_ptr<CBrowserControlSite> old = std::exchange(m_site, MakeSite());
    setPage(m_site.get());
    emit PageRenewed();
}
