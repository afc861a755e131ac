/*
 * Serves the script object for the open project: its packages, its properties and the output path
 * worked out for a source file. The calls read g_currentProject afresh; plain getters answer empty
 * without a project, and calls that change it go ahead only when ProjectAcceptsChanges() agrees.
 * Package calls then act on the project at once, while property calls pack name and value into a
 * CPropertyRequest whose value field carries the result back. The last function fills the
 * workspace links with the factories and lookups for script objects.
 */
#include "scripting/objects/files/Project.h"

#include "base/DocumentRequestRecords.h"
#include "base/FolderSearch.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "java/parser/JavaPackageStatement.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/documents/ContainerView.h"
#include "scripting/objects/files/ScriptHotKeys.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "workspace/project/JavaPackageName.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXProject::classCXProject { "CXProject", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXProject> };
static const RegisterRuntimeClass registerProject(CXProject::classCXProject);

namespace {

QString FileArgument(const Variant& file, const QString& method)
{
    // A file object gives its own path; anything else has to pass as a string. Both get the same
    // separators, which the prefix comparison in GetDestinationPathFor needs.
    if (const std::optional<QString> path = FileObjectPath(file))
        return PathHelpers::NormalizeSeparators(*path);
    return PathHelpers::NormalizeSeparators(RequireStringParameter(u"1"_s, file, method));
}

CXPackage* PackageArgument(const Variant& package, const QString& method)
{
    return static_cast<CXPackage*>(
        RequireObjectParameter(u"1"_s, package, CXPackage::classCXPackage, method));
}

// The property requests go to the main window, which hands them to the open
// project on the user-interface thread; without a main window (a program
// still starting, a test) the project is asked here.
bool SendPropertyRequest(IdeMessageId id, CPropertyRequest& request)
{
    CWorkspaceDoc* project = g_currentProject;
    if (!project)
        return false;
    // The request lives on the caller's stack and travels as a bare pointer, so the message has to
    // be sent and answered before this returns; posting it would leave the handler with a dead
    // pointer.
    if (HasMainFrame())
        return SendMainFrameMessage(id, reinterpret_cast<WParam>(project), reinterpret_cast<LParam>(&request))
            != 0;
    switch (id) {
    case WM_IDE_SET_PROPERTY:
        return project->SetProperty(request.name, request.value);
    case WM_IDE_GET_PROPERTY:
        return project->GetProperty(request.name, request.value);
    // Stands for WM_IDE_REMOVE_PROPERTY, the only other id the callers below send; a new id needs
    // a case of its own, or it would clear the property.
    default:
        return project->ClearProperty(request.name, request.value);
    }
}

} // namespace

const MemberTable& CXProject::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXProject::GetType>(u"type"),
        ReadOnlyProperty<&CXProject::GetName>(u"name"),
        ReadOnlyProperty<&CXProject::GetProjectPath>(u"projectPath"),
        ReadOnlyProperty<&CXProject::GetReadOnly>(u"readOnly"),
        Property<&CXProject::GetSourceControl, &CXProject::SetSourceControl>(u"sourceControl"),
        Method<&CXProject::GetPackageList>(u"getPackageList"),
        Method<&CXProject::SetPackageList>(u"setPackageList"),
        Method<&CXProject::AddPackage>(u"addPackage"),
        Method<&CXProject::RemovePackage>(u"removePackage"),
        Method<&CXProject::GetPackage>(u"getPackage"),
        Method<&CXProject::GetDestinationPathFor>(u"getDestinationPathFor"),
        Method<&CXProject::SetProperty>(u"setProperty"),
        Method<&CXProject::GetProperty>(u"getProperty"),
        Method<&CXProject::RemoveProperty>(u"removeProperty"),
        Method<&CXProject::ForceUpdate>(u"forceUpdate"),
    };
    return table;
}

QString CXProject::GetName() const
{
    return g_currentProject ? g_currentProject->GetTitle() : QString();
}

QString CXProject::GetProjectPath() const
{
    return g_currentProject ? g_currentProject->GetPathName() : QString();
}

bool CXProject::GetReadOnly() const
{
    return g_currentProject && g_currentProject->IsReadOnlyFile();
}

QString CXProject::GetSourceControl() const
{
    return g_currentProject ? g_currentProject->SourceControl() : QString();
}

// A changed system is a change to the project: it is marked modified, so the
// name is saved with it (unless its file is read-only, when nothing changes).
void CXProject::SetSourceControl(QString name)
{
    if (!ProjectAcceptsChanges())
        return;
    // Compared before the new name is stored, since afterwards the two would match and the change
    // would go unmarked.
    if (name != g_currentProject->SourceControl())
        g_currentProject->SetModifiedFlag(true);
    g_currentProject->SetSourceControl(name);
}

Variant CXProject::GetPackageList()
{
    // No project gives an empty value, which a script can tell from the empty list of a project
    // without packages.
    if (!g_currentProject)
        return Variant();
    // The list is new on each call, but the packages in it are the project's own objects. Adding
    // to the list changes nothing in the project until it goes through SetPackageList.
    DispatchRef<CXList> list(new CXList);
    for (const auto& package : g_currentProject->Packages())
        list->AddTail(Variant(DispatchPtr(package)));
    return Variant(DispatchPtr(list));
}

void CXProject::SetPackageList(Variant list)
{
    auto* packages = static_cast<CXList*>(
        RequireObjectParameter(u"1"_s, list, CXList::classCXList, u"Project.setPackageList()"_s));
    if (!ProjectAcceptsChanges())
        return;
    // The values are taken out before the project is emptied, so packages it already has can be
    // among them and are added back.
    const std::vector<Variant> values = packages->Values();
    g_currentProject->RemoveAllPackages();
    // Entries of another class are passed over without an error: two packages and a string lead to
    // two AddPackage calls.
    for (const Variant& value : values)
        if (auto* package = VariantToObjectOf<CXPackage>(value, CXPackage::classCXPackage))
            g_currentProject->AddPackage(package);
}

bool CXProject::AddPackage(Variant package)
{
    if (!ProjectAcceptsChanges())
        return false;
    CXPackage* added = PackageArgument(package, u"Project.addPackage()"_s);
    g_currentProject->AddPackage(added);
    return true;
}

bool CXProject::RemovePackage(Variant package)
{
    if (!ProjectAcceptsChanges())
        return false;
    return g_currentProject->RemovePackage(PackageArgument(package, u"Project.removePackage()"_s));
}

Variant CXProject::GetPackage(Variant file)
{
    const QString path = FileArgument(file, u"Project.getPackage()"_s);
    CXPackage* package = FindPackageForFile(path, true);
    return package ? Variant(DispatchPtr(package)) : Variant();
}

Variant CXProject::GetDestinationPathFor(Variant file)
{
    const QString path = FileArgument(file, u"Project.getDestinationPathFor()"_s);
    CXPackage* package = FindPackageForFile(path, false);
    if (!package)
        return Variant();
    // The part of the path below the source folder moves under the destination. With source
    // /p/src, destination /p/out and type .class, the file /p/src/a/b.java first becomes
    // /p/out/a/b.java; its extension is then cut off, dot included, and the type is added as it
    // stands, giving /p/out/a/b.class.
    QString result = package->GetDestinationPath();
    const QString& source = package->GetSourcePath();
    if (path.startsWith(source, Qt::CaseInsensitive))
        result += path.mid(source.size());
    // Empty when, for instance, the package has no destination and the file is not below its
    // source folder; the output then lands beside the file itself.
    if (result.isEmpty())
        result = path;
    // The dot is sought in the file name alone, so one in a folder name is not taken for an
    // extension.
    const QString name = PathHelpers::FileName(result);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return Variant();
    const QString extension = name.mid(dot);
    // The extension is looked up with its dot as a piece of the pattern text, ignoring case: .java
    // is found in *.java. A file whose extension is not there has no destination.
    if (!package->GetSourcePattern().contains(extension, Qt::CaseInsensitive))
        return Variant();
    result.chop(extension.size());
    return Variant(result + package->GetDestinationType());
}

bool CXProject::SetProperty(QString name, Variant value)
{
    if (!ProjectAcceptsChanges() || name.isEmpty())
        return false;
    g_currentProject->SetModifiedFlag(true);
    // An omitted value is sent as an empty Variant, so the project does not receive the marker for
    // a missing argument.
    CPropertyRequest request { name, value.IsMissing() ? Variant() : value };
    SendPropertyRequest(WM_IDE_SET_PROPERTY, request);
    return true;
}

Variant CXProject::GetProperty(QString name, Variant defaultValue)
{
    // The default travels in the field the answer comes back in, so it stands when nothing
    // overwrites it: getProperty("x", 5) without an open project answers 5.
    CPropertyRequest request { name, defaultValue.IsMissing() ? Variant() : defaultValue };
    if (!name.isEmpty())
        SendPropertyRequest(WM_IDE_GET_PROPERTY, request);
    return request.value;
}

Variant CXProject::RemoveProperty(QString name)
{
    if (!ProjectAcceptsChanges() || name.isEmpty())
        return Variant();
    g_currentProject->SetModifiedFlag(true);
    CPropertyRequest request { name, Variant() };
    if (!SendPropertyRequest(WM_IDE_REMOVE_PROPERTY, request))
        return Variant();
    return request.value;
}

void CXProject::ForceUpdate()
{
    if (ProjectAcceptsChanges())
        g_currentProject->SetModifiedFlag(true);
}

void LinkProjectScriptObjects()
{
    // Starts from the links already in place and replaces only the fields assigned below; starting
    // from an empty set would drop any others.
    CWorkspaceLinks links = WorkspaceLinks();
    links.makeList = [](const std::vector<Variant>& values) {
        DispatchRef<CXList> list(new CXList);
        for (const Variant& value : values)
            list->AddTail(value);
        return DispatchPtr(list);
    };
    links.makeMap = [](const std::vector<std::pair<QString, Variant>>& entries) {
        DispatchRef<CXMap> map(new CXMap);
        for (const auto& [name, value] : entries)
            map->Add(name, value);
        return DispatchPtr(map);
    };
    links.makeFile = [](const QString& path) { return MakeFileObject(path); };
    links.filePathOf = [](const Variant& value) { return FileObjectPath(value); };
    links.ignoreHiddenFolders = [] { return IsIgnoreHiddenFolders(); };
    links.makeAssociation = [](const QString& key, const Variant& value) {
        return DispatchPtr(DispatchRef<CXAssociation>(new CXAssociation(Variant(key), value)));
    };
    links.javaPackageName = ReadJavaPackageName;
    links.defaultJavaPackage = [](const QString& folder) {
        const std::optional<CDefaultJavaPackage> found = GetDefaultJavaPackage(folder);
        return found ? found->name : QString();
    };
    links.scriptHotKey = ScriptHotKey;
    links.setScriptHotKey = SetScriptHotKey;
    links.makeContainerView = [](std::shared_ptr<CClassOutlineLink> link) {
        return DispatchPtr(DispatchRef<CXContainerView>(new CXContainerView(std::move(link))));
    };
    SetWorkspaceLinks(std::move(links));
}
