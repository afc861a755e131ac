#pragma once

#include "platform/automation/DispatchRef.h"
#include "workspace/project/BuildPackageDialog.h"

#include <QString>
#include <vector>

class CXPackage;
class QWidget;

// Runs the Create Build Package dialog, whose Create adds the package to the
// open project; the source folder starts at the one remembered for
// `folderKey`, else `initialFolder`. The package made, or none when the user
// cancelled (a package "Advanced..." made on the way goes again then).
// Scripts (Host.chooseNewPackage) and the Project menu share it. UI thread.
// The package types the dialog offers beyond its built-in ones.
std::vector<CPackageTypeChoice> PackageTypeChoices();

platform::DispatchRef<CXPackage> ChooseNewBuildPackage(
    CBuildPackageValues values, const QString& initialFolder, const QString& folderKey, QWidget* parent);
