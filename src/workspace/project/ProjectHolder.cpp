/*
 * Controls the life of the single open project: it creates the document, loads or creates its
 * file, saves it and destroys it. Opening goes through closing first, so two documents never exist
 * side by side. Closing saves, lets the document itself refuse, and only then destroys it. Failed
 * saves arrive as results and become message boxes here, and event scripts are notified after a
 * project was opened, created or closed.
 */
#include "workspace/project/ProjectHolder.h"

#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QString OnNewProject = u"\\EventHandlers\\Project\\onNewProject.script"_s;
const QString OnOpenProject = u"\\EventHandlers\\Project\\onOpenProject.script"_s;
const QString OnProjectClosed = u"\\EventHandlers\\Project\\onProjectClosed.script"_s;

QString NoProjectSupportText()
{
    return u"A project file cannot be open until project support be installed.\n"
           "To install project support go to the Preference dialog under the View menu,\n"
           "turn on \"install project support\" and then restart the IDE."_s;
}

} // namespace

CProjectHolder& CProjectHolder::Instance()
{
    static CProjectHolder instance;
    return instance;
}

CWorkspaceDoc* CProjectHolder::OpenDocumentFile(const QString& path)
{
    if (!GetNamedPreference(u"Install project support"_s, true)) {
        DoMessageBox(NoProjectSupportText(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // When closing is refused, the project that stayed open is returned. An empty path, tested
    // only after this, therefore closes the current project and opens nothing.
    if (m_document && !SaveAndCloseProject())
        return m_document.get();
    if (path.isEmpty())
        return nullptr;
    m_document = std::make_unique<CWorkspaceDoc>();
    const bool create = !QFileInfo::exists(path);
    const FileResult result = create ? m_document->CreateProjectFile(path) : m_document->OnOpenDocument(path);
    if (!result) {
        // The half-made document goes before the message appears, so Document() is already null
        // while the box is open. The message lives in result, not in the document.
        m_document.reset();
        DoMessageBox(result.message, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (!create)
        NotifyScriptFile(OnOpenProject);
    return m_document.get();
}

CWorkspaceDoc* CProjectHolder::NewProject(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return nullptr;
    // With the empty file in place, OpenDocumentFile takes its route for existing files, so the
    // open script is notified before the new-project script. The file object closes at the end of
    // this block, before the document opens the path.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        file.open(QIODevice::NewOnly | QIODevice::WriteOnly);
    }
    CWorkspaceDoc* project = OpenDocumentFile(path);
    if (!project)
        return nullptr;
    // SaveProject writes only a modified project, so the flag has to be set first.
    project->SetModifiedFlag(true);
    NotifyScriptFile(OnNewProject);
    SaveProject();
    return project;
}

void CProjectHolder::SaveProject()
{
    if (m_document)
        if (const FileResult saved = m_document->SaveModified(); !saved)
            DoMessageBox(saved.message, MB_OK | MB_ICONEXCLAMATION);
}

// Having no document, no path or a read-only file counts as success, so none of these holds up
// closing.
FileResult CProjectHolder::SaveToItsFile()
{
    if (!m_document || m_document->GetPathName().isEmpty() || m_document->IsReadOnlyFile())
        return FileResult::Success();
    return m_document->OnSaveDocument(m_document->GetPathName());
}

bool CProjectHolder::MayCloseProject()
{
    const FileResult saved = SaveToItsFile();
    if (saved)
        return true;
    // The file on disk is still the last good save; what changed since lives
    // only in memory, so the user decides whether it may go.
    return DoMessageBox(saved.message
                   + u"\n\nClose the project anyway? The changes made to it since it was last saved will be lost."_s,
               MB_YESNO | MB_ICONEXCLAMATION)
        == IDYES;
}

bool CProjectHolder::SaveAndCloseProject(FailedSave onFailure)
{
    if (!m_document)
        return true;
    if (onFailure == FailedSave::Ask) {
        if (!MayCloseProject())
            return false;
    } else if (const FileResult saved = SaveToItsFile(); !saved) {
        DoMessageBox(saved.message, MB_OK | MB_ICONEXCLAMATION);
    }
    // The document can still refuse after a good save. It then stays open and no closed event is
    // sent.
    if (!m_document->CloseProject())
        return false;
    DestroyDocument();
    return true;
}

// The document is destroyed first, so Document() is already null when the closed script is
// notified.
void CProjectHolder::DestroyDocument()
{
    m_document.reset();
    MainFrameRequests().SetTitleText(2, QString());
    NotifyScriptFile(OnProjectClosed);
}
