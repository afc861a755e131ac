#include "workspace/project/ProjectHolder.h"

#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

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
    if (m_document && !SaveAndCloseProject())
        return m_document.get();
    if (path.isEmpty())
        return nullptr;
    m_document = std::make_unique<CWorkspaceDoc>();
    const bool create = !QFileInfo::exists(path);
    const FileResult result = create ? m_document->CreateProjectFile(path) : m_document->OnOpenDocument(path);
    if (!result) {
        m_document.reset();
        DoMessageBox(result.message, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (!create)
        NotifyScriptFile(OnOpenProject);
    return m_document.get();
}

void CProjectHolder::SaveProject()
{
    if (m_document)
        if (const FileResult saved = m_document->SaveModified(); !saved)
            DoMessageBox(saved.message, MB_OK | MB_ICONEXCLAMATION);
}

bool CProjectHolder::SaveAndCloseProject()
{
    if (!m_document)
        return true;
    if (!m_document->GetPathName().isEmpty() && !m_document->IsReadOnlyFile())
        if (const FileResult saved = m_document->OnSaveDocument(m_document->GetPathName()); !saved)
            DoMessageBox(saved.message, MB_OK | MB_ICONEXCLAMATION);
    if (!m_document->CloseProject())
        return false;
    DestroyDocument();
    return true;
}

void CProjectHolder::DestroyDocument()
{
    m_document.reset();
    MainFrameRequests().SetTitleText(2, QString());
    NotifyScriptFile(OnProjectClosed);
}
