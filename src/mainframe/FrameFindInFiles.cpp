// The Find in Files command: the dialog over the program's find settings,
// then a search of the chosen place on a worker thread into a find tab. The
// Replace in Files command: its dialog over the same settings, then the
// replace in the chosen place, reported in the chosen find tab.

#include "base/FileNames.h"
#include "base/FolderSearch.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "documents/DocManager.h"
#include "documents/FindSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/FindInFilesSettings.h"
#include "tools/FindInFilesDialog.h"
#include "tools/FindInFilesJob.h"
#include "tools/OutputTabPanel.h"
#include "tools/ReplaceInFiles.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString FirstFindTab = u"Find In Files 1"_s;
const QString SecondFindTab = u"Find In Files 2"_s;
const QString DocumentSetScript = u"\\Toolbars\\DocumentSet\\utilities.script"_s;

// The tab the dialog proposes: an active find tab, else the stored choice.
bool ProposesFirstTab(const COutputTabPanel* panel, const CFindSettings& settings)
{
    const QString active = panel ? panel->GetActiveTabTitle() : QString();
    if (active.compare(FirstFindTab, Qt::CaseInsensitive) == 0)
        return true;
    if (active.compare(SecondFindTab, Qt::CaseInsensitive) == 0)
        return false;
    return settings.Output().compare(SecondFindTab, Qt::CaseInsensitive) != 0;
}

// The files of a document set as the document-set script lists them, in its
// order; none when the script is missing, fails or does not answer a list.
std::optional<QStringList> DocumentSetFiles(const QString& name)
{
    const platform::Variant argument(name);
    platform::Variant result;
    if (!RunScriptFunction(u"GetDocumentSetPathList"_s, DocumentSetScript, &result, &argument))
        return std::nullopt;
    const platform::Converted<platform::DispatchPtr> object = result.Resolved().ToDispatch();
    const auto* list = object ? dynamic_cast<const CXList*>(object.value.get()) : nullptr;
    if (!list)
        return std::nullopt;
    return list->GetStrings();
}

// The files of every package of the project, in package order: the files it
// lists, then those its folder scan takes (the search reads each file once).
QStringList ProjectSearchFiles(const CWorkspaceDoc& project)
{
    QStringList files;
    for (const auto& package : project.Packages())
        files << package->CollectFileList() << package->ScanSourceFolder(package->GetSourcePath());
    return files;
}

// Where the search looks; none for a document set nobody knows (its name is
// not a folder to walk), which the target is told.
std::optional<CFindInFilesPlace> PlaceOf(const CFindInFilesValues& values, COutputEdit* target)
{
    CFindInFilesPlace place;
    place.folder = values.place;
    RemoveTrailingSlash(place.folder);
    if (place.folder.startsWith(u'@'))
        place.folder = ExpandFolderAlias(place.folder, false);
    if (place.folder.startsWith(u'$')) {
        std::optional<QStringList> files = DocumentSetFiles(place.folder.mid(1));
        if (!files) {
            WriteOutputText(
                u"Document set \"%1\" not found"_s.arg(place.folder.mid(1)), OUTPUT_APPEND_LINE, target);
            return std::nullopt;
        }
        place.fileList = std::move(*files);
        place.listOnly = true;
    }
    for (const QString& mask : values.fileTypes.split(u';', Qt::SkipEmptyParts))
        place.masks << mask.trimmed();
    place.lookInSubfolders = values.lookInSubfolders;
    place.ignoreHiddenFolders = IsIgnoreHiddenFolders();
    // An empty project list still walks the place.
    if (values.searchInProject && g_currentProject)
        place.fileList = ProjectSearchFiles(*g_currentProject);
    return place;
}

// Many files change at once, and no Undo takes that back for the closed
// ones: the user sees what would change, file by file, and agrees first.
bool ConfirmReplace(const CReplacePreview& preview, const CFilesReplaceQuery& query)
{
    constexpr std::size_t MaxListed = 15;
    qint64 total = 0;
    for (const auto& [path, count] : preview)
        total += count;
    QString text = u"Replace %1 occurrence(s) of '%2' with '%3' in %4 file(s)?\n"_s.arg(total).arg(
        query.options.findText, query.replacement, QString::number(preview.size()));
    for (std::size_t i = 0; i < std::min(preview.size(), MaxListed); ++i)
        text += u"\n%1: %2"_s.arg(ToFolderAliasPath(preview[i].first)).arg(preview[i].second);
    if (preview.size() > MaxListed)
        text += u"\n... and %1 more file(s)"_s.arg(preview.size() - MaxListed);
    return platform::DoMessageBox(text, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

} // namespace

void CMainFrame::OnFindInFiles()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    CFindInFilesDialog dialog(
        FindInFilesValuesFromSettings(*settings, ProposesFirstTab(m_outputPanel, *settings)), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CFindInFilesValues values = dialog.Values();
    // The search reads files from disk: what the editors hold goes there first.
    if (CLanternDocManager* manager = CLanternDocManager::Instance())
        manager->SaveAllDocuments(false, true);
    if (values.findText.isEmpty() || values.fileTypes.isEmpty() || values.place.isEmpty())
        return;
    StoreFindInFilesValues(values, *settings, false);
    CFindInFilesRequest request;
    request.options = { values.findText, values.matchCase, values.wholeWord && !values.regularExpression,
        values.regularExpression };
    request.outputTarget = ClearedFindTab(values.firstOutputTab);
    const std::optional<CFindInFilesPlace> place = PlaceOf(values, request.outputTarget);
    if (!place)
        return;
    request.place = *place;
    StartFindInFiles(request);
}

void CMainFrame::OnReplaceInFiles()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    CReplaceInFilesDialog dialog(
        FindInFilesValuesFromSettings(*settings, ProposesFirstTab(m_outputPanel, *settings)), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CFindInFilesValues values = dialog.Values();
    if (values.findText.isEmpty() || values.fileTypes.isEmpty() || values.place.isEmpty())
        return;
    StoreFindInFilesValues(values, *settings, true);
    CReplaceInFilesRequest request;
    request.query.options = { values.findText, values.matchCase,
        values.wholeWord && !values.regularExpression, values.regularExpression };
    request.query.replacement = settings->ReplaceValue();
    request.outputTarget = ClearedFindTab(ProposesFirstTab(m_outputPanel, *settings));
    const std::optional<CFindInFilesPlace> place = PlaceOf(values, request.outputTarget);
    if (!place)
        return;
    request.place = *place;
    request.confirm
        = [query = request.query](const CReplacePreview& preview) { return ConfirmReplace(preview, query); };
    StartReplaceInFiles(request);
}

COutputEdit* CMainFrame::ClearedFindTab(bool first)
{
    if (!m_outputPanel)
        return nullptr;
    COutputEdit* tab = m_outputPanel->FindOrCreateTab(first ? FirstFindTab : SecondFindTab);
    m_outputPanel->ActivateOutputWindow(false, tab);
    ClearOutputText(tab);
    return tab;
}

void CMainFrame::RegisterFindInFilesCommand()
{
    m_frameCommands.On(
        cmd::FindInFiles, [this] { OnFindInFiles(); },
        [](platform::CmdUI& ui) { ui.Enable(!IsFindInFilesRunning()); });
    m_frameCommands.On(
        cmd::ReplaceInFiles, [this] { OnReplaceInFiles(); },
        [](platform::CmdUI& ui) { ui.Enable(!IsFindInFilesRunning()); });
}
