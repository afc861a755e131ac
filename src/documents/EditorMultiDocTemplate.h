#pragma once

#include "documents/MultiDocTemplate.h"
#include "documents/ShowOptions.h"
#include "documents/TemplateCommand.h"
#include "documents/TemplateTabSettings.h"
#include "platform/Sync.h"
#include "platform/automation/DispatchRef.h"
#include "scripthost/ScriptCacheEntry.h"

#include <QChar>
#include <QIcon>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CColorRegexRule;
class CDocument;
class CDocumentFrame;
class QMenu;
namespace platform {
class Profile;
}

// A smart-key handler: the cached script of one path with the key's text,
// its switch and its delay (0: runs at once).
class CKeyHandler : public CScriptCacheEntry {
public:
    CKeyHandler(const QString& path, QString keyText, bool enabled, int delay)
        : CScriptCacheEntry(path)
        , keyText(std::move(keyText))
        , enabled(enabled)
        , delay(delay)
    {
    }
    QString keyText;
    bool enabled = true;
    int delay = 0; // milliseconds
};

// The resources of the CAL template kinds (".html-template" beside ".html").
inline constexpr int CalTemplateKindResource = 317;

// An extra tab view of the kind's editor frame: title, view kind ("source",
// "htmleditor", "iebrowser") and three parameters, as the script gave them.
struct CTabViewDefinition {
    std::array<QString, 5> texts;
};

// Every kind of file the editor knows is one CEditorMultiDocTemplate: besides
// the classes, the document string and the open documents, it carries what is
// particular to its kind: its event-handler folder and create script, its
// table of script commands with their keys, its tab settings (stored per
// kind), its comment, delimiter and colouring rules that scripts read and
// write, its smart-key handler scripts and its extra tab views. The document
// manager asks every template how well a path fits (MatchDocType) and opens
// the file through the winner. UI thread, except the command table, which is
// guarded for script threads.
class CEditorMultiDocTemplate : public CMultiDocTemplate {
public:
    // The first id a template hands out, and the last one views route to it.
    static constexpr int FirstCommandId = 25000;
    static constexpr int LastRoutedCommandId = 28999;

    struct ResourceForm {
        int resourceId;
        QString documentClass, frameClass, viewClass;
        QString createScript;
        bool ownDocStrings = false;
        bool offerInFileNew = true;
        QString folderName;
    };
    struct ExplicitForm {
        int resourceId;
        QString documentClass, frameClass, viewClass;
        QString documentName, kindName, filterName, filterExtension;
        bool offerInFileNew = true;
        QString folderName;
    };
    struct EmptyForm {
        int resourceId;
        QString documentClass, frameClass, viewClass;
        bool offerInFileNew = false;
    };
    explicit CEditorMultiDocTemplate(const ResourceForm& form);
    // The custom-kind form: a kind only its create script makes documents of.
    CEditorMultiDocTemplate(const QString& kindName, const QString& createScript);
    explicit CEditorMultiDocTemplate(const ExplicitForm& form);
    explicit CEditorMultiDocTemplate(const EmptyForm& form);
    ~CEditorMultiDocTemplate() override;

    // ---- document string and matching ----
    bool GetDocString(QString& out, DocStringIndex index) const override;
    Confidence MatchDocType(const QString& path, CDocument*& document) override;
    // The identity test of one open document: the two paths name one file.
    static bool IsSameFile(const QString& documentPath, const QString& path);

    // ---- opening ----
    CDocument* OpenDocumentFile(const QString& path, bool makeVisible) override;
    virtual CDocument* OpenDocumentFileEx(const QString& path, CShowOptions show);
    virtual CDocument* OpenTitledDocument(
        const QString& path, CShowOptions show, const QString& typeText, bool readOnly);
    virtual void InitialUpdateFrameEx(CDocumentFrame* frame, CDocument* document, CShowOptions show);
    virtual void AttachCompanionTemplate(CEditorMultiDocTemplate*) { }
    bool CanCloseAllDocuments() override;
    // The icon of the kind's resources when they have one, else the icon
    // the desktop gives files of its extension.
    virtual QIcon GetDocumentIcon();
    virtual bool IsJavaKind() const { return FilterExtension() == u".java"; }
    virtual bool FindNamedEntry(const QString&) const { return false; }

    // ---- commands (any thread) ----
    // Gives the command the next id and enters it; false (after the
    // "ERROR 104" message) when the template's routed ids are used up, so
    // no command ever gets an id that another range owns.
    bool AddCommand(const platform::DispatchPtr& command);
    CTemplateCommand* FindCommandById(int id) const;
    CTemplateCommand* FindCommand(const QString& name) const;
    std::optional<QString> GetCommandPrompt(int id) const;
    const std::vector<CTemplateAccelerator>& BuildAccelerators();
    // The table as last built; the user-interface thread builds and reads it.
    const std::vector<CTemplateAccelerator>& Accelerators() const noexcept { return m_accelerators; }
    bool AcceleratorsStale() const noexcept { return m_acceleratorsStale; }
    // A command's key changed: the table is built again before its next use.
    void InvalidateAccelerators() noexcept { m_acceleratorsStale = true; }
    // The kind's context menu: made by the editor on first use, gone with the kind.
    std::unique_ptr<QMenu>& ContextMenu() noexcept { return m_contextMenu; }
    // The kind's main menu: made by the main window on first use, gone with the kind.
    std::unique_ptr<QMenu>& MainMenu() noexcept { return m_mainMenu; }
    int NextCommandId() const;
    // Runs (code 0) or updates (code -1) a template command; see the .cpp.
    bool OnTemplateMenuCommand(int code, int id, const platform::Variant* cmdUI = nullptr);

    // ---- tab views, tab settings ----
    bool AddTabView(const std::array<QString, 5>& texts);
    const std::vector<CTabViewDefinition>& TabViews() const noexcept { return m_tabViews; }
    const CTemplateTabSettings& TabSettings() const noexcept { return m_tabSettings; }
    void SetTabSettings(const CTemplateTabSettings& settings);
    void ApplyTabSettings();
    bool TabSettingsChanged() const noexcept { return m_tabSettingsChanged; }
    void LoadTabInfo(const platform::Profile& profile);
    void SaveTabInfo(platform::Profile& profile);

    // ---- smart keys ----
    void RegisterKeyHandler(
        const QString& keyName, const QString& scriptPath, const QString& keyText, bool enabled, int delay);
    CKeyHandler* FindKeyHandler(const QString& keyName) const;
    // The key names (event strings) that have a handler, in name order.
    QStringList KeyHandlerNames() const;
    // The editor object and the text of the line under the caret (taken when
    // the key was pressed, so a delayed handler never reads a line that went).
    bool RunKeyHandler(QChar character, int caretLine, int caretChar, const QString& keyName,
        const QString& lineText, const platform::DispatchPtr& editor, bool immediateOnly);
    bool RunDelayedKeyHandler(QChar character, int caretLine, int caretChar, const QString& keyName,
        const QString& lineText, const platform::DispatchPtr& editor);
    // A keystroke cancels the delayed handler that is waiting.
    static void CancelDelayedKeyHandler();
    void MarkScriptChanged(const QString& path);

    // ---- folders and scripts ----
    const QString& EventFolder() const noexcept { return m_eventFolder; }
    void SetEventFolder(const QString& folder) { m_eventFolder = folder; }
    const QString& CreateScript() const noexcept { return m_createScript; }
    // Moves the kind's event scripts to the folder of that name under the
    // Tools folder's EventHandlers; the create script moves with them.
    void SetEventFolderName(const QString& folderName);
    QString GetFileTemplatesFolder() const;
    // The kind's script beside its event folder ("onCloseFile.script" ...), empty when missing.
    QString EventScript(const QString& fileName) const;

    // ---- the kind's fields read and written by scripts ----
    bool scriptOnlyCreation = false;
    bool ownDocStrings = false;
    bool offerInFileNew = true;
    QString documentName;
    QString kindName;
    QString filterName;
    QString filterExtension;
    QString endOfLineComment = QStringLiteral("//");
    QString multiLineCommentStart = QStringLiteral("/*");
    QString multiLineCommentEnd = QStringLiteral("*/");
    bool multiLineCommentsNest = false;
    QString blockStart = QStringLiteral("{");
    QString blockEnd = QStringLiteral("}");
    bool lispSmartIndent = false;
    QChar stringEscape = QChar(u'\\'); // a null character: none
    bool colorDoubleQuotes = true;
    bool colorSingleQuotes = true;
    bool stringsSpanLines = false;
    bool xmlRules = false;
    QString templateLanguageRules;
    int backgroundColorFlag = 1;
    QString specialKeywordChars;
    QString specialKeywordExpression;
    bool specialKeywordAnchored = false;
    QString secondKeywordExpression;
    bool secondExpressionAnchored = false;
    bool spellCheckAll = false;
    // Scripts' colouring expressions, tried in the order added; read by the
    // editors that set up their colouring afterwards.
    std::vector<std::shared_ptr<const CColorRegexRule>> colorRules;
    bool lockOpenFiles = true;
    bool isPublic = true;
    QString baseKind;
    QString definitionName;
    bool customKind = false;

protected:
    void SetCreateScript(const QString& path) { m_createScript = path; }
    static QString EventFolderFor(const QString& folderName);
    CDocument* OpenDocumentWith(const QString& path, CShowOptions show, const QString& typeText,
        std::optional<bool> readOnly, bool recordMacro);

private:
    void SetDefaults();
    void SeedTabSettings();
    // What one handler made of a key: Undecided when none ran (there is none,
    // it is disabled, or it waits its delay), so another name may be tried.
    enum class KeyHandlerOutcome { Undecided, Handled, NotHandled };
    KeyHandlerOutcome RunKeyHandlerEntry(CKeyHandler* handler, QChar character, int caretLine, int caretChar,
        const QString& keyName, const QString& lineText, const platform::DispatchPtr& editor,
        bool immediateOnly);

    // ---- commands: guarded by m_commandLock ----
    struct CommandEntry {
        platform::DispatchPtr object; // keeps the command alive
        CTemplateCommand* command = nullptr;
    };
    mutable platform::CriticalSection m_commandLock;
    std::map<int, CommandEntry> m_commandsById;
    std::map<QString, CommandEntry> m_commandsByName;
    int m_nextCommandId = FirstCommandId;
    std::vector<CTemplateAccelerator> m_accelerators;
    bool m_acceleratorsStale = true;

    QIcon m_icon;
    QString m_eventFolder;
    QString m_createScript;
    std::vector<CTabViewDefinition> m_tabViews;
    CTemplateTabSettings m_tabSettings;
    bool m_tabSettingsChanged = false;
    std::map<QString, std::shared_ptr<CKeyHandler>> m_keyHandlersByName;
    std::map<QString, std::shared_ptr<CKeyHandler>> m_keyHandlersByPath; // lower-cased path
    std::unique_ptr<QMenu> m_contextMenu;
    std::unique_ptr<QMenu> m_mainMenu;
};

// The document's kind's event script of that name when the kind's folder
// holds it, else the one every kind shares under the Tools folder's
// "EventHandlers/File" when that exists; empty for a document without a kind.
QString GetFileEventScriptPath(const CDocument* document, const QString& fileName);
