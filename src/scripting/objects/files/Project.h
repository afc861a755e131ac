#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

class CWorkspaceDoc;

// The `Project` script object: a window onto whatever project is open at the
// moment of each call, so one object stays usable across project switches
// and answers empty results while no project is open. It holds no state.
// Package members act on the project directly on the script's thread; the
// property members go through the main window, so that the property map is
// changed on the user-interface thread.
class CXProject final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXProject;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXProject; }
    const platform::MemberTable& DispatchMembers() const override;

    // Script members.
    QString GetName() const;
    QString GetProjectPath() const;
    bool GetReadOnly() const;
    QString GetSourceControl() const;
    void SetSourceControl(QString name);
    platform::Variant GetPackageList();
    void SetPackageList(platform::Variant list);
    bool AddPackage(platform::Variant package);
    bool RemovePackage(platform::Variant package);
    platform::Variant GetPackage(platform::Variant file);
    platform::Variant GetDestinationPathFor(platform::Variant file);
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant GetProperty(QString name, platform::Variant defaultValue);
    platform::Variant RemoveProperty(QString name);
    void ForceUpdate();
};

// Gives projects and packages the script objects they hand out (lists, maps,
// files). Called once at start-up with the other script objects.
void LinkProjectScriptObjects();
