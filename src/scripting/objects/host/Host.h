#pragma once

#include "base/PromptRequest.h"
#include "platform/automation/AutomationObject.h"
#include "scripthost/ScriptSite.h"

#include <QString>
#include <mutex>
#include <vector>

// The object every running script sees as `Host`; the site adds it as a
// named item whose members are global, so a script may call alert or
// Host.alert alike. It gives a script its own parameters and data blocks,
// message boxes and prompts, the program-wide globals, factories of the value
// objects, file and folder choosers, map files and system services. The
// members of the script-built user interface are carried out by that module
// (ScriptUiLink.h).
//
// One Host per script site; the site tells it when it goes, after which the
// Host acts as one made outside a site. Members run on the thread of the
// calling script; those that show a window send the request to the main
// window and wait, or run a modal dialog on the user-interface thread. While
// the site's script is being stopped, members that would show a window or
// change program state return at once with an empty result.
class CXHost final : public platform::AutomationObject, public IScriptSiteHost {
public:
    static const platform::RuntimeClass classCXHost;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHost; }
    const platform::MemberTable& DispatchMembers() const override;

    CXHost() = default;
    explicit CXHost(CScriptSite* site)
        : m_site(site)
    {
    }

    // IScriptSiteHost
    void SiteClosing() noexcept override;

    // 1-3, system description.
    QString GetAppName() const;
    QString GetAppVersion() const;

    // Alerts, prompts and waiting.
    void Alert(QString text);
    bool Confirm(QString text);
    platform::Variant Prompt(QString label, platform::Variant defaultText);
    void Beep();
    void PlaySound(platform::Variant sound, platform::Variant wait, platform::Variant loop);
    void Exit(platform::Variant message);
    bool IsKeyDown(QString keyName);
    void ShowWaitCursor();
    void HideWaitCursor();
    void Wait(std::int32_t milliseconds, platform::Variant flag);
    std::int32_t GetTickCount();

    // Editors.
    platform::Variant GetActiveEditor();
    platform::Variant GetActiveWindow(platform::Variant type);
    platform::Variant GetActiveDHTMLEditor();
    platform::Variant GetEditor(platform::Variant index, platform::Variant windowOrder);
    platform::Variant OpenEditor(platform::Variant path, platform::Variant flag, platform::Variant askOption);
    platform::Variant NewEditor(platform::Variant what, platform::Variant flag);
    platform::Variant GetData(QString name);

    // Documents, breakpoints and other scripts (HostScripts.cpp).
    platform::Variant GetDocument(platform::Variant index);
    bool OpenFileIn(QString path);
    bool SaveAll(platform::Variant flag);
    platform::Variant GetCurrentProject();
    platform::Variant OpenProject(QString path);
    platform::Variant NewProject(QString path);
    bool SaveProject();
    platform::Variant ChooseNewPackage(
        platform::Variant title, platform::Variant folder, platform::Variant name);
    bool EditPackage(platform::Variant package);
    platform::Variant NewPackage(platform::Variant type, platform::Variant source,
        platform::Variant destination, platform::Variant name, platform::Variant packageText,
        platform::Variant fileTypes);
    platform::Variant GetBreakpointList();
    platform::Variant NewLayoutRect();
    platform::Variant NewProgramCounter();
    platform::Variant GetScriptObject(QString path, platform::Variant reportErrors);
    bool Run(platform::Variant path, platform::Variant asynchronous);

    // Globals.
    bool SetGlobal(platform::Variant name, platform::Variant value);
    bool RemoveGlobal(QString name);
    platform::Variant GetGlobal(QString name, platform::Variant defaultValue);
    platform::Variant GetGlobalMap();

    // Factories.
    platform::Variant NewMap();
    platform::Variant NewList();
    platform::Variant NewArray(platform::Variant size);
    platform::Variant NewAssociation(platform::Variant key, platform::Variant value);
    platform::Variant NewToken(QString text, std::int32_t line, std::int32_t character);
    platform::Variant NewRange(platform::Variant startLine, platform::Variant startChar,
        platform::Variant endLine, platform::Variant endChar);
    platform::Variant NewPoint(platform::Variant x, platform::Variant y);
    platform::Variant NewRect(
        platform::Variant left, platform::Variant top, platform::Variant right, platform::Variant bottom);
    platform::Variant NewFile(platform::Variant pathOrFile);
    platform::Variant NewInternetConnection(QString kind, QString handlerScript);
    QString HttpPost(QString headers, QString url, QString data);
    platform::Variant CreateObject(QString className);
    platform::Variant GetReport(platform::Variant);

    // Map files and index files.
    platform::Variant GetMapFile(QString name, platform::Variant createIfMissing, platform::Variant create);
    platform::Variant GetMapFileValue(QString mapName, QString key, platform::Variant defaultValue);
    bool DeleteMapFile(QString name);
    platform::Variant GetIndexFile(QString name, platform::Variant create);

    // File and folder choosers.
    platform::Variant ChooseNewFileName(
        QString title, platform::Variant filterName, platform::Variant pattern);
    platform::Variant ChooseFile(QString title, QString filterName, QString pattern,
        platform::Variant initial, platform::Variant key, platform::Variant open);
    platform::Variant ChooseFiles(
        QString title, QString filterName, QString pattern, platform::Variant initial, platform::Variant key);
    platform::Variant ChooseDirectory(QString title, platform::Variant initial, platform::Variant key);
    platform::Variant ConfirmFile(QString prompt, QString browseTitle, platform::Variant file,
        platform::Variant pattern, platform::Variant caption);
    platform::Variant EditDirectoryPath(QString caption, QString secondCaption, QString text);
    platform::Variant EditDirectoryFilePath(QString caption, QString ignored, QString text,
        platform::Variant filterName, platform::Variant pattern);
    platform::Variant ChooseNewSubpackage();

    // Files, strings and system services.
    platform::Variant GetRelativePath(QString path, QString base);
    bool PathExists(QString path);
    platform::Variant FindFirstFile(QString folder, QString pattern, platform::Variant includeFolders);
    platform::Variant FindNextFile(platform::Variant findObject);
    platform::Variant GetDirectories(QString folder, platform::Variant includeHidden);
    platform::Variant GetDirectoryFiles(
        QString folder, QString patterns, bool recurse, platform::Variant sort);
    bool Execute(QString application, QString commandLine);
    bool ShellExecute(QString operation, QString first, platform::Variant second);
    bool SendDDEMessage(QString service, QString topic, QString command);
    bool WinHelp(QString command, QString helpFile, platform::Variant keyword);
    platform::Variant ReplaceInString(
        QString text, std::int32_t start, std::int32_t count, QString replacement);
    platform::Variant SearchInString(
        QString text, QString pattern, platform::Variant start, platform::Variant caseSensitive);
    platform::Variant EncodeHex(std::int32_t value, std::int32_t size);
    QString GetVariableType(platform::Variant);
    QString GetOSVersion();

    // Reads the named preferences again and applies them.
    void UpdatePreferences();

    // The script's own file.
    platform::Variant GetParameter(QString name);
    QString GetScriptPath();
    void RepeatCommand(platform::Variant, platform::Variant, platform::Variant, platform::Variant,
        platform::Variant, platform::Variant);

    // The script-built user interface (forwarded through ScriptUiLink.h).
    platform::Variant NewProgressBar(QString title, platform::Variant message, platform::Variant low,
        platform::Variant high, platform::Variant step);
    platform::Variant GetMenu(QString name, QString fileType);
    platform::Variant NewMenu(QString name, QString fileType, QString after, platform::Variant parent);
    platform::Variant NewDynamicMenu(QString name, QString after, platform::Variant parent,
        platform::Variant scriptPath, platform::Variant clearFirst, platform::Variant updateOnce);
    platform::Variant GetToolBar(QString name);
    platform::Variant NewToolBar(QString name, platform::Variant kind, platform::Variant editor);
    platform::Variant NewToolBarButton(QString kind);
    platform::Variant NewCommand(
        QString scriptPath, QString description, platform::Variant toolTip, platform::Variant runAsync);
    platform::Variant GetOutput(platform::Variant name, platform::Variant activate);
    platform::Variant NewTool(platform::Variant output);
    platform::Variant NewProcess();
    platform::Variant ChooseFindParameters(QString title, platform::Variant findText,
        platform::Variant matchCase, platform::Variant wholeWord, platform::Variant regularExpression,
        platform::Variant direction);
    platform::Variant ChooseReplaceParameters(QString title, platform::Variant findText,
        platform::Variant replaceText, platform::Variant matchCase, platform::Variant wholeWord,
        platform::Variant regularExpression);
    platform::Variant ChooseReplaceInFilesParameters(QString title);
    platform::Variant ChooseApplication(QString label, QString chooserTitle, platform::Variant application,
        platform::Variant filter, platform::Variant parametersLabel, platform::Variant parameters,
        platform::Variant caption, platform::Variant helpText, platform::Variant helpObject,
        platform::Variant initialPath, platform::Variant applications, platform::Variant directoryText,
        platform::Variant directoryObject);
    platform::Variant ChooseFromList(QString label, platform::Variant list, platform::Variant displayFunction,
        platform::Variant multiple, platform::Variant sorted);
    platform::Variant ChooseItem(QString caption, QString label, platform::Variant list,
        platform::Variant initialIndex, platform::Variant displayFunction, platform::Variant sorted);
    platform::Variant ChooseOptions(QString caption, QString label, platform::Variant items,
        platform::Variant checks, platform::Variant handlers, platform::Variant multiple,
        platform::Variant auxLabel, platform::Variant auxHandler);
    platform::Variant EditList(QString caption, QString label, platform::Variant list,
        platform::Variant displayFunction, platform::Variant addHandler, platform::Variant helpHandler,
        platform::Variant sorted, platform::Variant special1Handler, platform::Variant special1Label,
        platform::Variant special2Handler, platform::Variant special2Label);
    platform::Variant ReorderList(
        QString caption, QString label, platform::Variant list, platform::Variant displayFunction);
    bool EditProperties(QString caption, QString label, QString nameTitle, QString valueTitle,
        platform::Variant names, platform::Variant values, platform::Variant actions);
    platform::Variant ModifyMenus(platform::Variant menus, platform::Variant title);
    void ShowPopupList(platform::Variant editor, platform::Variant position, platform::Variant size,
        platform::Variant list, platform::Variant scriptPath, platform::Variant name,
        platform::Variant images);

    // ---- pages in windows of their own (HostHtmlWindows.cpp) ----
    platform::Variant ShowHtmlPopup(
        QString url, QString caption, platform::Variant rectangle, platform::Variant scriptPath);
    platform::Variant ShowHtmlWindow(QString url, QString caption, platform::Variant rectangle);
    void ShowHtmlToolWindow(
        QString url, QString caption, platform::Variant rectangle, platform::Variant closeScript);
    void RunDialogScript(QString path);
    // The page in a viewer of the program's; a browser wrapper over it, or empty.
    platform::Variant OpenBrowser(QString url, platform::Variant show);
    // The page document of the active visual HTML editor, or empty.
    platform::Variant GetActiveDOM();
    platform::Variant ShowHTMLDialog(
        platform::Variant url, platform::Variant argument, platform::Variant options);

    // The site's stop flag (convention of every window member).
    bool IsInterrupted() const;

private:
    QString SiteFilePath() const;
    CScriptFileValues SiteValues() const;

    mutable std::mutex m_siteMutex;
    CScriptSite* m_site = nullptr; // guarded by m_siteMutex; not owned: the site owns this Host
    // Sites made for this Host's thread by getScriptObject, kept as long as the Host.
    std::vector<platform::DispatchRef<CScriptSite>> m_heldSites; // guarded by m_siteMutex
};

// Lets go of the editor objects that getActiveEditor and getActiveWindow
// kept (scripting's clean-up).
void FreeScriptEditorCache();
