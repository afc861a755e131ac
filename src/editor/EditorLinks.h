#pragma once

#include "platform/automation/DispatchRef.h"
#include "text/ColorRun.h"
#include "text/TextPos.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class CEditorPalette;
class CGenericEdit;
class CMacroRecorderSink;
class CSourceEdit;
class CSyntaxTag;
class QMenu;

// What the editor reaches of the layers above it: the languages that colour
// its documents, the script objects its commands hand out, the main window
// that runs its context menus' commands, and the tools (the alert dialog, the
// macro recorder). The program's wiring (app/ProgramLinks.cpp) sets them at
// start-up, and tests set theirs through the same call. A link left empty
// answers as if its part were missing: documents stay uncoloured, commands
// find no script object, alerts show nowhere, nothing is recorded. UI thread
// only.
struct CEditorLinks {
    // ---- colouring ----
    // The root scanner of a view's document; null leaves it uncoloured.
    std::function<std::unique_ptr<CSyntaxTag>(CSourceEdit& view)> makeRootTag;
    // The generic scanner of a template-configured view, from its rules.
    std::function<void(CGenericEdit& view)> buildGenericScanner;
    // Enters a word into the keyword map of the view's kind, in the colour
    // class of that name ("quoted string" when there is none).
    std::function<void(CGenericEdit& view, const QString& word, const QString& className)> bindKeyword;
    // A colour class's name, and whether it colours the words of a keyword file.
    std::function<QString(ColorClassId colorClass)> colorClassName;
    std::function<bool(ColorClassId colorClass)> isKeywordClass;
    // The colours and fonts views paint with; the default palette while null.
    std::shared_ptr<const CEditorPalette> palette;

    // ---- script objects ----
    // The object a program-wide script global holds (the debugger's, say).
    std::function<platform::DispatchPtr(const QString& name)> scriptGlobal;
    // A menu's script object with its command table (".main" or a kind's extension).
    std::function<platform::DispatchPtr(QMenu* menu, const QString& commandTable)> makeMenuObject;
    // A range object from one position to another.
    std::function<platform::DispatchPtr(CTextPos start, CTextPos end)> makeRangeObject;
    // A tag object for a tag of a document's tag chain.
    std::function<platform::DispatchPtr(CSyntaxTag* tag)> makeTagObject;
    // The keyword-context script of a word in a colour class; true when one took the click.
    std::function<bool(QStringView word, int colorClass)> runKeywordContext;

    // ---- the main window and the tools ----
    // How context-menu items update and run as the main window's commands;
    // without them the menu's owner view answers them.
    std::function<void(QMenu* menu)> updateContextMenu;
    std::function<bool(int id)> runContextMenuCommand;
    // Overwrite mode went on or off (the status bar's pane).
    std::function<void(bool on)> overwriteModeChanged;
    // An alert by name ("NotifyNotFound" ...); `force` shows it although the user switched it off.
    std::function<void(const QString& name, const QString& text, bool force)> showAlert;
    // The keystroke macro recorder while one exists; null otherwise.
    std::function<CMacroRecorderSink*()> macroRecorder;
    // The Spelling dialog over the view's selection, or its whole text.
    std::function<void(CSourceEdit& view)> spellCheck;
};

void SetEditorLinks(CEditorLinks links);
const CEditorLinks& EditorLinks();

// ---- the script-object links as calls that answer without them ----
// The object a script global holds (the debugger object a debugger script
// publishes under "Debugger"); null when none.
platform::DispatchPtr ScriptGlobalObject(const QString& name);
// A menu's script object with the given command table (".main" or a kind's
// filter extension) that context-menu scripts add their items through, or null.
platform::DispatchPtr MenuScriptObject(QMenu* menu, const QString& commandTable);
// The keyword-context script of a word in a colour class: true when a
// script ran and took the click.
bool RunKeywordContext(QStringView word, int colorClass);
// A script range object from one position to another; null without the
// script objects.
platform::DispatchPtr MakeRangeObject(CTextPos start, CTextPos end);
// A script tag object for a tag of a document's tag chain; null without the
// script objects or without a tag.
platform::DispatchPtr MakeTagObject(CSyntaxTag* tag);
