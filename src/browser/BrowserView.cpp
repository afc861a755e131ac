/*
 * Hosts an engine page in a widget and lays a failure label over it when the render process ends
 * abnormally. The constructor and RenewPage both get their page from MakeSite, so a renewed page
 * has the same variant and external object rule as the first. The label's hidden state doubles as
 * the failure state: PageProcessEnded shows it, loadStarted hides it, and FailureText reads it.
 */
#include "browser/BrowserView.h"

#include "base/Utilities.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserTexts.h"

#include <QDateTime>
#include <QLabel>
#include <utility>

using namespace Qt::StringLiterals;

// MakeSite runs in the initializer list and reads m_variant and m_parameters, so both must stay
// declared before m_site.
CBrowserView::CBrowserView(
    BrowserVariant variant, QWidget* parent, CExternalDispatch::ParametersSource parameters)
    : QWebEngineView(parent)
    , m_variant(variant)
    , m_parameters(std::move(parameters))
    , m_site(MakeSite())
    , m_failure(new QLabel(this))
{
    setPage(m_site.get());
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The engine asks for the menu from inside a task of its own, where it
    // answers no page call until the task ends: a menu opened there, and a
    // command chosen from it that waits for the page, would wait in vain.
    connect(this, &QWidget::customContextMenuRequested, this, &CBrowserView::ContextMenuRequested,
        Qt::QueuedConnection);
    m_failure->setObjectName(u"pageFailure"_s);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setAutoFillBackground(true);
    m_failure->hide();
    connect(this, &QWebEngineView::renderProcessTerminated, this, &CBrowserView::PageProcessEnded);
    connect(this, &QWebEngineView::loadStarted, m_failure, &QWidget::hide);
}

// Defined here because the header only forward-declares CBrowserControlSite, and unique_ptr needs
// the complete type to delete it.
CBrowserView::~CBrowserView() = default;

std::unique_ptr<CBrowserControlSite> CBrowserView::MakeSite() const
{
    auto site = std::make_unique<CBrowserControlSite>(m_variant);
    if (m_variant == BrowserVariant::Viewer) {
        // The lambda holds its own copy of the parameters source and does not refer back to this
        // view.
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
    // The old page is still alive while directly connected slots run; it is destroyed when this
    // function returns.
    emit PageRenewed();
}

QString CBrowserView::FailureText() const
{
    // isHidden tells whether the label itself was hidden, so a failure is reported even while the
    // view is not on screen.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void CBrowserView::resizeEvent(QResizeEvent* event)
{
    QWebEngineView::resizeEvent(event);
    // No layout manages the label, so it has to follow each resize here.
    m_failure->setGeometry(rect());
}

void CBrowserView::PageProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QString how = status == QWebEnginePage::CrashedTerminationStatus
        ? browsertext::PageProcessCrashed.toString()
        : status == QWebEnginePage::KilledTerminationStatus
        ? browsertext::PageProcessKilled.toString()
        : browsertext::PageProcessFailed.toString().arg(exitCode);
    const QString text = browsertext::PageNotShown.arg(how);
    WriteLogText(QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text + u'\n');
    m_failure->setText(text);
    m_failure->setGeometry(rect());
    m_failure->raise();
    m_failure->show();
}
