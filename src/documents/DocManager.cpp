/*
 * Maps extensions, type names and paths to document templates, opens or creates documents through
 * them, and runs the program-wide save, close and backup loops. An ordinary open normalizes the
 * path, looks for an editor document that already holds the file, and only then picks a template:
 * by the extension map first, else by the strongest MatchDocType answer. AddDocTemplate fills the
 * template list and the maps the other methods read, so templates must be added before files are
 * opened, and SaveDocTemplateSettings empties the maps again at the end. Loops that may run
 * scripts work on copied pointer lists, because documents can open or close meanwhile.
 */
#include "documents/DocManager.h"

#include "base/FileChoosers.h"
#include "base/FileNames.h"
#include "base/MainFrameLink.h"
#include "base/PathResolution.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorsDoc.h"
#include "documents/SaveLoopClient.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "platform/Profile.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Not an owner: the constructor points it at the newest manager, and the destructor clears it only
// when it still points at the one going away.
CLanternDocManager* g_instance = nullptr;
// Shared by the whole process and not tied to a manager's life. OpenDocumentFileEx sets it when a
// named file is opened visibly.
QString g_lastOpenFolder;

// True for classes derived from T as well, and false for a null pointer, since dynamic_cast of
// null gives null.
template <class T> bool Is(const CMultiDocTemplate* docTemplate)
{
    return dynamic_cast<const T*>(docTemplate) != nullptr;
}

// Guards a loop against re-entry through messages or scripts.
class CReentryGuard {
public:
    // m_entered takes the opposite of the flag's old value before the body sets the flag. The
    // first guard finds false, so it has entered; a guard nested inside it finds true and has not,
    // and its loop must return at once.
    explicit CReentryGuard(bool& flag)
        : m_flag(flag)
        , m_entered(!flag)
    {
        m_flag = true;
    }
    ~CReentryGuard()
    {
        // Only the guard that entered clears the flag. If a nested one cleared it too, a third
        // call could start the loop while the first was still running.
        if (m_entered)
            m_flag = false;
    }
    CReentryGuard(const CReentryGuard&) = delete;
    CReentryGuard& operator=(const CReentryGuard&) = delete;
    bool Entered() const noexcept { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

// The default New File chooser: the kinds by name. The New File dialog
// with file templates and placement replaces it.
std::optional<CNewFileChoice> ChooseKind(const std::vector<CMultiDocTemplate*>& kinds)
{
    // The names stand in the same order as the kinds, so a name's index is also its kind's index.
    // Of two kinds with one name, the first is the one found below.
    QStringList names;
    for (CMultiDocTemplate* kind : kinds)
        names << kind->KindName();
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        QApplication::activeWindow(), u"New"_s, u"File type:"_s, names, 0, false, &ok);
    // An empty answer means the user cancelled, which OnFileNew takes as a silent end and not as
    // an error.
    if (!ok)
        return std::nullopt;
    const qsizetype index = names.indexOf(chosen);
    return index < 0 ? std::nullopt : std::optional<CNewFileChoice>({ kinds[std::size_t(index)], chosen });
}

} // namespace

CLanternDocManager::CLanternDocManager()
    : m_newFileChooser(ChooseKind)
{
    g_instance = this;
}

void CLanternDocManager::ScriptChanged(const QString& path)
{
    for (const auto& docTemplate : m_templates) {
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate.get()))
            editorTemplate->MarkScriptChanged(path);
    }
}

CLanternDocManager::~CLanternDocManager()
{
    // Cleared before the templates go, so that code running during their destruction gets null
    // from Instance() and not a manager that is half gone.
    if (g_instance == this)
        g_instance = nullptr;
    // This list holds plain pointers into m_templates, so it is emptied before their owners are.
    m_sortedTemplates.clear();
    m_customKinds.clear();
    // Newest first, as they were added.
    while (!m_templates.empty())
        m_templates.pop_back();
}

CLanternDocManager* CLanternDocManager::Instance()
{
    return g_instance;
}

// ---- templates ----

bool CLanternDocManager::IsWebTemplate(const CMultiDocTemplate* docTemplate) const
{
    return Is<CWebBrowserMultiDocTemplate>(docTemplate) || Is<CWebEditMultiDocTemplate>(docTemplate);
}

CMultiDocTemplate* CLanternDocManager::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate)
{
    // The plain pointer is taken before the move empties the unique_ptr. It stays valid when the
    // vector grows, as growth moves the owners and not the templates.
    CMultiDocTemplate* added = docTemplate.get();
    m_templates.push_back(std::move(docTemplate));
    m_sortedTemplates.clear(); // the dialogs list the new kind too
    // The viewer kinds' extensions stand for no file; a kind whose editor
    // is a page is known by the extension of the files it edits.
    const QString extension = added->FilterExtension();
    // Inserting replaces an earlier entry, so the last template added for an extension opens its
    // files, while m_kindNames below keeps the first name given. Page-edited kinds do enter this
    // map, which is how an ordinary open can reach them.
    if (!extension.isEmpty() && !Is<CWebBrowserMultiDocTemplate>(added) && !Is<CWorkspaceTemplate>(added))
        m_extensionMap.insert(extension, added);
    if (const QString kind = added->KindName(); !kind.isEmpty()) {
        if (!m_kindNames.contains(extension))
            m_kindNames.insert(extension, kind);
        // Every kind gets its switch, so the list shows them all.
        if (m_switches.lookup) {
            // This tests whether a switch is stored, not whether it is on: a stored false is an
            // optional with a value, so a kind the user switched off stays off. Only a kind with
            // no entry is switched on.
            if (!m_switches.lookup(kind))
                SetKindEnabled(kind, true);
        } else if (!m_sessionSwitches.contains(kind)) {
            m_sessionSwitches.insert(kind, true);
        }
    }
    return added;
}

CEditorMultiDocTemplate* CLanternDocManager::AddEditorDocTemplate(
    const QString& kindName, const QString& createScript)
{
    // Kept apart from m_templates: File New offers these kinds, but the methods here that open
    // files or loop over documents do not look at them.
    m_customKinds.push_back(std::make_unique<CEditorMultiDocTemplate>(kindName, createScript));
    return m_customKinds.back().get();
}

std::vector<CMultiDocTemplate*> CLanternDocManager::Templates() const
{
    std::vector<CMultiDocTemplate*> list;
    for (const auto& docTemplate : m_templates)
        list.push_back(docTemplate.get());
    return list;
}

std::vector<CEditorMultiDocTemplate*> CLanternDocManager::CustomKinds() const
{
    std::vector<CEditorMultiDocTemplate*> list;
    for (const auto& kind : m_customKinds)
        list.push_back(kind.get());
    return list;
}

CMultiDocTemplate* CLanternDocManager::TemplateForExtension(const QString& extension) const
{
    // The lookup is exact, including the leading dot and the case of letters; an extension with no
    // entry gives null.
    return m_extensionMap.value(extension);
}

CMultiDocTemplate* CLanternDocManager::FindDocTemplate(const QString& type) const
{
    if (type.isEmpty())
        return nullptr;
    // The map answers for plain extensions. Failing that, the editor templates are asked in order,
    // and only one that claims the type as its own is taken; a template that would merely accept
    // it as foreign is passed over.
    if (CMultiDocTemplate* docTemplate = m_extensionMap.value(type))
        return docTemplate;
    for (const auto& docTemplate : m_templates) {
        CDocument* open = nullptr;
        if (Is<CEditorMultiDocTemplate>(docTemplate.get())
            && docTemplate->MatchDocType(type, open) == Confidence::YesAttemptNative)
            return docTemplate.get();
    }
    return nullptr;
}

void CLanternDocManager::NameKindOfExtension(const QString& extension, const QString& kindName)
{
    if (!m_kindNames.contains(extension))
        m_kindNames.insert(extension, kindName);
}

// ---- the enabled kinds ----

void CLanternDocManager::SetFileTypeSwitches(FileTypeSwitches switches)
{
    // Lookup and store are tested separately by the methods below, so both should be set together.
    // With a lookup alone, SetKindEnabled would write to the session's switches, which
    // IsKindEnabled would then not read.
    m_switches = std::move(switches);
}

bool CLanternDocManager::IsKindEnabled(const QString& kindName) const
{
    // A kind without a stored switch counts as enabled, with a store or without one.
    if (m_switches.lookup)
        return m_switches.lookup(kindName).value_or(true);
    return m_sessionSwitches.value(kindName, true);
}

void CLanternDocManager::SetKindEnabled(const QString& kindName, bool enabled)
{
    if (m_switches.store)
        m_switches.store(kindName, enabled);
    else
        m_sessionSwitches.insert(kindName, enabled);
}

// ---- opening ----

QString CLanternDocManager::NormalizePath(const QString& path)
{
    QString normal = path;
    // A quoted path (as shells and requests pass them) loses its quotes; a
    // quote inside a name is part of the name.
    if (normal.startsWith(u'"')) {
        // After the opening quote is gone, everything from the last remaining quote on is cut:
        // "/tmp/a b.txt" in quotes followed by further text becomes /tmp/a b.txt. Without a
        // closing quote the rest is kept whole.
        normal.remove(0, 1);
        if (const qsizetype quote = normal.lastIndexOf(u'"'); quote >= 0)
            normal.truncate(quote);
    }
    // Empty stays empty and is not made into an absolute path, because callers test for it:
    // FindOpenDocument gives up on it, and OpenDocumentFileEx passes it on as no file.
    if (normal.isEmpty())
        return normal;
    // Done before cleanPath, which can fold the leading pair of separators that marks a network
    // path. When no local path is found, the path goes on unchanged.
    if (platform::PathHelpers::StartsWithTwoSeparators(normal)) {
        QString local;
        if (UncPathToLocalPath(normal, local))
            normal = local;
    }
    return QDir::cleanPath(QFileInfo(platform::PathHelpers::NormalizeSeparators(normal)).absoluteFilePath());
}

QString CLanternDocManager::LastOpenFolder()
{
    return g_lastOpenFolder;
}

// A "-template" file (".htm-template") belongs to the CAL template kind of
// the kind of its extension without the suffix, however the file is opened;
// that kind is made the first time such a file opens.
CMultiDocTemplate* CLanternDocManager::KindOfExtension(const QString& extension)
{
    // For ".htm-template" with no entry of its own, the nine characters of the suffix are cut off,
    // ".htm" is looked up, and the link is asked for that kind's companion.
    if (CMultiDocTemplate* kind = m_extensionMap.value(extension))
        return kind;
    static constexpr QStringView TemplateSuffix = u"-template";
    const std::function<CMultiDocTemplate*(CMultiDocTemplate*)>& calTemplateKind
        = DocumentLinks().calTemplateKind;
    // The link is an empty function until someone sets it, and calling an empty std::function
    // throws, so it is tested before use.
    if (!extension.endsWith(TemplateSuffix) || !calTemplateKind)
        return nullptr;
    CMultiDocTemplate* source = m_extensionMap.value(extension.chopped(TemplateSuffix.size()));
    CMultiDocTemplate* companion = source ? calTemplateKind(source) : nullptr;
    // The companion is accepted only if its own filter extension is exactly the one asked for; a
    // source kind whose companion serves another extension gives null.
    return companion && companion->FilterExtension() == extension ? companion : nullptr;
}

CMultiDocTemplate* CLanternDocManager::ChooseTemplate(
    const QString& path, const QString& extension, OpenRoute route, int& confidence, CDocument*& open)
{
    // Both results are reset first, so that a caller never reads values left from before when no
    // template answers.
    confidence = 0;
    open = nullptr;
    if (route != OpenRoute::WebView && !extension.isEmpty()) {
        if (CMultiDocTemplate* docTemplate = KindOfExtension(extension)) {
            // A kind found by extension is final, however low its answer: the other templates are
            // not asked. The confidence still matters to the caller, which may question the user
            // about it.
            confidence = int(docTemplate->MatchDocType(path, open));
            return docTemplate;
        }
    }
    CMultiDocTemplate* best = nullptr;
    for (const auto& docTemplate : m_templates) {
        // In this loop the web view route sees only the web templates and the other routes see
        // only the rest. A page-edited kind is therefore reached from an ordinary open through the
        // extension map alone.
        if ((route == OpenRoute::WebView) != IsWebTemplate(docTemplate.get()))
            continue;
        CDocument* found = nullptr;
        const int answer = int(docTemplate->MatchDocType(path, found));
        // Strictly greater, so among equal answers the template added first wins, and one that
        // answers 0 is never chosen. The document found is taken along with its template, so that
        // the two always belong together.
        if (answer > confidence) {
            confidence = answer;
            best = docTemplate.get();
            open = found;
        }
        // A template that already has the file open settles the matter; asking further could not
        // find a better place for it.
        if (answer == int(Confidence::YesAlreadyOpen))
            break;
    }
    return best;
}

void CLanternDocManager::BringForward(CDocument* document, bool activate, bool always)
{
    // Without `always`, a document whose visible view is already the active one is left alone,
    // which avoids needless changes of focus. A document with no frame has nothing to bring
    // forward.
    if (!always) {
        CDocumentView* active = ActiveDocumentView();
        if (active && active->GetDocument() == document && active->IsViewVisible())
            return;
    }
    if (CDocumentFrame* frame = document->FirstFrame())
        frame->BringForward(activate);
}

CDocument* CLanternDocManager::OpenDocumentFileEx(const QString& path, CShowOptions show, OpenRoute route)
{
    // A web address must skip NormalizePath, which would turn it into an absolute file path below
    // the current folder.
    const QString normal = route == OpenRoute::WebView && path.startsWith(u"http://"_s, Qt::CaseInsensitive)
        ? path
        : NormalizePath(path);
    if (!normal.isEmpty() && ::IsExistingFolder(normal)) {
        platform::DoMessageBox(doctext::IsAFolder.toString().arg(normal));
        return nullptr;
    }
    // The extension keeps its dot, as the map's keys and the comparisons below expect: a dot at
    // index 4 of /d/a.txt gives ".txt".
    const qsizetype dot = FindFileExtension(normal);
    const QString extension = dot >= 0 ? normal.mid(dot) : QString();
    int confidence = 0;
    // The search over all editor kinds comes first, because the template chosen by extension would
    // look only at its own documents. ChooseTemplate can still fill in `open` itself when its
    // template reports the file as open.
    CDocument* open = route == OpenRoute::WebView ? nullptr : FindEditorDocumentOfFile(normal);
    CMultiDocTemplate* best = open ? nullptr : ChooseTemplate(normal, extension, route, confidence, open);
    if (open) {
        // A file that is already open ends here: no question is asked, the pre-open hook does not
        // run and the last folder stays as it was. Routes other than the ordinary one bring the
        // window forward even if it is active already.
        if (show.makeVisible)
            BringForward(open, show.activate, route != OpenRoute::Ordinary);
        return open;
    }
    if (!best) {
        platform::DoMessageBox(doctext::FailedToOpenDocument.toString());
        return nullptr;
    }
    // Questions are asked only for a visible open of a file the template takes as foreign. The two
    // differ in what No means: for a switched-off kind the file still opens with the template
    // already chosen, while No to opening as text cancels the open. Yes to the first switches the
    // kind on for later opens too.
    if (show.makeVisible && confidence == int(Confidence::YesAttemptForeign)) {
        const QString kind = m_kindNames.value(extension);
        if (!kind.isEmpty() && !IsKindEnabled(kind)) {
            const QString question = doctext::KindDisabled.toString().arg(kind, ProductName.toString());
            if (platform::DoMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION)
                == platform::IDYES)
                SetKindEnabled(kind, true);
        } else if (DocumentSettings().askForeignTypes && !extension.isEmpty() && extension != u".pdoc"
            && extension != u".data" && extension != u".tlx") {
            const QString question = doctext::OpenAsText.toString().arg(normal);
            if (platform::DoMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION)
                != platform::IDYES)
                return nullptr;
        }
    }
    // The hook gets the path as the caller wrote it, less a leading quote, and not the normalized
    // one. It runs after the questions and before the folder is remembered, so an open that it
    // takes over leaves the last folder unchanged.
    if (RunPreOpenFileHook(path.startsWith(u'"') ? path.mid(1) : path))
        return nullptr;
    if (show.makeVisible && !normal.isEmpty()) {
        if (!QFileInfo(normal).fileName().contains(u".pxv"_s))
            g_lastOpenFolder = QFileInfo(normal).absolutePath();
        FireOnDefaultDirectory(normal);
    }
    // Editor templates take the full show options; other templates only take the path and a
    // visibility flag.
    if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(best))
        return editorTemplate->OpenDocumentFileEx(normal, show);
    return best->OpenDocumentFile(normal, true);
}

CDocument* CLanternDocManager::FindEditorDocumentOfFile(const QString& path) const
{
    // One file is one document, whichever kind holds it: a template only
    // looks at its own documents, and a file opened as another type, or
    // under a name of another kind (a hard link), would otherwise be opened
    // a second time, each copy saving over the other.
    if (path.isEmpty() || path.startsWith(u'.'))
        return nullptr;
    // Comparing by identity needs both the setting and a file whose identity can be read.
    // Otherwise paths are compared as text, so the caller must pass a normalized path for a match
    // to be found.
    const bool byIdentity = DocumentSettings().checkHandleInfo && platform::PathHelpers::Identity(path);
    for (const auto& docTemplate : m_templates) {
        if (IsWebTemplate(docTemplate.get()) || Is<CWorkspaceTemplate>(docTemplate.get()))
            continue;
        for (CDocument* document : docTemplate->DocumentList()) {
            // Untitled documents hold no file yet, so they can never be the one sought.
            if (!dynamic_cast<CEditorsDoc*>(document) || document->GetPathName().isEmpty())
                continue;
            if (byIdentity ? CEditorMultiDocTemplate::IsSameFile(document->GetPathName(), path)
                           : document->GetPathName() == path)
                return document;
        }
    }
    return nullptr;
}

CDocument* CLanternDocManager::OpenDocumentOfType(
    const QString& typeOrPath, CShowOptions show, OpenRoute route)
{
    // Hands the text on exactly as given, as it may be a type and not a path; none of
    // OpenDocumentFileEx's normalizing, questions or hook applies on this way.
    auto openWith = [&](CMultiDocTemplate* docTemplate) -> CDocument* {
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate))
            return editorTemplate->OpenDocumentFileEx(typeOrPath, show);
        return docTemplate->OpenDocumentFile(typeOrPath, show.makeVisible);
    };
    if (route != OpenRoute::WebView) {
        if (CMultiDocTemplate* docTemplate = m_extensionMap.value(typeOrPath)) {
            // A mapped template that opens nothing does not end the search: the loop below still
            // looks for one that claims the type as its own. There the first such template's
            // result is final, even if it is null.
            if (CDocument* document = openWith(docTemplate))
                return document;
        }
    }
    for (const auto& docTemplate : m_templates) {
        const bool web = IsWebTemplate(docTemplate.get());
        // The web view route keeps only web templates; the other routes leave out both the web
        // templates and the workspace.
        if (route == OpenRoute::WebView ? !web : (web || Is<CWorkspaceTemplate>(docTemplate.get())))
            continue;
        CDocument* open = nullptr;
        if (docTemplate->MatchDocType(typeOrPath, open) == Confidence::YesAttemptNative)
            return openWith(docTemplate.get());
    }
    return nullptr;
}

CDocument* CLanternDocManager::OpenFileAs(const QString& path, const QString& type, bool readOnly)
{
    // A file that is already open is brought forward as it stands; the type and the read-only wish
    // apply only to a document opened here.
    if (CDocument* open = FindOpenDocument(path)) {
        BringForward(open, true, true);
        return open;
    }
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(FindDocTemplate(type));
    // With no editor kind for the type, or with a web kind, the ordinary open decides by the path
    // alone.
    if (!docTemplate || IsWebTemplate(docTemplate))
        return OpenDocumentFileEx(path);
    return docTemplate->OpenTitledDocument(NormalizePath(path), {}, type, readOnly);
}

CDocument* CLanternDocManager::FindOpenDocument(const QString& path) const
{
    // Normalizes first and then asks the templates of every sort, counting only the answer that
    // the file is already open.
    const QString normal = NormalizePath(path);
    if (normal.isEmpty())
        return nullptr;
    for (const auto& docTemplate : m_templates) {
        CDocument* open = nullptr;
        if (docTemplate->MatchDocType(normal, open) == Confidence::YesAlreadyOpen)
            return open;
    }
    return nullptr;
}

CDocument* CLanternDocManager::FindDocumentForPath(const QString& path) const
{
    for (const auto& docTemplate : m_templates) {
        if (Is<CWorkspaceTemplate>(docTemplate.get()) || Is<CWebBrowserMultiDocTemplate>(docTemplate.get()))
            continue;
        // Unlike FindOpenDocument, this takes the path as given and accepts whatever document a
        // template hands back, whatever its confidence. Page-edited documents are included; those
        // of the web browser and the workspace are not.
        CDocument* open = nullptr;
        docTemplate->MatchDocType(path, open);
        if (open)
            return open;
    }
    return nullptr;
}

bool CLanternDocManager::RunPreOpenFileHook(const QString& path) const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::RunPreOpenFileHook(path);
}

// ---- File New ----

namespace {

// A New File entry names a file template by its kind, each folder on the way
// down after a "/", then " - " and the script's name: "Html/Forms - Login" is
// Templates/Forms/Login. The kind's name is taken off first, since it may
// hold a "/" or a "-" itself.
struct CFileTemplateEntry {
    QString folders; // "Forms", "Forms/Sub", or empty
    QString name; // the sub-type the create scripts get; empty for the kind alone
};

CFileTemplateEntry ParseFileTemplateEntry(const QString& entry, const QString& kindName)
{
    // With the kind "Html", the entry "Html/Forms/Sub - Login" leaves "/Forms/Sub - Login". The
    // dash pattern is found at 10, the folders become "Forms/Sub" and the name "Login". "Html -
    // Login" gives no folders, and "Html" alone gives two empty strings.
    QStringView rest(entry);
    if (!kindName.isEmpty() && rest.startsWith(kindName))
        rest = rest.sliced(kindName.size());
    // The first " - " after the kind is the divider, so a script's name may contain another one,
    // but a folder's name may not.
    const qsizetype dash = rest.indexOf(u" - ");
    if (dash < 0)
        return {};
    QStringView folders = rest.first(dash);
    if (const qsizetype slash = folders.indexOf(u'/'); slash >= 0)
        folders = folders.sliced(slash + 1);
    else
        folders = {};
    return { folders.toString(), rest.sliced(dash + 3).toString() };
}

} // namespace

bool CLanternDocManager::RunCreateScripts(CEditorMultiDocTemplate* docTemplate, const QString& entry)
{
    // Tries the scripts from the most general to the most particular and stops at the first that
    // made the document: the kind's own create script, then the file template in the data folder,
    // then the one in the event folder. False tells OnFileNew to open an empty document itself.
    const CFileTemplateEntry fileTemplate = ParseFileTemplateEntry(entry, docTemplate->KindName());
    const QString& subType = fileTemplate.name;
    const platform::Variant extension(docTemplate->FilterExtension());
    const platform::Variant subTypeArgument(subType);
    // A script that ran and did not answer false made the document itself.
    auto runs = [&](const QString& script) {
        platform::Variant result;
        // A script that could not be run counts as not having made anything, because the && then
        // never looks at the result.
        return RunScriptOnEventArgs(script, &result, &extension, &subTypeArgument)
            && VariantToBool(result, true);
    };
    if (!docTemplate->CreateScript().isEmpty() && runs(docTemplate->CreateScript()))
        return true;
    // Answers true even though no script made a document, which keeps the caller from opening an
    // empty one for a kind that only scripts may create.
    if (docTemplate->scriptOnlyCreation)
        return true;
    if (!subType.isEmpty()) {
        // Folders "Forms" and name "Login" give Templates/Forms/Login, to which ".script" is added
        // below; without folders it is Templates/Login.
        const QString below = u"Templates/"_s
            + (fileTemplate.folders.isEmpty() ? subType : fileTemplate.folders + u'/' + subType);
        const QString fromData = platform::PathHelpers::Join(docTemplate->GetFileTemplatesFolder(), below);
        const QString fromTools = platform::PathHelpers::Join(docTemplate->EventFolder(), below);
        // The data folder comes first, so a script there takes precedence over one of the same
        // name in the event folder. If the first answers false, the second still gets its turn.
        for (const QString& base : { fromData, fromTools }) {
            if (QFileInfo(base + u".script"_s).isFile() && runs(base + u".script"_s))
                return true;
        }
    }
    return false;
}

void CLanternDocManager::OnFileNew()
{
    if (m_templates.empty()) {
        platform::DoMessageBox(doctext::FailedToCreateDocument.toString());
        return;
    }
    std::vector<CMultiDocTemplate*> kinds;
    for (const auto& docTemplate : m_templates) {
        if (!docTemplate->KindName().isEmpty() && IsKindEnabled(docTemplate->KindName()))
            kinds.push_back(docTemplate.get());
    }
    for (const auto& kind : m_customKinds) {
        if (!kind->KindName().isEmpty() && IsKindEnabled(kind->KindName()))
            kinds.push_back(kind.get());
    }
    // A single enabled kind is taken without asking. With none, the choice stays empty and leads
    // to the message below.
    CNewFileChoice choice;
    if (kinds.size() == 1) {
        choice = { kinds.front(), kinds.front()->KindName() };
    } else if (kinds.size() > 1) {
        const std::optional<CNewFileChoice> chosen
            = m_newFileChooser ? m_newFileChooser(kinds) : std::nullopt;
        // Cancelling the chooser ends quietly, and so does a missing chooser.
        if (!chosen)
            return;
        choice = *chosen;
    }
    if (!choice.docTemplate) {
        platform::DoMessageBox(doctext::NoTemplatesActive.toString());
        return;
    }
    // A project is not made by its template here: the registered command does it, and without one
    // nothing happens.
    if (Is<CWorkspaceTemplate>(choice.docTemplate)) {
        if (m_newProjectCommand)
            m_newProjectCommand();
        return;
    }
    auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(choice.docTemplate);
    if (editorTemplate && !Is<CWebBrowserMultiDocTemplate>(editorTemplate)) {
        // Create scripts go first, and an empty document is opened only if none of them took the
        // job. The empty path asks the template for a new document.
        if (RunCreateScripts(editorTemplate, choice.entry))
            return;
        editorTemplate->OpenDocumentFileEx(QString(), {});
        return;
    }
    choice.docTemplate->OpenDocumentFile(QString(), true);
}

// ---- the loops over all documents ----

namespace {

// The documents web pages edit hold the user's work as the editors'
// documents do: the program-wide loops visit them too, after the editors'
// (saving through CSaveLoopClient, so that automatic saves reach them).
std::vector<CDocument*> WebEditDocuments(const std::vector<CEditorMultiDocTemplate*>& templates)
{
    std::vector<CDocument*> documents;
    for (const CEditorMultiDocTemplate* docTemplate : templates) {
        const std::vector<CDocument*> list = docTemplate->DocumentList();
        documents.insert(documents.end(), list.begin(), list.end());
    }
    return documents;
}

// Still held by one of the templates: compares pointers only, so a document
// that a script closed meanwhile is never touched.
bool IsStillOpen(const std::vector<CEditorMultiDocTemplate*>& templates, const CDocument* document)
{
    // The list is gathered anew on each call, since a list taken before the loop would still
    // contain documents closed during it.
    const std::vector<CDocument*> open = WebEditDocuments(templates);
    return std::find(open.begin(), open.end(), document) != open.end();
}

} // namespace

std::vector<CEditorsDoc*> CLanternDocManager::LoopDocuments() const
{
    // The output panel's texts belong to its tabs and stay out of the live
    // documents; an output file the user opened is the user's like any other,
    // so its changes are saved or asked about, never dropped.
    std::vector<CEditorsDoc*> documents;
    for (const auto& docTemplate : m_templates) {
        // The live list tells the two sorts of output document apart: the panel's own texts are
        // not in it, an output file the user opened is. Documents of the other kinds are taken
        // without this test.
        const bool outputKind = Is<COutputMultiDocTemplate>(docTemplate.get());
        for (CDocument* document : docTemplate->DocumentList()) {
            auto* editorDocument = dynamic_cast<CEditorsDoc*>(document);
            if (editorDocument && (!outputKind || CEditorsDoc::IsLive(editorDocument)))
                documents.push_back(editorDocument);
        }
    }
    return documents;
}

void CLanternDocManager::SaveAllDocuments(bool autoSave, bool all)
{
    // Only automatic saves stop at shutdown; a save the user asked for still runs. Without `all`,
    // documents that have no path yet are skipped.
    if (autoSave && IsMainFrameShuttingDown())
        return;
    // A script run by a save can ask for another save of everything; that nested call returns at
    // once and leaves the work to the outer loop.
    CReentryGuard guard(m_savingAll);
    if (!guard.Entered())
        return;
    // A save may close or open documents through scripts: each is checked for life first.
    for (CEditorsDoc* document : LoopDocuments()) {
        if (CEditorsDoc::IsLive(document) && (all || !document->GetPathName().isEmpty()))
            document->Save(autoSave ? SaveKind::Automatic : SaveKind::User);
    }
    const auto& webEdit = WebEditTemplates();
    for (CDocument* document : WebEditDocuments(webEdit)) {
        auto* client = dynamic_cast<CSaveLoopClient*>(document);
        if (client && IsStillOpen(webEdit, document) && (all || !document->GetPathName().isEmpty())
            && document->IsModified())
            client->SaveFromLoop(autoSave);
    }
}

bool CLanternDocManager::SaveModifiedDocuments(bool all)
{
    CReentryGuard guard(m_savingModified);
    // A nested call answers false, meaning not everything is settled, so that a close waiting on
    // the answer does not go ahead while the outer loop is still asking.
    if (!guard.Entered())
        return false;
    // The first document that refuses ends the loop with false. Documents already saved by then
    // stay saved, and the later ones are not asked.
    for (CEditorsDoc* document : LoopDocuments()) {
        if (CEditorsDoc::IsLive(document) && (all || !document->GetPathName().isEmpty())
            && !document->SaveModified())
            return false;
    }
    const auto& webEdit = WebEditTemplates();
    for (CDocument* document : WebEditDocuments(webEdit)) {
        if (IsStillOpen(webEdit, document) && (all || !document->GetPathName().isEmpty())
            && !document->SaveModified())
            return false;
    }
    return true;
}

void CLanternDocManager::CloseDocuments(bool all)
{
    for (CEditorsDoc* document : LoopDocuments()) {
        // Closing one document may close others, so life is tested before the document is asked
        // anything. This method asks the user nothing: with `all` set, changed documents are
        // closed too, so the caller must have settled that beforehand, as OnCloseAll does.
        if (CEditorsDoc::IsLive(document) && (all || !document->IsModified()))
            document->OnCloseDocument();
    }
    const auto& webEdit = WebEditTemplates();
    for (CDocument* document : WebEditDocuments(webEdit)) {
        if (IsStillOpen(webEdit, document) && (all || !document->IsModified()))
            document->OnCloseDocument();
    }
}

bool CLanternDocManager::HasNoModifiedDocuments() const
{
    // Looks at the same two groups of documents as the save and close loops, so that a true here
    // means those loops would find no changes.
    const auto modified = [](const CDocument* document) { return document->IsModified(); };
    const std::vector<CEditorsDoc*> documents = LoopDocuments();
    const std::vector<CDocument*> pages = WebEditDocuments(WebEditTemplates());
    return std::none_of(documents.begin(), documents.end(), modified)
        && std::none_of(pages.begin(), pages.end(), modified);
}

bool CLanternDocManager::QueryCloseAllTemplates()
{
    // Stops at the first template that refuses, so the later ones are not asked.
    for (const auto& docTemplate : m_templates) {
        if (!docTemplate->CanCloseAllDocuments())
            return false;
    }
    return true;
}

void CLanternDocManager::BackupAllSourceDocuments(const QString& folder)
{
    // Also once shutdown has begun: a session that ends with unsaved changes
    // is when a backup matters most. Every document is checked for life.
    CReentryGuard guard(m_backingUp);
    if (!guard.Entered())
        return;
    // Taken from the live list and not from LoopDocuments; of these only source documents are
    // backed up. The list is a copy, as a backup may change the live one.
    const std::vector<CEditorsDoc*> documents = CEditorsDoc::LiveDocuments();
    for (CEditorsDoc* document : documents) {
        if (CEditorsDoc::IsLive(document) && dynamic_cast<CSourceDoc*>(document))
            document->BackupTo(folder);
    }
}

void CLanternDocManager::OnIdle()
{
    // Templates() returns a copy, so a kind added during idle work does not invalidate this loop,
    // as it could if it ran over m_templates directly.
    for (CMultiDocTemplate* docTemplate : Templates())
        docTemplate->OnIdle();
}

void CLanternDocManager::CheckOutsideChanges()
{
    if (!DocumentSettings().checkOnActivate)
        return;
    const std::vector<CEditorsDoc*> documents = CEditorsDoc::LiveDocuments();
    for (CEditorsDoc* document : documents) {
        // A document without a frame is not shown in any window and is left out. Life is tested
        // each time, as an earlier document's check may have closed this one.
        if (CEditorsDoc::IsLive(document) && document->FirstFrame())
            document->CheckOutsideChange(false);
    }
}

CDocument* CLanternDocManager::ActiveDocument()
{
    CDocumentFrame* frame = ActiveDocumentFrame();
    return frame ? frame->FrameDocument() : nullptr;
}

// ---- the File commands of the application ----

void CLanternDocManager::OnFileOpen()
{
    QString name;
    DoPromptFileNameEx(name, PromptTitle::Open, true, true, nullptr, QString(), QString());
}

void CLanternDocManager::OnCloseAll()
{
    // With no changes, everything is closed without a question. After Yes, only documents that are
    // unchanged once the save is over are closed; after No and a confirmed warning, all are.
    bool closeModified = true;
    if (!HasNoModifiedDocuments()) {
        // Only a press of No leads on to losing the changes, and only a
        // press of Yes in the warning loses them: Escape, the close button
        // and a reflexive Enter in the warning close nothing.
        const int answer = platform::DoMessageBox(
            doctext::SaveAllFiles.toString(), platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer == platform::IDYES) {
            SaveAllDocuments(false, true);
            // A save that failed or was cancelled keeps its document open.
            closeModified = false;
        } else if (answer != platform::IDNO
            || platform::DoMessageBox(
                   doctext::LoseChanges.toString(), platform::MB_YESNO | platform::MB_DEFBUTTON2)
                != platform::IDYES) {
            return;
        }
    }
    CloseDocuments(closeModified);
}

void CLanternDocManager::OnSaveAll()
{
    // Neither automatic nor limited to named files, so untitled documents are saved as well.
    SaveAllDocuments(false, true);
}

// ---- start-up and shut-down ----

void CLanternDocManager::LoadAllTabInfo(const platform::Profile& profile)
{
    for (const auto& docTemplate : m_templates) {
        // Output templates are left out of the loading, although they are editor templates too.
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate.get());
            editorTemplate && !Is<COutputMultiDocTemplate>(editorTemplate))
            editorTemplate->LoadTabInfo(profile);
    }
}

void CLanternDocManager::SaveDocTemplateSettings(platform::Profile& profile)
{
    // Belongs to shutdown only: once the map is empty, TemplateForExtension finds nothing and
    // opening by extension no longer works. The templates themselves stay, as the loop below still
    // needs them.
    m_extensionMap.clear();
    for (const auto& docTemplate : m_templates) {
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate.get()))
            editorTemplate->SaveTabInfo(profile);
    }
    m_kindNames.clear();
}

void CLanternDocManager::LoadLastFilterExtension(const platform::Profile& profile)
{
    // Only a value that starts with a dot is taken as an extension. A missing entry, or one such
    // as "3", gives ".*".
    const QString value = profile.GetString(u"DefaultTemplate", u"Count", u".*"_s);
    m_lastFilterExtension = value.startsWith(u'.') ? value : u".*"_s;
}

void CLanternDocManager::SaveLastFilterExtension(platform::Profile& profile) const
{
    // Uses the same section and key as LoadLastFilterExtension; the two must be changed together,
    // or the choice is lost between runs.
    profile.WriteString(u"DefaultTemplate", u"Count", m_lastFilterExtension);
}
