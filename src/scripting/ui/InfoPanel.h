#pragma once

#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <QString>

class CInfoPanelBar;
class CXPanelForm;

// The script object of an info panel (Host.newInfoPanel, getInfoPanel): it
// makes forms, adds them as tabs, finds, activates and removes tabs, shows
// and hides the panel, and keeps the function told when the active tab
// changes (kept by the panel, so every object over one panel shares it).
// Several objects may stand for one panel. Once the panel is gone (at
// shut-down) every member does nothing and answers FALSE or empty. Members
// may be called from any thread; each runs on the user-interface thread.
class CXInfoPanel final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXInfoPanel;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXInfoPanel; }
    const platform::MemberTable& DispatchMembers() const override;

    CXInfoPanel() = default;
    explicit CXInfoPanel(CInfoPanelBar* bar);

    // Script members.
    bool GetVisible() const;
    void SetVisible(bool visible);
    QString GetType() const { return QStringLiteral("InfoPanel"); }
    platform::DispatchPtr GetOnChangeTab() const;
    void SetOnChangeTab(platform::DispatchPtr handler);
    platform::Variant NewListForm(QString name);
    platform::Variant NewTreeForm(QString name);
    platform::Variant NewComboListForm(QString name, platform::Variant unused);
    platform::Variant NewComboTreeForm(QString name, platform::Variant unused);
    bool AddTab(platform::Variant form);
    platform::Variant GetTab(platform::Variant tab);
    bool SetActive(platform::Variant tab, platform::Variant focus);
    void DeleteTab(platform::Variant tab);
    void Show();
    void Hide();

private:
    platform::Variant NewForm(const QString& name, QStringView kind);
    // The form a tab argument names: by name (empty: the first tab), then by position.
    CXPanelForm* FindTab(const platform::Variant& tab) const;

    QPointer<CInfoPanelBar> m_bar; // user-interface thread
};
