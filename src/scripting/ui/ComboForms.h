#pragma once

#include "controls/InfoPanelForms.h"
#include "platform/automation/DispatchRef.h"
#include "scripting/ui/ToolBarTextControls.h"

#include <QPointer>
#include <QString>

class QLabel;

// Info panel forms with a "Context:" label and a script combo box along the
// top and a table filling the rest. The combo box is the toolbar combo box
// object, with its handlers, living in the form instead of on a bar. The
// members may be called from any thread; the window lives on the
// user-interface thread.
class CXComboForm : public CXPanelForm {
public:
    platform::Variant GetComboBox() const;
    // Shows the text in the label, which becomes as wide as the text; the
    // combo box takes the rest of the row. An empty text changes nothing.
    void SetComboBoxLabel(QString text);

protected:
    CXComboForm(platform::DispatchRef<CXTreeTable> table, int treeStyles);
    void LayOut(QWidget& window, QWidget& tableView) override;

private:
    void ShowLabel(); // user-interface thread

    platform::DispatchRef<CXToolBarComboBoxButton> m_comboBox;
    QPointer<QLabel> m_label;
    QString m_labelText;
};

class CXComboListForm final : public CXComboForm {
public:
    static const platform::RuntimeClass classCXComboListForm;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXComboListForm; }
    const platform::MemberTable& DispatchMembers() const override;

    CXComboListForm();

    QString GetType() const { return QStringLiteral("ComboListForm"); }
    platform::Variant GetListTable() const { return TableValue(); }
};

class CXComboTreeForm final : public CXComboForm {
public:
    static const platform::RuntimeClass classCXComboTreeForm;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXComboTreeForm; }
    const platform::MemberTable& DispatchMembers() const override;

    CXComboTreeForm();

    QString GetType() const { return QStringLiteral("ComboTreeForm"); }
    platform::Variant GetTreeTable() const { return TableValue(); }
};

// Lets info panels make the two kinds ("ComboListForm", "ComboTreeForm").
void RegisterComboForms();
