/*
 * Makes the forms that fill an info panel's tabs, by the name of their kind, and gives each a
 * window around its table's view. A form is born with a table but without a window; CreateWindow
 * adds that later and stores the form's address on it, which OfWindow reads to get back from a
 * window to its form. The last release hands the deletion to the user-interface thread, where the
 * destructor takes the window down too.
 */
#include "controls/InfoPanelForms.h"

#include "controls/TreeTable.h"
#include "controls/TreeTableView.h"
#include "platform/MessageHub.h"

#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXPanelForm::classCXPanelForm { "CXPanelForm", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };
const RuntimeClass CXListForm::classCXListForm { "CXListForm", RuntimeClass::NotSerializable,
    &CXPanelForm::classCXPanelForm, &CreateRuntimeObject<CXListForm> };
const RuntimeClass CXTreeForm::classCXTreeForm { "CXTreeForm", RuntimeClass::NotSerializable,
    &CXPanelForm::classCXPanelForm, &CreateRuntimeObject<CXTreeForm> };
static const RegisterRuntimeClass registerListForm(CXListForm::classCXListForm);
static const RegisterRuntimeClass registerTreeForm(CXTreeForm::classCXTreeForm);

namespace {

// Every form's table has a header, full-row selection, several selected
// rows, and no sorting.
constexpr int FormExtendedStyles = 0xA200000;

constexpr const char* FormProperty = "panelForm";

// Held inside a function, so the list exists at the first call even when that comes from another
// file's static initialiser.
std::vector<std::pair<QString, CXPanelForm::Maker>>& RegisteredKinds()
{
    static std::vector<std::pair<QString, CXPanelForm::Maker>> kinds;
    return kinds;
}

} // namespace

CXPanelForm::CXPanelForm(DispatchRef<CXTreeTable> table, int treeStyles)
    : m_table(std::move(table))
    , m_treeStyles(treeStyles)
{
}

CXPanelForm::~CXPanelForm()
{
    // A parent may have deleted the window already; the QPointer is null then and this does
    // nothing.
    delete m_window.data();
}

void CXPanelForm::FinalRelease() noexcept
{
    // The window, and with it the table's view, go on their own thread.
    if (!MessageHub::Instance().RunOnUiThread([this] { delete this; }))
        qWarning("An info panel form outlived the user-interface thread");
}

DispatchRef<CXPanelForm> CXPanelForm::New(QStringView kind)
{
    if (kind == u"ListForm")
        return DispatchRef<CXPanelForm>(new CXListForm);
    if (kind == u"TreeForm")
        return DispatchRef<CXPanelForm>(new CXTreeForm);
    // The built-in names were tried first and the first match wins here, so a kind registered
    // under a name already taken is not reached.
    for (const auto& [name, make] : RegisteredKinds()) {
        if (kind == name)
            return make();
    }
    return {};
}

void CXPanelForm::RegisterKind(const QString& kind, Maker make)
{
    RegisteredKinds().emplace_back(kind, make);
}

CXPanelForm* CXPanelForm::OfWindow(const QWidget* window)
{
    return window ? static_cast<CXPanelForm*>(window->property(FormProperty).value<void*>()) : nullptr;
}

QWidget* CXPanelForm::CreateWindow(QWidget* parent, int controlId)
{
    // A second call gives back the same window and ignores its parent and control id.
    if (m_window)
        return m_window;
    m_controlId = controlId;
    auto* window = new QWidget(parent);
    window->hide();
    // Stored from a CXPanelForm pointer, the type OfWindow casts back to; the void pointer is
    // valid only for that same type.
    window->setProperty(FormProperty, QVariant::fromValue<void*>(this));
    // The title is read once, so the tab name has to be set before the window is made for it to
    // show here.
    window->setWindowTitle(m_tabName);
    CTreeTableView* view = m_table->CreateView(window);
    view->setObjectName(u"List1"_s);
    LayOut(*window, *view);
    m_table->SetStyles(m_treeStyles, FormExtendedStyles);
    m_window = window;
    return window;
}

void CXPanelForm::LayOut(QWidget& window, QWidget& tableView)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&tableView);
}

Variant CXPanelForm::TableValue() const
{
    return Variant(DispatchPtr(m_table));
}

CXListForm::CXListForm()
    : CXPanelForm(DispatchRef<CXTreeTable>(new CXListTable), ListStyles)
{
}

const MemberTable& CXListForm::DispatchMembers() const
{
    // Built at the first call and shared by all list forms.
    static const MemberTable table {
        ReadOnlyProperty<&CXListForm::GetType>(u"type"),
        Method<&CXListForm::GetListTable>(u"getListTable"),
    };
    return table;
}

CXTreeForm::CXTreeForm()
    : CXPanelForm(DispatchRef<CXTreeTable>(new CXTreeTable), TreeStyles)
{
}

const MemberTable& CXTreeForm::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXTreeForm::GetType>(u"type"),
        Method<&CXTreeForm::GetTreeTable>(u"getTreeTable"),
    };
    return table;
}
