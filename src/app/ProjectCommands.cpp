// The Project menu: New, Open, Save and Close Project, Add Build Package
// and Manage Places; and the command that finds the active editor's file in the workspace tab
// in front. Projects open through the one project holder, which saves and
// closes the open project first.

#include "app/IdeApp.h"
#include "base/FileChoosers.h"
#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/Document.h"
#include "editor/SourceEdit.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "scripting/objects/host/BuildPackageChooser.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/places/ManagePlaces.h"
#include "workspace/project/NewProjectDialog.h"
#include "workspace/project/Package.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

using namespace Qt::StringLiterals;

namespace {

// Says why not when project support is off.
bool ProjectSupportInstalled()
{
    if (GetNamedPreference(u"Install project support"_s, true))
        return true;
    platform::DoMessageBox(u"This command requires that project support be installed.\nTo install project "
                           u"support go to the Preference dialog under the View menu,\nturn on \"install "
                           u"project support\" and then restart the IDE."_s,
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

void NewProject(QWidget* owner)
{
    if (!ProjectSupportInstalled())
        return;
    CNewProjectDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CProjectHolder::Instance().NewProject(dialog.ProjectPath());
}

// A folder of the user's becomes a build package of the open project, so
// that its files show in the workspace tabs.
void AddBuildPackage(QWidget* owner)
{
    if (g_currentProject)
        ChooseNewBuildPackage({}, QString(), u"new package"_s, owner);
}

void OpenProject()
{
    if (!ProjectSupportInstalled())
        return;
    QString path;
    if (PromptForFiles(
            u"Open Project"_s, u"Project files (*.pxv)|*.pxv||"_s, path, u".pxv"_s, u"open project"_s))
        CProjectHolder::Instance().OpenDocumentFile(path);
}

// Selects the active source editor's file in the workspace tab in front,
// building the folders on the way when they were never listed.
void LocateActiveEditor(CMainFrame* frame)
{
    CWorkspaceBar* bar = frame ? frame->WorkspaceBar() : nullptr;
    const auto* editor = dynamic_cast<CSourceEdit*>(MainFrameRequests().ActiveViewOfType(QString()));
    if (!bar || !editor || !editor->GetDocument())
        return;
    if (IWorkspaceTab* tab = bar->Tab(bar->CurrentTab()))
        tab->SelectItemByPath(editor->GetDocument()->GetPathName());
}

} // namespace

void CIdeApp::RegisterProjectCommands()
{
    const auto projectOpen = [](platform::CmdUI& ui) { ui.Enable(g_currentProject != nullptr); };
    m_appCommands.On(cmd::NewProject, [this] { NewProject(m_mainFrame.get()); });
    m_appCommands.On(cmd::OpenProject, [] { OpenProject(); });
    m_appCommands.On(cmd::ManagePlaces, [this] { RunManagePlaces(m_mainFrame.get()); });
    m_appCommands.On(cmd::LocateActiveEditor, [this] { LocateActiveEditor(m_mainFrame.get()); });
    m_appCommands.On(
        cmd::SaveProject, [] { CProjectHolder::Instance().SaveProject(); }, projectOpen);
    m_appCommands.On(
        cmd::AddBuildPackage, [this] { AddBuildPackage(m_mainFrame.get()); }, projectOpen);
    m_appCommands.On(
        cmd::CloseProject,
        [] {
            if (CProjectHolder::Instance().SaveAndCloseProject())
                SetLastProjectPath(QString());
        },
        projectOpen);
}
