/*
 * Implements two panel forms that share their behaviour through CXComboForm and differ in the
 * table, the styles and the script names they supply. The combo box object exists from
 * construction, so a script can reach it before there is a window; LayOut() makes its widget
 * later. A label text may likewise arrive before or after the window, and ShowLabel() applies it
 * once both the label and the text exist.
 */
#include "scripting/ui/ComboForms.h"

#include "controls/TreeTable.h"
#include "scripting/ui/UiThread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace platform;

// Both records name CXPanelForm as their base because CXComboForm, which sits between them in C++,
// has no runtime class of its own.
const RuntimeClass CXComboListForm::classCXComboListForm { "CXComboListForm", RuntimeClass::NotSerializable,
    &CXPanelForm::classCXPanelForm, &CreateRuntimeObject<CXComboListForm> };
const RuntimeClass CXComboTreeForm::classCXComboTreeForm { "CXComboTreeForm", RuntimeClass::NotSerializable,
    &CXPanelForm::classCXPanelForm, &CreateRuntimeObject<CXComboTreeForm> };
static const RegisterRuntimeClass registerComboListForm(CXComboListForm::classCXComboListForm);
static const RegisterRuntimeClass registerComboTreeForm(CXComboTreeForm::classCXComboTreeForm);

namespace {

// The control ids of the label and the combo box in both forms.
constexpr int LabelId = 1302;
constexpr int ComboBoxId = 1416;

} // namespace

CXComboForm::CXComboForm(DispatchRef<CXTreeTable> table, int treeStyles)
    : CXPanelForm(std::move(table), treeStyles)
    , m_comboBox(new CXToolBarComboBoxButton)
{
}

Variant CXComboForm::GetComboBox() const
{
    return Variant(DispatchPtr(m_comboBox));
}

void CXComboForm::SetComboBoxLabel(QString text)
{
    if (text.isEmpty())
        return;
    // The lambda moves from `text` by reference, which relies on OnUi() finishing the work before
    // it returns.
    OnUi([&] {
        m_labelText = std::move(text);
        ShowLabel();
    });
}

void CXComboForm::LayOut(QWidget& window, QWidget& tableView)
{
    m_label = new QLabel(u"Context:"_s, &window);
    m_label->setObjectName(QString::number(LabelId));
    QWidget* combo = m_comboBox->CreateFormWindow(&window, ComboBoxId);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_label);
    top->addWidget(combo, 1);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(&tableView, 1);
    // Applies a text that a script set before the window existed. Without one, "Context:" stays at
    // its natural width.
    ShowLabel();
}

void CXComboForm::ShowLabel()
{
    // The QPointer is null before LayOut() and again after the window has deleted the label. The
    // text then waits in m_labelText for the next layout.
    if (!m_label || m_labelText.isEmpty())
        return;
    m_label->setText(m_labelText);
    // A text 80 pixels wide in the label's font gives a label of 85; the combo box, with the row's
    // only stretch factor, takes what is left.
    m_label->setFixedWidth(m_label->fontMetrics().horizontalAdvance(m_labelText) + 5);
}

// The list table is passed on as a CXTreeTable, so the base handles both forms alike and both
// table getters return the same TableValue().
CXComboListForm::CXComboListForm()
    : CXComboForm(DispatchRef<CXTreeTable>(new CXListTable), ListStyles)
{
}

const MemberTable& CXComboListForm::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXComboListForm::GetType>(u"type"),
        Method<&CXComboListForm::GetComboBox>(u"getComboBox"),
        Method<&CXComboListForm::GetListTable>(u"getListTable"),
        Method<&CXComboListForm::SetComboBoxLabel>(u"setComboBoxLabel"),
    };
    return table;
}

CXComboTreeForm::CXComboTreeForm()
    : CXComboForm(DispatchRef<CXTreeTable>(new CXTreeTable), TreeStyles)
{
}

const MemberTable& CXComboTreeForm::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXComboTreeForm::GetType>(u"type"),
        Method<&CXComboTreeForm::GetComboBox>(u"getComboBox"),
        Method<&CXComboTreeForm::GetTreeTable>(u"getTreeTable"),
        Method<&CXComboTreeForm::SetComboBoxLabel>(u"setComboBoxLabel"),
    };
    return table;
}

// Each call of a factory makes a new form, with a combo box and a table of its own.
void RegisterComboForms()
{
    CXPanelForm::RegisterKind(
        u"ComboListForm"_s, [] { return DispatchRef<CXPanelForm>(new CXComboListForm); });
    CXPanelForm::RegisterKind(
        u"ComboTreeForm"_s, [] { return DispatchRef<CXPanelForm>(new CXComboTreeForm); });
}
