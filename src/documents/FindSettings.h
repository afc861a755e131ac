#pragma once

#include "text/RegexSearch.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <mutex>

class CEditorsFindReplaceDialog;

// The two kinds of the editors' find dialog.
enum class FindDialogKind { Replace = 0, Find = 1 };

// The program's one set of find and replace settings: the texts, the options,
// the find-in-files fields, the cached compiled expression of the find text
// and the editors' open find dialog. The editors' commands and dialog, find in
// files and scripts all read and change the same object; its script face
// (CXFindParameters) derives from it and adds the histories and the saved
// file. The program registers its one instance; without one the find
// commands are disabled.
//
// Scripts may call in from their own threads, so every field is guarded by
// one mutex, and the compiled expression is handed out shared: a command
// that holds it keeps it alive although another thread changes the find text
// meanwhile. Event scripts run after the lock is released.
class CFindSettings {
public:
    // The update scripts that follow changes the program makes (under the
    // Tools folder).
    static constexpr const char16_t* UpdateFindWhatScript
        = u"\\EventHandlers\\Updates\\onUpdateFindWhat.script";
    static constexpr const char16_t* UpdateReplaceWithScript
        = u"\\EventHandlers\\Updates\\onUpdateReplaceWith.script";
    static constexpr const char16_t* UpdateFileTypesScript
        = u"\\EventHandlers\\Updates\\onUpdateFindFileTypes.script";
    static constexpr const char16_t* UpdateSearchPathScript
        = u"\\EventHandlers\\Updates\\onUpdateFindSearchPlaces.script";

    CFindSettings() = default;
    CFindSettings(const CFindSettings&) = delete;
    CFindSettings& operator=(const CFindSettings&) = delete;
    virtual ~CFindSettings();

    // The program's instance; null until one is registered.
    static CFindSettings* Instance();
    static void SetInstance(CFindSettings* settings);

    // ---- the texts ----
    QString FindWhat() const;
    QString ReplaceWith() const;
    // ReplaceWith with its escapes expanded (ExpandReplaceEscapes).
    QString ReplaceValue() const;
    // Only a non-empty text that differs: stores it, runs the update script,
    // drops the compiled expression.
    void SetFindWhat(const QString& text);
    // Stores any text (also an empty one), dropping the compiled expression;
    // runs the update script when `notify` is set.
    void AssignFindWhat(const QString& text, bool notify);
    // Only a text that differs: stores it, runs the update script and
    // expands the replacement again.
    void SetReplaceWith(const QString& text);
    void AssignReplaceWith(const QString& text, bool notify);

    // ---- the options; case, expression and whole-word changes drop the compiled expression ----
    bool CaseSensitive() const;
    void SetCaseSensitive(bool on);
    bool RegularExpression() const;
    void SetRegularExpression(bool on);
    bool WholeWord() const;
    void SetWholeWord(bool on);
    bool SmartReplace() const;
    void SetSmartReplace(bool on);
    bool SearchDown() const;
    void SetSearchDown(bool on);

    // ---- find in files ----
    bool SearchSubFolders() const;
    void SetSearchSubFolders(bool on);
    bool SearchInProject() const;
    void SetSearchInProject(bool on);
    QString Output() const;
    void SetOutput(const QString& text);
    QString FileTypes() const;
    void AssignFileTypes(const QString& text);
    // Only a non-empty text that differs: stores it and runs the update script.
    void SetFileTypes(const QString& text);
    QString SearchPath() const; // as stored
    void AssignSearchPath(const QString& text);
    void SetSearchPath(const QString& text);

    // ---- the last search's outcome, kept by the callers ----
    bool Found() const;
    void SetFound(bool found);
    // Start line, start character, end line, end character; -1 each at first.
    std::array<int, 4> FoundRange() const;
    void SetFoundRange(const std::array<int, 4>& range);

    // ---- the compiled find text ----
    // Null with the expression option off (the cache is dropped) or when the
    // find text does not compile (the error went to the output panel).
    std::shared_ptr<CRegexSearch> GetCompiledRegex();
    // Whether an expression is cached now (nothing is compiled).
    bool HasCompiledRegex() const;
    void DiscardCompiledExpression();

    // ---- the editors' open find dialog ----
    CEditorsFindReplaceDialog* Dialog() const;
    void SetDialog(CEditorsFindReplaceDialog* dialog);
    FindDialogKind DialogKind() const;
    void SetDialogKind(FindDialogKind kind);

    // Records the current texts in the histories; the base keeps only the
    // found flag (the script face keeps the lists).
    virtual void UpdateHistory(bool found);
    // The search places Find in Files offers, in list order; the base keeps
    // none. Replacing them keeps the given order and cuts nothing.
    virtual QStringList SearchPlaces() const { return {}; }
    virtual void ReplaceSearchPlaces(const QStringList& /*places*/) { }

protected:
    mutable std::mutex m_mutex;

private:
    void SetFlagDropping(bool& field, bool on);
    static void RunUpdateScript(const char16_t* script, const QString& text);

    QString m_findWhat; // guarded by m_mutex
    QString m_replaceWith; // guarded by m_mutex
    QString m_replaceValue; // guarded by m_mutex; always ExpandReplaceEscapes(m_replaceWith)
    QString m_searchPath; // guarded by m_mutex
    QString m_fileTypes; // guarded by m_mutex
    QString m_output; // guarded by m_mutex
    bool m_caseSensitive = false; // guarded by m_mutex
    bool m_regularExpression = false; // guarded by m_mutex
    bool m_wholeWord = false; // guarded by m_mutex
    bool m_smartReplace = false; // guarded by m_mutex
    bool m_searchDown = false; // guarded by m_mutex
    bool m_searchSubFolders = false; // guarded by m_mutex
    bool m_searchInProject = false; // guarded by m_mutex
    bool m_found = false; // guarded by m_mutex
    std::array<int, 4> m_foundRange { -1, -1, -1, -1 }; // guarded by m_mutex
    // Compiled from m_findWhat with the case and whole-word options of the
    // moment; dropped whenever one of them, or the expression option, changes.
    std::shared_ptr<CRegexSearch> m_compiled; // guarded by m_mutex
    // The dialog lives on the user-interface thread and is only touched there.
    QPointer<CEditorsFindReplaceDialog> m_dialog;
    FindDialogKind m_dialogKind = FindDialogKind::Find;
};

// Expands the escapes of a replacement text, left to right: "\{" with up to
// four hexadecimal digits and "}" gives that character (no digits: the
// character 0), "\\" one backslash, "\n" a line feed, "\t" a tab; a backslash
// before anything else, or before a brace group that is longer or not closed,
// stays a backslash.
QString ExpandReplaceEscapes(const QString& text);
