#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the services of base/ reach of the layers above them: the main window
// (asking for a missing named folder, the active document's path), the
// application's idle work, the files documents save, the document kinds' tab sizes and the default-folder
// event script. The program's wiring (app/ProgramLinks.cpp) sets them in
// start-up order, and tests set theirs through the same call. A link left
// empty answers as if its part were missing. Set on the UI thread; read from
// any thread (BaseLinks() hands out a copy).
struct CBaseLinks {
    // Asks the user for the folder of an undefined or missing named folder:
    // the chosen folder, empty on cancel, nothing when no one can ask. Any thread.
    std::function<std::optional<QString>(const QString& message)> chooseAliasFolder;
    // The path of the active document; empty when there is none.
    std::function<QString()> activeDocumentPath;
    // The application's idle work: called with 0, 1, 2, ... until it answers false.
    std::function<bool(int count)> idle;
    // The tab size of the document kind that owns an extension (with its dot,
    // "." for none); nothing when no kind owns it.
    std::function<std::optional<int>(const QString& extension)> templateTabSize;
    // The calls into the default-folder event script: onEvent answers the
    // folder text (nothing when the call failed); both do nothing once
    // scripting has stopped.
    std::function<std::optional<QString>(const QString& script, const QString& key, const QString& path)>
        defaultFolderEvent;
    std::function<void(const QString& script, const QString& path)> defaultFolderNotify;
    // A document has just written its file at the user's or a script's
    // request (automatic saves are not told). UI thread.
    std::function<void(const QString& path)> fileSaved;
};

void SetBaseLinks(CBaseLinks links);
CBaseLinks BaseLinks();
