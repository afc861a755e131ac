#pragma once

#include "platform/automation/DispatchRef.h"

#include <QDockWidget>
#include <QString>
#include <QStringView>
#include <vector>

class CXPanelForm;
class QTabWidget;

// A named docking panel of the main window whose tabs are forms that scripts
// make and fill (list and tree forms). The main window makes the panels by
// name and docks, shows, hides and saves them; the script object of a panel
// drives it through the members below. The panel holds a reference on each
// form while it is a tab. When the active tab changes, the function a script
// gave (SetTabChangeHandler) is posted to run later with the new tab's form.
// User-interface thread.
class CInfoPanelBar : public QDockWidget {
    Q_OBJECT

public:
    CInfoPanelBar(const QString& name, QWidget* parent);
    ~CInfoPanelBar() override;

    // "InfoPanel:" and the panel's name: the profile section and the key by
    // which the main window finds the panel.
    static QString SectionOf(const QString& name);
    QString Section() const { return SectionOf(m_name); }
    const QString& Name() const noexcept { return m_name; }

    // A new form of the kind, its window made hidden in the panel with the
    // next control id (1 for the first); not yet a tab. Null for a kind other
    // than "ListForm" or "TreeForm".
    platform::DispatchRef<CXPanelForm> NewForm(const QString& tabName, QStringView kind);
    // Shows the form as the last tab, titled with its tab name. False when it has no window.
    bool AddTab(CXPanelForm& form);
    // The form of the tab of that name (any case), or with an empty name the tab at index.
    CXPanelForm* Tab(int index, const QString& name) const;
    // Makes the form's tab active. With `focus` the window that had the
    // keyboard focus keeps it when another tab was active, and the form gets
    // it when its tab was active already; without a form the active tab gets it.
    void SetActive(bool focus, CXPanelForm* form);
    // Removes the form's tab and gives up the panel's reference; nothing for a form that is no tab.
    void DeleteTab(CXPanelForm& form);
    // Removes every tab (at shut-down).
    void CloseAllTabs();
    int TabCount() const;
    CXPanelForm* ActiveForm() const;

    platform::DispatchPtr TabChangeHandler() const { return m_tabChangeHandler; }
    void SetTabChangeHandler(platform::DispatchPtr handler) { m_tabChangeHandler = std::move(handler); }

private:
    int IndexOf(const CXPanelForm& form) const;
    void ActiveTabChanged(int index);

    QString m_name;
    QTabWidget* m_tabs;
    std::vector<platform::DispatchRef<CXPanelForm>> m_tabForms; // in tab order, one per tab
    platform::DispatchPtr m_tabChangeHandler;
    int m_nextFormId = 1;
};
