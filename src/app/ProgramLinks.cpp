/*
 * Connects the lower layers of the program to the functions they call through tables of links, so
 * that those layers need not include the code behind them. WireProgramLinks fills the tables that
 * need no window, WireMainFrameLinks adds those served by the main window, and the last two
 * functions connect the settings and the idle work. Tables filled in several steps are copied,
 * changed and set again, which keeps the entries made before; the script host, language and object
 * tables are built new and replace what was there.
 */
#include "app/ProgramLinks.h"

#include "app/IdeSettings.h"
#include "app/WebPanelTab.h"
#include "base/BaseLinks.h"
#include "base/BrowserModule.h"
#include "base/FileChoosers.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "checker/HtmlDocSettings.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/HeldKeys.h"
#include "editor/EditorLinks.h"
#include "help/HelpIndexLoader.h"
#include "languages/CalCompanionKinds.h"
#include "languages/ColorClassPalette.h"
#include "languages/ColorClassTable.h"
#include "languages/EditorColoring.h"
#include "languages/KeywordFiles.h"
#include "languages/LanguageLinks.h"
#include "languages/TemplateLanguage.h"
#include "languages/html/HtmlPageTag.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameProtocol.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/documents/Document.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/SyntaxColorScript.h"
#include "scripting/objects/editor/Tag.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/ObjectLinks.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ScriptUi.h"
#include "settings/AlertDialog.h"
#include "spelling/SpellingCommand.h"
#include "tools/MacroRecorder.h"
#include "workspace/ftp/FtpRemoteCopies.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Asks for a missing named folder in the main window, from whichever thread
// expands the name; nothing when there is no main window to ask.
std::optional<QString> ChooseAliasFolder(const QString& message)
{
    if (!HasMainFrame())
        return std::nullopt;
    // The request lives on this stack and its address travels in the message, so the send has to
    // be finished before the function returns. The chosen folder comes back in its result field.
    CChooseDirectoryRequest request;
    request.title = message;
    const auto answer
        = SendMainFrameMessage(WM_IDE_CHOOSE_DIRECTORY, 0, reinterpret_cast<platform::LParam>(&request));
    // An answer of 0 gives an empty text, which differs from the nullopt above: somebody was
    // asked, but no folder was chosen.
    return answer != 0 ? request.result : QString();
}

QString ActiveDocumentPath()
{
    const CDocument* document = CLanternDocManager::ActiveDocument();
    return document ? document->GetPathName() : QString();
}

// The tab size of the kind that holds files of the extension. The kinds live
// on the user-interface thread; a script's error or a check on another
// thread asks there.
std::optional<int> KindTabSize(const QString& extension)
{
    std::optional<int> tabSize;
    // The lambda writes to a local by reference, so this relies on the call returning only after
    // the lambda has run.
    platform::MessageHub::Instance().RunOnUiThread([&] {
        const CLanternDocManager* manager = CLanternDocManager::Instance();
        // The value stays unset when there is no manager, no kind for the extension, or a kind
        // that is not an editor kind.
        if (const auto* kind = manager
                ? dynamic_cast<const CEditorMultiDocTemplate*>(manager->FindDocTemplate(extension))
                : nullptr)
            tabSize = kind->TabSettings().tabWidth;
    });
    return tabSize;
}

// onEvent(key, path) of the default-directory script: the text it answered,
// nothing when the call did not run.
std::optional<QString> AskDefaultFolderScript(const QString& script, const QString& key, const QString& path)
{
    // Checked first so that a stopped script engine neither loads nor runs the script.
    if (IsScriptingStopped())
        return std::nullopt;
    const platform::Variant keyArgument(key);
    const platform::Variant pathArgument(path);
    platform::Variant answer;
    // The shared pointer keeps the cache entry alive during the call, even if the cache drops it
    // meanwhile.
    const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(script);
    if (!entry || !InvokeOnEventArgsFor(entry.get(), &answer, &keyArgument, &pathArgument))
        return std::nullopt;
    // A script that ran but answered nothing useful still gives a text here; nullopt is kept for a
    // call that did not run.
    return VariantToString(answer);
}

void TellDefaultFolderScript(const QString& script, const QString& path)
{
    if (IsScriptingStopped())
        return;
    const platform::Variant argument(path);
    InvokeOnNotify(script, &argument);
}

bool RunColorClassKeywordContext(QStringView word, int colorClass)
{
    // A number that matches no color class answers false and runs no script.
    const CColorClass* found = ColorClassTable().ById(ColorClassId(colorClass));
    return found && RunKeywordContextScript(word, *found);
}

} // namespace

void WireProgramLinks()
{
    // Works on a copy of the current table, because SetBaseLinks replaces the table as a whole;
    // starting from an empty one would lose entries such as the idle work if they were set
    // earlier.
    CBaseLinks base = BaseLinks();
    base.chooseAliasFolder = &ChooseAliasFolder;
    base.activeDocumentPath = &ActiveDocumentPath;
    base.fileSaved = &UploadSavedFtpCopy;
    base.templateTabSize = &KindTabSize;
    base.defaultFolderEvent = &AskDefaultFolderScript;
    base.defaultFolderNotify = &TellDefaultFolderScript;
    SetBaseLinks(std::move(base));

    // Built from nothing, so entries not named here keep their default values.
    CScriptHostLinks scriptHost;
    // Each script site gets a host object of its own.
    scriptHost.makeHost = [](CScriptSite& site) { return platform::DispatchPtr(new CXHost(&site)); };
    scriptHost.freeScriptTables = [] {
        FreeScriptUiTables();
        FreeScriptObjectTables();
    };
    scriptHost.scriptChanged = [](const QString& path) {
        // The manager is looked up at each call, since a script can change while there is none.
        if (CLanternDocManager* manager = CLanternDocManager::Instance())
            manager->ScriptChanged(path);
    };
    scriptHost.activeRecorder = []() -> IDoCommandRecorder* { return CMacroRecorder::Active(); };
    SetScriptHostLinks(std::move(scriptHost));

    CDocumentLinks documents = DocumentLinks();
    documents.makeEditorObject = &MakeEditorObject;
    documents.openScriptDialog = [](const QString& path) { BrowserModule().OpenScriptDialog(path); };
    documents.calTemplateKind = &CalCompanionTemplate;
    // Without an open project no file belongs to one, so the answer is false.
    documents.projectHoldsFile
        = [](const QString& path) { return g_currentProject && g_currentProject->HoldsFile(path); };
    documents.makeFileObject = [](const QString& path) {
        // The reference is held from the start, so the object survives the call on it and is then
        // handed over as a plain dispatch pointer.
        platform::DispatchRef<CXDocument> file(new CXDocument);
        file->SetPathAndWindowState(path);
        return platform::DispatchPtr(file);
    };
    // Made without a kind and without a cookie: the view's own command.
    documents.makeCommandStateObject = [](platform::CmdUI& ui) {
        const platform::DispatchRef<CXCmdUI> wrapper(new CXCmdUI(&ui, u".main"_s, nullptr));
        // The wrapper points to a CmdUI that belongs to the caller, while a script may keep the
        // wrapper for longer. The second member lets the caller cut that tie when the update is
        // over; its lambda holds a reference, so the wrapper still exists at that time.
        return CCommandStateObject { platform::DispatchPtr(wrapper), [wrapper] { wrapper->Detach(); } };
    };
    SetDocumentLinks(std::move(documents));

    CEditorLinks editor = EditorLinks();
    editor.makeRootTag = &MakeDocumentRootTag;
    editor.buildGenericScanner = [](CGenericEdit& view) { BuildGenericScanner(view, view.Rules()); };
    editor.bindKeyword = &BindGenericKeyword;
    editor.colorClassName = &ColorClassNameById;
    editor.isKeywordClass = &IsKeywordFileClass;
    // One palette object, shared by whoever copies the editor links.
    editor.palette = std::make_shared<CColorClassPalette>();
    editor.scriptGlobal = &GetGlobalDispatch;
    editor.makeMenuObject = &MakeMenuObject;
    editor.makeRangeObject
        = [](CTextPos start, CTextPos end) { return platform::DispatchPtr(new CXRange(start, end)); };
    editor.makeTagObject = [](CSyntaxTag* tag) { return platform::DispatchPtr(new CXTag(tag)); };
    editor.runKeywordContext = &RunColorClassKeywordContext;
    // Asked anew at each call, so it follows the recorder that is active at that moment. The
    // return type is spelled out to convert the recorder to the interface the editor knows.
    editor.macroRecorder = []() -> CMacroRecorderSink* { return CMacroRecorder::Active(); };
    editor.showAlert = &CAlert::Show;
    editor.spellCheck = &RunSpellCheck;
    SetEditorLinks(std::move(editor));

    CLanguageLinks languages;
    languages.makeSyntaxColorHook = &MakeScriptSyntaxColorHook;
    languages.makeServerBlock = &MakeScriptServerBlock;
    SetLanguageLinks(std::move(languages));

    RegisterWebPanelTabs();
}

// Adds the entries that need the main window. The document and editor tables are copied first, so
// the entries of WireProgramLinks stay in place.
void WireMainFrameLinks(CMainFrame& frame)
{
    // The links can outlive the window. The QPointer turns null when the window is destroyed, and
    // each lambda tests it and then does nothing or gives a neutral answer.
    const QPointer<CMainFrame> window(&frame);

    CDocumentLinks documents = DocumentLinks();
    documents.documentArea = [window]() -> QMdiArea* { return window ? window->DocumentArea() : nullptr; };
    // -1 stands for no tab when the window is gone.
    documents.currentTab = [window] { return window ? window->CommandTabIndex() : -1; };
    documents.moveTab = [window](int from, int to) {
        if (window)
            window->MoveMDITab(from, to);
    };
    documents.sortTabs = [window] {
        if (window)
            window->TabClient().SortTabs();
    };
    SetDocumentLinks(std::move(documents));

    CEditorLinks editor = EditorLinks();
    editor.updateContextMenu = [window](QMenu* menu) {
        if (window)
            window->Router().UpdateMenu(menu);
    };
    // False tells the caller that the command was not run, which is also the answer once the
    // window is gone.
    editor.runContextMenuCommand = [window](int id) { return window && window->Router().Execute(id); };
    editor.overwriteModeChanged = [window](bool on) {
        if (window)
            window->SetStatusPaneEnabled(6, on);
    };
    SetEditorLinks(std::move(editor));

    CObjectLinks objects;
    objects.mainCommands = [window] {
        // Without a window the script sees an empty list of commands, not an error.
        return window ? window->ScriptCommands().CommandsById()
                      : std::vector<platform::DispatchRef<CXCommand>>();
    };
    objects.showInHelpIndex = ShowInHelpIndex;
    objects.helpIndexLoaded = IsHelpIndexLoaded;
    SetObjectLinks(std::move(objects));

    LinkProjectEditors(frame);

    // The main window's script hot keys take their keys for themselves: the
    // save question's key watcher goes before them, or a hot key's Ctrl
    // would count as Ctrl held alone.
    CHeldKeys::Watch();
}

// The lambdas keep a pointer to the settings, so the object must live as long as the link may be
// used. Reads and writes go straight to it, so a change made elsewhere is seen at the next read.
void WireSettingsLinks(CIdeSettings& settings)
{
    CIdeSettings* stored = &settings;
    SetHtmlDocSettingsLink({
        [stored] {
            CSyntaxCheckOptions options;
            // The settings hold numbers and the checker wants booleans: any value but 0 reads as
            // true.
            options.functionCalls = stored->checkFunctionCalls != 0;
            options.objectModel = stored->checkObjectModel != 0;
            options.explicitVariableCreation = stored->checkExplicitVariableCreation != 0;
            options.implicitVariableCreation = stored->checkImplicitVariableCreation != 0;
            options.variableRedefinition = stored->checkVariableRedefinition != 0;
            options.propertyCreation = stored->checkPropertyCreation != 0;
            return options;
        },
        [stored](const CSyntaxCheckOptions& options) {
            // Written back as exactly 1 or 0, so a stored 2 reads as true and becomes 1 after a
            // round trip.
            stored->checkFunctionCalls = options.functionCalls ? 1 : 0;
            stored->checkObjectModel = options.objectModel ? 1 : 0;
            stored->checkExplicitVariableCreation = options.explicitVariableCreation ? 1 : 0;
            stored->checkImplicitVariableCreation = options.implicitVariableCreation ? 1 : 0;
            stored->checkVariableRedefinition = options.variableRedefinition ? 1 : 0;
            stored->checkPropertyCreation = options.propertyCreation ? 1 : 0;
        },
        [stored] { return stored->htmlBrowser; },
        [stored](const QString& path) { stored->htmlBrowser = path; },
    });
}

// Sets the idle entry alone and can be called before or after WireProgramLinks, since both start
// from the current table. A second call replaces the earlier function.
void WireIdleWork(std::function<bool(int count)> idle)
{
    CBaseLinks base = BaseLinks();
    // The function is moved into the copy, and the copy into the table, so what it captured must
    // stay valid for as long as the table holds it.
    base.idle = std::move(idle);
    SetBaseLinks(std::move(base));
}
