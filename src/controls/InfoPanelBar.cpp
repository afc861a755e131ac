#include "controls/InfoPanelBar.h"

#include "base/ScriptCallback.h"
#include "controls/InfoPanelForms.h"

#include <QApplication>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace platform;

CInfoPanelBar::CInfoPanelBar(const QString& name, QWidget* parent)
    : QDockWidget(name, parent)
    , m_name(name)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(SectionOf(name));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CInfoPanelBar::ActiveTabChanged);
}

CInfoPanelBar::~CInfoPanelBar()
{
    CloseAllTabs();
}

QString CInfoPanelBar::SectionOf(const QString& name)
{
    return u"InfoPanel:"_s + name;
}

DispatchRef<CXPanelForm> CInfoPanelBar::NewForm(const QString& tabName, QStringView kind)
{
    DispatchRef<CXPanelForm> form = CXPanelForm::New(kind);
    if (!form)
        return {};
    form->SetTabName(tabName);
    form->CreateWindow(m_tabs, m_nextFormId++);
    return form;
}

bool CInfoPanelBar::AddTab(CXPanelForm& form)
{
    QWidget* window = form.Window();
    if (!window)
        return false;
    if (IndexOf(form) >= 0)
        return true;
    m_tabForms.emplace_back(&form);
    m_tabs->addTab(window, form.TabName());
    return true;
}

int CInfoPanelBar::IndexOf(const CXPanelForm& form) const
{
    return form.Window() ? m_tabs->indexOf(form.Window()) : -1;
}

CXPanelForm* CInfoPanelBar::Tab(int index, const QString& name) const
{
    if (name.isEmpty())
        return CXPanelForm::OfWindow(m_tabs->widget(index));
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i)->windowTitle().compare(name, Qt::CaseInsensitive) == 0)
            return CXPanelForm::OfWindow(m_tabs->widget(i));
    }
    return nullptr;
}

void CInfoPanelBar::SetActive(bool focus, CXPanelForm* form)
{
    QWidget* window = form ? form->Window() : m_tabs->currentWidget();
    const int index = form ? IndexOf(*form) : -1;
    if (index >= 0 && index != m_tabs->currentIndex()) {
        QPointer<QWidget> hadFocus = QApplication::focusWidget();
        m_tabs->setCurrentIndex(index);
        if (focus && hadFocus)
            hadFocus->setFocus();
        return;
    }
    if (focus && window)
        window->setFocus();
}

void CInfoPanelBar::DeleteTab(CXPanelForm& form)
{
    const int index = IndexOf(form);
    if (index < 0)
        return;
    // The panel's reference goes after the tab, which may be the form's last.
    const DispatchRef<CXPanelForm> held = std::move(m_tabForms[std::size_t(index)]);
    m_tabForms.erase(m_tabForms.begin() + index);
    m_tabs->removeTab(index);
}

void CInfoPanelBar::CloseAllTabs()
{
    // No tab-change calls while the panel empties.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    std::vector<DispatchRef<CXPanelForm>> held = std::move(m_tabForms);
    m_tabForms.clear();
}

int CInfoPanelBar::TabCount() const
{
    return m_tabs->count();
}

CXPanelForm* CInfoPanelBar::ActiveForm() const
{
    return CXPanelForm::OfWindow(m_tabs->currentWidget());
}

void CInfoPanelBar::ActiveTabChanged(int index)
{
    CXPanelForm* form = CXPanelForm::OfWindow(m_tabs->widget(index));
    if (!m_tabChangeHandler || !form)
        return;
    // Runs later on this thread; nothing is posted while the program shuts down.
    PostScriptCallback(m_tabChangeHandler, Variant(DispatchPtr(form)));
}
