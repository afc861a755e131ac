#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The `WorkspaceTab` script object: the handle of one page of the workspace
// panel, named by its tab name. It holds nothing but the name; every member
// asks the main window to act on the page of that name at the moment of the
// call, so a handle outlives its page (doing nothing meanwhile) and acts again
// once a page of that name is back. Any thread.
class CXWorkspaceTab final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXWorkspaceTab;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXWorkspaceTab; }
    const platform::MemberTable& DispatchMembers() const override;

    CXWorkspaceTab() = default;
    explicit CXWorkspaceTab(QString name)
        : m_name(std::move(name))
    {
    }

    // Script members.
    QString GetName() const { return m_name; }
    bool GetVisible() const;
    void SetVisible(bool visible);
    void Activate();
    platform::Variant SelectItem(platform::Variant item);
    platform::Variant OpenItem(platform::Variant item);
    platform::Variant CloseItem(platform::Variant item);
    void Close();
    void AddWatchedPath(QString path);
    void RemoveWatchedPath(QString path);

private:
    void SendItem(int message, const platform::Variant& item) const;

    QString m_name;
};
