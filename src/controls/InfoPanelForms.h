#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

class CXTreeTable;

// A page of an info panel that scripts fill: a script object over a window
// that one table fills (a list table in a list form, a tree table in a tree
// form). The panel makes the form, hidden, when a script asks for one; the
// script holds the first reference, the panel one more while the form is a
// tab. When the last reference goes the window goes with the form. A new
// form's table starts without rows or columns. The members scripts call
// only read fields set at construction, so any thread may call them; the
// window lives on the user-interface thread.
class CXPanelForm : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPanelForm;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPanelForm; }

    // The tree styles of a list form's table (rows without lines) and of a
    // tree form's (buttons and lines).
    static constexpr int ListStyles = 0x28;
    static constexpr int TreeStyles = 0x2F;

    // A form of the kind ("ListForm", "TreeForm" or a kind registered,
    // exactly); null for another kind.
    static platform::DispatchRef<CXPanelForm> New(QStringView kind);
    // Makes New answer a form of a kind a higher layer builds (set once, at
    // start-up).
    using Maker = platform::DispatchRef<CXPanelForm> (*)();
    static void RegisterKind(const QString& kind, Maker make);
    // The form whose window this is, or null.
    static CXPanelForm* OfWindow(const QWidget* window);

    // The window, made once, hidden, as a child of `parent` (user-interface thread).
    QWidget* CreateWindow(QWidget* parent, int controlId);
    QWidget* Window() const { return m_window.data(); }
    int ControlId() const noexcept { return m_controlId; }
    const QString& TabName() const noexcept { return m_tabName; }
    void SetTabName(const QString& name) { m_tabName = name; }
    CXTreeTable& Table() const noexcept { return *m_table; }

protected:
    CXPanelForm(platform::DispatchRef<CXTreeTable> table, int treeStyles);
    ~CXPanelForm() override;
    void FinalRelease() noexcept override;
    platform::Variant TableValue() const;
    // Lays out the new window around the table's view; the view fills it
    // unless a form with more controls says otherwise.
    virtual void LayOut(QWidget& window, QWidget& tableView);

private:
    platform::DispatchRef<CXTreeTable> m_table; // never null
    QPointer<QWidget> m_window;
    QString m_tabName;
    int m_treeStyles;
    int m_controlId = 0;
};

class CXListForm final : public CXPanelForm {
public:
    static const platform::RuntimeClass classCXListForm;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXListForm; }
    const platform::MemberTable& DispatchMembers() const override;

    CXListForm();

    QString GetType() const { return QStringLiteral("ListForm"); }
    platform::Variant GetListTable() const { return TableValue(); }
};

class CXTreeForm final : public CXPanelForm {
public:
    static const platform::RuntimeClass classCXTreeForm;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTreeForm; }
    const platform::MemberTable& DispatchMembers() const override;

    CXTreeForm();

    QString GetType() const { return QStringLiteral("TreeForm"); }
    platform::Variant GetTreeTable() const { return TableValue(); }
};
