/*
 * Passes a script's calls on an info panel to the panel bar, each in a lambda run through OnUi.
 * The lambdas capture locals by reference and the methods return those locals right after, so the
 * code relies on OnUi finishing the lambda before it returns. The bar may be destroyed while
 * scripts still hold this object; the QPointer then turns null, each lambda tests it, and the
 * answer set up beforehand stands. Tab arguments may be a form object, a name or, for some
 * members, a position.
 */
#include "scripting/ui/InfoPanel.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "controls/InfoPanelBar.h"
#include "controls/InfoPanelForms.h"
#include "scripting/ui/UiThread.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXInfoPanel::classCXInfoPanel { "CXInfoPanel", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXInfoPanel> };
static const RegisterRuntimeClass registerInfoPanel(CXInfoPanel::classCXInfoPanel);

namespace {

CXPanelForm* FormArgument(const Variant& value)
{
    return VariantToObjectOf<CXPanelForm>(value, CXPanelForm::classCXPanelForm);
}

// A whole number a script passed as such (not a text of digits).
bool IsWholeNumber(const Variant& value)
{
    // Floating-point types are not in the list, so a number held as VT_R8 is looked up by name
    // only.
    const VarType type = value.Resolved().Type();
    return type == VT_I4 || type == VT_I2 || type == VT_I1 || type == VT_UI1;
}

} // namespace

CXInfoPanel::CXInfoPanel(CInfoPanelBar* bar)
    : m_bar(bar)
{
}

const MemberTable& CXInfoPanel::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXInfoPanel::GetVisible, &CXInfoPanel::SetVisible>(u"visible"),
        ReadOnlyProperty<&CXInfoPanel::GetType>(u"type"),
        Property<&CXInfoPanel::GetOnChangeTab, &CXInfoPanel::SetOnChangeTab>(u"onChangeTab"),
        Method<&CXInfoPanel::NewListForm>(u"newListForm"),
        Method<&CXInfoPanel::NewTreeForm>(u"newTreeForm"),
        Method<&CXInfoPanel::NewComboListForm>(u"newComboListForm"),
        Method<&CXInfoPanel::NewComboTreeForm>(u"newComboTreeForm"),
        Method<&CXInfoPanel::AddTab>(u"addTab"),
        Method<&CXInfoPanel::GetTab>(u"getTab"),
        Method<&CXInfoPanel::SetActive>(u"setActive"),
        Method<&CXInfoPanel::DeleteTab>(u"deleteTab"),
        Method<&CXInfoPanel::Show>(u"show"),
        Method<&CXInfoPanel::Hide>(u"hide"),
    };
    return table;
}

bool CXInfoPanel::GetVisible() const
{
    bool visible = false;
    // isHidden asks about the bar itself, so a bar whose parent window is not shown can still
    // count as visible.
    OnUi([&] { visible = m_bar && !m_bar->isHidden(); });
    return visible;
}

void CXInfoPanel::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

DispatchPtr CXInfoPanel::GetOnChangeTab() const
{
    DispatchPtr handler;
    OnUi([&] {
        if (m_bar)
            handler = m_bar->TabChangeHandler();
    });
    return handler;
}

void CXInfoPanel::SetOnChangeTab(DispatchPtr handler)
{
    OnUi([&] {
        if (m_bar)
            m_bar->SetTabChangeHandler(handler);
    });
}

// Serves the four script methods that make forms, which differ only in the kind text they pass. A
// null form from the bar leaves the result empty.
Variant CXInfoPanel::NewForm(const QString& name, QStringView kind)
{
    Variant result;
    OnUi([&] {
        if (!m_bar)
            return;
        if (DispatchRef<CXPanelForm> form = m_bar->NewForm(name, kind))
            result = Variant(DispatchPtr(form));
    });
    return result;
}

Variant CXInfoPanel::NewListForm(QString name)
{
    return NewForm(name, u"ListForm");
}

Variant CXInfoPanel::NewTreeForm(QString name)
{
    return NewForm(name, u"TreeForm");
}

Variant CXInfoPanel::NewComboListForm(QString name, Variant /*unused*/)
{
    return NewForm(name, u"ComboListForm");
}

Variant CXInfoPanel::NewComboTreeForm(QString name, Variant /*unused*/)
{
    return NewForm(name, u"ComboTreeForm");
}

bool CXInfoPanel::AddTab(Variant form)
{
    bool added = false;
    OnUi([&] {
        if (!m_bar)
            return;
        if (CXPanelForm* panelForm = FormArgument(form))
            m_bar->AddTab(*panelForm);
        added = true;
    });
    return added;
}

// Must run on the user-interface thread with m_bar already tested, as GetTab and SetActive do. The
// name goes first: for the whole number 2 a tab named "2" wins, and only without one is position 2
// tried. An object argument becomes the empty name.
CXPanelForm* CXInfoPanel::FindTab(const Variant& tab) const
{
    const bool isObject = VariantToObject(tab, AutomationObject::classAutomationObject) != nullptr;
    const QString name = isObject ? QString() : VariantToString(tab);
    if (CXPanelForm* form = m_bar->Tab(0, name))
        return form;
    // The type test keeps a text such as "2" from being taken as a position, and negative numbers
    // never reach the bar.
    if (IsWholeNumber(tab) && tab.Resolved().IntValue() >= 0)
        return m_bar->Tab(tab.Resolved().IntValue(), QString());
    return nullptr;
}

Variant CXInfoPanel::GetTab(Variant tab)
{
    Variant result;
    OnUi([&] {
        if (!m_bar)
            return;
        if (CXPanelForm* form = FindTab(tab))
            result = Variant(DispatchPtr(form));
    });
    return result;
}

bool CXInfoPanel::SetActive(Variant tab, Variant focus)
{
    bool done = false;
    OnUi([&] {
        if (!m_bar)
            return;
        // A form is taken as it is, before FindTab is asked, because FindTab turns an object into
        // the empty name and so would not find the form that was passed.
        CXPanelForm* form = FormArgument(tab);
        if (!form)
            form = FindTab(tab);
        if (!form)
            return;
        m_bar->SetActive(VariantToBool(focus, false), form);
        done = true;
    });
    return done;
}

void CXInfoPanel::DeleteTab(Variant tab)
{
    OnUi([&] {
        if (!m_bar)
            return;
        CXPanelForm* form = FormArgument(tab);
        const QString name = form ? QString() : VariantToString(tab);
        // Stricter than FindTab, since this removes something: an empty name deletes nothing, and
        // a number is tried as a name but not as a position.
        if (!form && !name.isEmpty())
            form = m_bar->Tab(0, name);
        if (form)
            m_bar->DeleteTab(*form);
    });
}

void CXInfoPanel::Show()
{
    OnUi([&] {
        // The main frame does the showing, so without one the call has no effect even if the bar
        // still exists.
        if (m_bar && HasMainFrame())
            MainFrameRequests().ShowInfoPanelBar(m_bar);
    });
}

void CXInfoPanel::Hide()
{
    OnUi([&] {
        if (m_bar && HasMainFrame())
            MainFrameRequests().HideControlBar(m_bar);
    });
}
