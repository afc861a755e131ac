#pragma once

#include "documents/ShowOptions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDocument;
class CEditorFileDialog;
class CEditorsDoc;
class CEditorMultiDocTemplate;
class CMultiDocTemplate;
struct CDocTypeDefinition;
namespace platform {
class Profile;
}

// The answer of the New File chooser: the kind and the text of the chosen
// entry ("kind - sub-type" for a file template of the kind).
struct CNewFileChoice {
    CMultiDocTemplate* docTemplate = nullptr;
    QString entry;
};

// Owns every document template, decides which one opens a file, runs File
// New with the enabled kinds, their create scripts and file templates, keeps
// the switches of the enabled kinds, answers which template handles an
// extension, and runs the program-wide loops over all documents (save all,
// save modified, close, back up, may-close). The open and save dialogs are in
// DocManagerDialogs.cpp. One instance, made by the application before the
// templates; UI thread only.
class CLanternDocManager {
public:
    enum class PromptTitle { Open, SaveAs, SaveCopy };
    // The three open routes: the application's, WM_IDE_OPEN_DOCUMENT's and the web views'.
    enum class OpenRoute { Ordinary, OpenDocumentMessage, WebView };

    CLanternDocManager();
    ~CLanternDocManager();
    CLanternDocManager(const CLanternDocManager&) = delete;
    CLanternDocManager& operator=(const CLanternDocManager&) = delete;

    // The application's manager, null before it is made and after it is gone.
    static CLanternDocManager* Instance();

    // ---- templates ----
    CMultiDocTemplate* AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
    CEditorMultiDocTemplate* AddEditorDocTemplate(const QString& kindName, const QString& createScript);
    // A kind that a script defines while the program runs
    // (WM_IDE_DEFINE_DOCUMENT_TYPE): the template's classes follow the
    // definition's base kind (DocTypeDefiner.cpp). The new template, added
    // to the list and to the script-defined kinds.
    CEditorMultiDocTemplate* DefineDocumentType(const CDocTypeDefinition& definition);
    // The kinds scripts defined, in order; those whose editor is a web page apart.
    const std::vector<CEditorMultiDocTemplate*>& ScriptDefinedTemplates() const noexcept
    {
        return m_scriptDefined;
    }
    const std::vector<CEditorMultiDocTemplate*>& WebEditTemplates() const noexcept
    {
        return m_webEditDefined;
    }
    std::vector<CMultiDocTemplate*> Templates() const;
    std::vector<CEditorMultiDocTemplate*> CustomKinds() const;
    CMultiDocTemplate* FindDocTemplate(const QString& type) const;
    // The kind a script named for an extension, kept even when the kind is
    // switched off (so that opening such a file can offer to switch it on);
    // the first name given for an extension stays.
    void NameKindOfExtension(const QString& extension, const QString& kindName);
    // The template the extension map gives for an extension; a "-template"
    // extension whose CAL template kind was never made gives none.
    CMultiDocTemplate* TemplateForExtension(const QString& extension) const;

    // ---- the enabled kinds ("ActiveFileTypes.map") ----
    // Where the switches live; the map-file store registers itself. Without
    // one they are kept for the session.
    struct FileTypeSwitches {
        std::function<std::optional<bool>(const QString& kindName)> lookup;
        std::function<void(const QString& kindName, bool enabled)> store;
    };
    void SetFileTypeSwitches(FileTypeSwitches switches);
    bool IsKindEnabled(const QString& kindName) const;
    void SetKindEnabled(const QString& kindName, bool enabled);

    // ---- opening ----
    static QString NormalizePath(const QString& path);
    CDocument* OpenDocumentFileEx(
        const QString& path, CShowOptions show = {}, OpenRoute route = OpenRoute::Ordinary);
    CDocument* OpenDocumentOfType(
        const QString& typeOrPath, CShowOptions show = {}, OpenRoute route = OpenRoute::Ordinary);
    // Opens as a document of the extension's kind ("." + extension), with
    // editing off when asked (the read-only open request).
    CDocument* OpenFileAs(const QString& path, const QString& type, bool readOnly);
    CDocument* FindOpenDocument(const QString& path) const;
    CDocument* FindDocumentForPath(const QString& path) const;
    bool RunPreOpenFileHook(const QString& path) const;
    static QString LastOpenFolder();

    // ---- File New ----
    using NewFileChooser
        = std::function<std::optional<CNewFileChoice>(const std::vector<CMultiDocTemplate*>&)>;
    void SetNewFileChooser(NewFileChooser chooser) { m_newFileChooser = std::move(chooser); }
    // The New Project command, run when File New chooses the project kind.
    void SetNewProjectCommand(std::function<void()> command) { m_newProjectCommand = std::move(command); }
    void OnFileNew();
    // Runs the kind's create script, else the file template script the
    // entry ("<kind> - <template>") names; true when one of them made the
    // new document.
    bool RunCreateScripts(CEditorMultiDocTemplate* docTemplate, const QString& entry);

    // ---- the loops over all documents ----
    void SaveAllDocuments(bool autoSave, bool all);
    bool SaveModifiedDocuments(bool all);
    void CloseDocuments(bool all);
    bool HasNoModifiedDocuments() const;
    bool QueryCloseAllTemplates();
    void BackupAllSourceDocuments(const QString& folder);
    void OnIdle();
    // The program became active again: every document shown in a window
    // looks at its file ("Check for file changes when IDE is activated").
    void CheckOutsideChanges();
    // A saved or changed script that the script cache does not hold may be a
    // smart-key handler of a kind: it loads again at its next key.
    void ScriptChanged(const QString& path);
    // The document of the active frame; null without one.
    static CDocument* ActiveDocument();

    // ---- the File commands of the application ----
    void OnFileOpen();
    void OnCloseAll();
    void OnSaveAll();

    // ---- start-up and shut-down ----
    void LoadAllTabInfo(const platform::Profile& profile);
    void SaveDocTemplateSettings(platform::Profile& profile);
    void LoadLastFilterExtension(const platform::Profile& profile);
    void SaveLastFilterExtension(platform::Profile& profile) const;
    const QString& LastFilterExtension() const noexcept { return m_lastFilterExtension; }
    void SetLastFilterExtension(const QString& extension) { m_lastFilterExtension = extension; }

    // ---- the open and save dialogs (DocManagerDialogs.cpp) ----
    bool DoPromptFileName(
        QString& fileName, PromptTitle title, bool openDialog, CMultiDocTemplate* docTemplate);
    bool DoPromptFileNameEx(QString& fileName, PromptTitle title, bool openDialog, bool multiSelect,
        CMultiDocTemplate* docTemplate, const QString& initialFolder, const QString& extension);
    // The templates the dialogs list, by filter name; built on first use.
    const std::vector<CMultiDocTemplate*>& SortedTemplates();
    // One filter of a dialog ("Text Files (*.txt)" with its patterns) and the
    // extension a Save dialog appends; nothing for a template without a filter name.
    struct DialogFilter {
        QString text;
        QString defaultExtension;
        CMultiDocTemplate* docTemplate = nullptr;
    };
    static std::optional<DialogFilter> FilterEntry(CMultiDocTemplate* docTemplate, bool openDialog);
    // Answers the dialogs instead of the user (tests): gets the dialog as it
    // would show and returns whether it was accepted.
    using FileDialogAnswerer = std::function<bool(CEditorFileDialog& dialog)>;
    static void SetFileDialogAnswerer(FileDialogAnswerer answerer);

private:
    // May define a kind (a "-template" file's CAL template kind).
    CMultiDocTemplate* KindOfExtension(const QString& extension);
    CMultiDocTemplate* ChooseTemplate(
        const QString& path, const QString& extension, OpenRoute route, int& confidence, CDocument*& open);
    void BringForward(CDocument* document, bool activate, bool always);
    bool IsWebTemplate(const CMultiDocTemplate* docTemplate) const;
    // The editor document that already holds the file, in any kind.
    CDocument* FindEditorDocumentOfFile(const QString& path) const;
    // The editor documents the program-wide loops visit (not the output panel's), in template order.
    std::vector<CEditorsDoc*> LoopDocuments() const;

    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    std::vector<std::unique_ptr<CEditorMultiDocTemplate>> m_customKinds;
    std::vector<CMultiDocTemplate*> m_sortedTemplates; // built for the dialogs; emptied when a kind is added
    std::vector<CEditorMultiDocTemplate*> m_scriptDefined; // owned by m_templates
    std::vector<CEditorMultiDocTemplate*> m_webEditDefined; // owned by m_templates
    QHash<QString, CMultiDocTemplate*> m_extensionMap; // filter extension -> template; later wins
    QHash<QString, QString> m_kindNames; // filter extension -> kind name; first wins
    QHash<QString, bool> m_sessionSwitches; // the enabled kinds without a store
    FileTypeSwitches m_switches;
    NewFileChooser m_newFileChooser;
    std::function<void()> m_newProjectCommand;
    QString m_lastFilterExtension = QStringLiteral(".*");
    bool m_savingAll = false;
    bool m_savingModified = false;
    bool m_backingUp = false;
};
