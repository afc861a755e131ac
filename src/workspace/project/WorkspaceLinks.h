#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What projects and packages reach of the layers above them: the script
// objects they hand out (lists, files), the open editors whose windows a
// project remembers, and the Java knowledge of another module. The program's
// wiring sets them at start-up; tests set their own through the same call.
// Every link may be left empty: lists and files then come back empty, no
// editor is remembered or reopened, and Java names are taken as written.
// Set on the user-interface thread before any project opens.

struct CClassOutlineLink;

// One open editor as the project file keeps it: the document's path, the
// 64 bytes of its window state, and the kind it was open in when that is
// not the kind its extension gives (a file edited through a kind's page);
// empty otherwise.
struct CProjectEditorState {
    QString path;
    QByteArray windowState;
    QString kind;
};

// A script's hot key: the key of the main window's command named after the
// script's path followed by ":hotkey", and whether it runs on a thread.
struct CScriptHotKey {
    QString keyText; // empty: no key
    int keyCode = 0;
    int modifiers = 2; // 1 Alt, 2 Ctrl, 4 Shift
    bool runAsync = false;
};

struct CWorkspaceLinks {
    // A script List holding the values in order.
    std::function<platform::DispatchPtr(const std::vector<platform::Variant>&)> makeList;
    // A script Map holding copies of the entries.
    std::function<platform::DispatchPtr(const std::vector<std::pair<QString, platform::Variant>>&)> makeMap;
    // A script File object for the path.
    std::function<platform::DispatchPtr(const QString&)> makeFile;
    // The path of a script File object; none for any other value.
    std::function<std::optional<QString>(const platform::Variant&)> filePathOf;
    // The open source editors and pages' editors in the program's order, and
    // whether the active one's window is maximized (or it has no frame).
    std::function<std::vector<CProjectEditorState>(bool& maximized)> openEditors;
    // Opens the file in an editor (of the kind, when one is given and still
    // defined) and applies the window state; false when it could not be
    // opened as such an editor.
    std::function<bool(const CProjectEditorState&, bool maximized)> restoreEditor;
    // The dotted name of the package statement at the top of a Java source, or none.
    std::function<std::optional<QString>(const QString& path)> javaPackageName;
    // The default Java package of a source folder.
    std::function<QString(const QString& folder)> defaultJavaPackage;
    // Asks every modified editor document to save; false when one refused.
    std::function<bool()> saveModifiedEditors;
    // Whether folder scans skip hidden folders.
    std::function<bool()> ignoreHiddenFolders;
    // A script Association of the key and the value.
    std::function<platform::DispatchPtr(const QString& key, const platform::Variant& value)> makeAssociation;
    // The hot key of a script; none when no command has its name.
    std::function<std::optional<CScriptHotKey>(const QString& scriptPath)> scriptHotKey;
    // Gives a script its hot key (made when missing; kept with the hot keys)
    // and has the main window take the new key.
    std::function<void(const QString& scriptPath, const CScriptHotKey& hotKey)> setScriptHotKey;
    // The container view a file type's parse script fills the class view through.
    std::function<platform::DispatchPtr(std::shared_ptr<CClassOutlineLink>)> makeContainerView;
};

void SetWorkspaceLinks(CWorkspaceLinks links);
const CWorkspaceLinks& WorkspaceLinks();
// Whether folder scans skip hidden folders: the link's answer, yes without one.
bool IgnoreHiddenFolders();
