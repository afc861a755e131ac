/*
 * Translates between the program's find settings and the plain values that the search dialogs
 * edit. On the way in, the stored search place may be replaced by a proposed one, taken from the
 * active document or the open project; the settings themselves are not changed then. On the way
 * back, the values are written through the setters first and the histories updated last.
 */
#include "scripting/ui/FindInFilesSettings.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/NamedFolders.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/FindSettings.h"
#include "scripting/objects/editor/FindParameters.h"
#include "scripting/objects/values/List.h"
#include "workspace/places/ManagePlaces.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The place a search proposes. One the user chose stays; the settings' own
// fallback (no place, one that is gone, the projects or the program folder)
// gives way to the folder of the file being edited, else the open project's.
QString ProposedPlace(const QString& stored)
{
    // The expanded, cleaned form serves only for the tests below, so that differences such as a
    // trailing slash do not defeat the comparisons. The function returns the text as stored.
    const QString expanded = QDir::cleanPath(ExpandLeadingFolderAlias(stored));
    const bool fallback = stored.isEmpty() || !QFileInfo(expanded).isDir()
        || expanded == QDir::cleanPath(GetMyProjectsFolder())
        || expanded == QDir::cleanPath(GetProgramFolder());
    // A place beginning with '$' is kept in its stored form even if it expands to one of the
    // fallback folders or to no existing folder.
    if (!fallback || stored.startsWith(u'$'))
        return stored;
    const CDocumentView* view = ActiveDocumentView();
    const CDocument* document = view ? view->GetDocument() : nullptr;
    // A document without a path has no folder to propose, so the open project is tried next, and
    // failing that the stored text is returned unchanged.
    if (document && !document->GetPathName().isEmpty())
        return QFileInfo(document->GetPathName()).absolutePath();
    if (g_currentProject && !g_currentProject->GetPathName().isEmpty())
        return QFileInfo(g_currentProject->GetPathName()).absolutePath();
    return stored;
}

} // namespace

CFindInFilesValues FindInFilesValuesFromSettings(const CFindSettings& settings, bool firstOutputTab)
{
    CFindInFilesValues values;
    values.findText = settings.FindWhat();
    values.fileTypes = settings.FileTypes();
    values.place = ProposedPlace(settings.SearchPath());
    values.matchCase = settings.CaseSensitive();
    values.wholeWord = settings.WholeWord();
    values.lookInSubfolders = settings.SearchSubFolders();
    values.regularExpression = settings.RegularExpression();
    values.searchInProject = settings.SearchInProject();
    values.projectOpen = g_currentProject != nullptr;
    values.firstOutputTab = firstOutputTab;
    values.replaceText = settings.ReplaceWith();
    values.smartReplace = settings.SmartReplace();
    // The histories belong to CXFindParameters, not to the base interface; for any other settings
    // object the four lists keep their initial state.
    if (const auto* parameters = dynamic_cast<const CXFindParameters*>(&settings)) {
        values.findHistory = parameters->FindHistory().GetStrings();
        values.replaceHistory = parameters->ReplaceHistory().GetStrings();
        values.fileTypeHistory = parameters->FileTypeHistory().GetStrings();
        values.searchPathHistory = parameters->SearchPathHistory().GetStrings();
    }
    // Neither callback captures anything, so the values may outlive the settings object they were
    // read from.
    values.managePlaces = [](QWidget* owner, const QString& place) { return RunManagePlaces(owner, place); };
    // Asks the program-wide settings at the time of the call, not the object passed in, so the
    // dialog gets the places as they stand then; without such settings the list is empty.
    values.storedPlaces = [] {
        const CFindSettings* program = CFindSettings::Instance();
        return program ? program->SearchPlaces() : QStringList();
    };
    return values;
}

// The values come in as a copy, so trimming the place does not alter the caller's.
void StoreFindInFilesValues(CFindInFilesValues values, CFindSettings& settings, bool replace)
{
    RemoveTrailingSlash(values.place);
    settings.SetSearchPath(values.place);
    settings.SetFindWhat(values.findText);
    // A plain search leaves the stored replacement text and smart replace flag as they were.
    if (replace) {
        settings.SetReplaceWith(values.replaceText);
        settings.SetSmartReplace(values.smartReplace);
    }
    settings.SetFileTypes(values.fileTypes);
    settings.SetSearchInProject(values.searchInProject);
    settings.SetSearchSubFolders(values.lookInSubfolders);
    settings.SetWholeWord(values.wholeWord);
    settings.SetCaseSensitive(values.matchCase);
    settings.SetRegularExpression(values.regularExpression);
    // Comes after the setters, so the settings already hold the new texts when their histories are
    // updated.
    settings.UpdateHistory(false);
    if (!replace)
        settings.SetOutput(values.firstOutputTab ? u"Find In Files 1"_s : u"Find In Files 2"_s);
}
