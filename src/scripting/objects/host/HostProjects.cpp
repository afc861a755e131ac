// The Host members that open, make and save the workspace project and hand
// scripts its Project object.

#include "base/FileChoosers.h"
#include "base/FileUtilities.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/ScriptArguments.h"
#include "platform/ModalDialog.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/files/Project.h"
#include "scripting/objects/host/BuildPackageChooser.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "workspace/project/BuildPackageDialog.h"
#include "workspace/project/Package.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Projects open on the user-interface thread: through the main window, or
// here while there is none (a program still starting, a test).
void RequestProject(IdeMessageId id, const QString& path)
{
    // The message carries the address of the caller's string, which lives only until the calling
    // member returns. A handler that needs the path later has to copy it.
    if (HasMainFrame()) {
        SendMainFrameMessage(id, 0, reinterpret_cast<LParam>(&path));
        return;
    }
    if (id == WM_IDE_SAVE_PROJECT) {
        CProjectHolder::Instance().SaveProject();
        return;
    }
    // Without a main window, the open and the new request both arrive here and go to the holder in
    // the same way.
    CProjectHolder::Instance().OpenDocumentFile(path);
}

} // namespace

Variant CXHost::GetCurrentProject()
{
    // The global only decides whether an object is handed out. CXProject is made without
    // arguments, so nothing about the path is passed to it here.
    if (!g_currentProject)
        return Variant();
    return Variant(DispatchPtr(new CXProject));
}

// RequestProject reports nothing back, so the answer is whatever project is current afterwards, or
// empty when there is none.
Variant CXHost::OpenProject(QString path)
{
    RequestProject(WM_IDE_OPEN_PROJECT, path);
    return GetCurrentProject();
}

Variant CXHost::NewProject(QString path)
{
    RequestProject(WM_IDE_NEW_PROJECT, path);
    return GetCurrentProject();
}

// True means that the request was made. RequestProject returns nothing, so a script cannot learn
// from this answer how the save went.
bool CXHost::SaveProject()
{
    RequestProject(WM_IDE_SAVE_PROJECT, QString());
    return true;
}

// The built-in types make a package from the call's own texts; a type that
// a script added is made the same way under its own name.
Variant CXHost::NewPackage(
    Variant type, Variant source, Variant destination, Variant name, Variant packageText, Variant fileTypes)
{
    const QString method = u"Host.newPackage()"_s;
    const QString typeName = RequireStringParameter(u"1"_s, type, method);
    QString sourcePath = PathHelpers::NormalizeSeparators(RequireStringParameter(u"2"_s, source, method));
    // The length test leaves a path of a single separator alone, because stripping it could leave
    // no path at all.
    if (sourcePath.size() > 1)
        sourcePath = PathHelpers::StripTrailingSeparators(sourcePath);
    // An omitted destination takes the source folder, which by now is normalized and stripped. A
    // destination that is given is normalized but keeps a trailing separator.
    const QString destinationPath
        = PathHelpers::NormalizeSeparators(VariantToString(destination, sourcePath));
    QString packageName = VariantToString(name);
    // Only the Java type may keep an empty name. For the others the last part of the source path
    // is used, so "/work/site/" gives "site".
    const bool java = typeName.compare(u"Java"_s, Qt::CaseInsensitive) == 0;
    if (packageName.isEmpty() && !java)
        packageName = PathHelpers::FileName(sourcePath);
    // Missing folders are made before foldersExist is worked out below, since that test needs them
    // on disk. The type is checked later still, so a call that ends in the script error may
    // already have made folders.
    for (const QString& folder : { sourcePath, destinationPath })
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            CreateDirectoryPath(folder);

    static const QStringView builtIn[] = { u"Custom", u"Java", u"HTML", u"HTM", u"VRML" };
    // Case is ignored in both comparisons, so "java" and "JAVA" are accepted, but the package
    // receives the type name as the script spelled it.
    const bool isBuiltIn = std::any_of(std::begin(builtIn), std::end(builtIn),
        [&](QStringView known) { return typeName.compare(known, Qt::CaseInsensitive) == 0; });
    const std::vector<CPackageTypeDefinition> added = PackageTypes();
    const bool isAdded = std::any_of(added.begin(), added.end(), [&](const CPackageTypeDefinition& known) {
        return typeName.compare(known.name, Qt::CaseInsensitive) == 0;
    });
    const bool foldersExist = QFileInfo(sourcePath).isDir() && QFileInfo(destinationPath).isDir();
    if (!(isBuiltIn || isAdded) || !foldersExist)
        ThrowScriptError(
            u"Package type, \"%1\", is not a valid type in call to Host.newPackage()"_s.arg(typeName));
    DispatchRef<CXPackage> package(new CXPackage({ typeName, VariantToString(packageText), sourcePath,
        destinationPath, packageName, VariantToString(fileTypes) }));
    return Variant(DispatchPtr(package));
}

Variant CXHost::ChooseNewPackage(Variant title, Variant folder, Variant name)
{
    if (IsInterrupted())
        return {};
    CBuildPackageValues values;
    values.caption = VariantToString(title);
    // The folder may be a file object or plain text: the object's path is used when there is one,
    // otherwise the value's text.
    const QString initial = FileObjectPath(folder).value_or(VariantToString(folder));
    const QString key = VariantToString(name, u"new package"_s);
    // Stays null unless the chooser gives a package, and the null becomes the empty answer after
    // the UI step.
    DispatchRef<CXPackage> made;
    RunOnUiThread([&] {
        made = ChooseNewBuildPackage(std::move(values), initial, key, QApplication::activeWindow());
        PumpMessages(false);
    });
    return made ? Variant(DispatchPtr(made)) : Variant();
}

bool CXHost::EditPackage(Variant package)
{
    // The static_cast relies on the class check made by RequireObjectParameter, so the two must
    // name the same class.
    auto* edited = static_cast<CXPackage*>(
        RequireObjectParameter(u"1"_s, package, CXPackage::classCXPackage, u"editPackage"_s));
    if (IsInterrupted())
        return false;
    bool accepted = false;
    RunOnUiThread([&] {
        CBuildPackageValues values;
        values.caption = u"Edit Build Package"_s;
        platform::ModalDialog<CCreateBuildPackageDialog> dialog(
            values, PackageTypeChoices(), QApplication::activeWindow());
        // The dialog gets the script's own package by reference, not a copy, and has to be given
        // it before exec() starts.
        dialog->EditPackage(*edited, true);
        accepted = dialog.exec() == QDialog::Accepted;
        PumpMessages(false);
    });
    return accepted;
}
