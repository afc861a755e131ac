/*
 * Runs the Create Build Package dialog on prepared values and hands back the package it made,
 * undoing that package when the user cancels.
 */
#include "scripting/objects/host/BuildPackageChooser.h"

#include "base/FileChoosers.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/application/Application.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

using namespace Qt::StringLiterals;
using platform::DispatchRef;

std::vector<CPackageTypeChoice> PackageTypeChoices()
{
    std::vector<CPackageTypeChoice> choices;
    for (const CPackageTypeDefinition& type : PackageTypes())
        choices.push_back(
            { type.name, type.text2, type.text3, type.text4, type.text6, type.text7, type.advanceHandler });
    return choices;
}

DispatchRef<CXPackage> ChooseNewBuildPackage(
    CBuildPackageValues values, const QString& initialFolder, const QString& folderKey, QWidget* parent)
{
    // Puts the starting folder into values.sourcePath, so it has to come before the dialog is
    // built from values.
    GetDialogInitialFolder(initialFolder, values.sourcePath, folderKey);
    platform::ModalDialog<CCreateBuildPackageDialog> dialog(values, PackageTypeChoices(), parent);
    const bool accepted = dialog.Accepted();
    // Taken whatever the user answered, because a cancelled dialog may have made a package that
    // must still be found and removed from the project.
    DispatchRef<CXPackage> made(dialog ? dialog->Package() : nullptr);
    // A package that "Advanced..." made goes again when the dialog is cancelled.
    if (!accepted && made) {
        if (g_currentProject)
            g_currentProject->RemovePackage(made.get());
        made = {};
    }
    return made;
}
