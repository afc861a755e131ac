#pragma once

#include <QString>

class QWidget;

// What the folder tabs (Tools, Documents, the folder tabs scripts add) do
// with one of their files, by its kind: run a script as a command or on a
// thread of its own, open a script dialog, show a page, insert a snippet at
// the active editor's caret, give a script a hot key. User-interface thread.

// A double-click on a file: unless an open-content script takes it, scripts run,
// ".dscript" dialogs open, pages and links show in the browser, snippets go
// into the active editor unless their script takes them, any other file
// goes to the click script or opens. Extensions in any letter case; a file
// without an extension does nothing.
void RunToolFile(const QString& path);
// Runs a ".script" as a command, or opens a ".dscript" in a script dialog.
void RunScriptOrDialog(const QString& path);
// The script's default function on a worker thread of its own; false when
// the script does not load.
bool RunScriptBatch(const QString& path);
// Inserts the file's text at the caret of the active source editor, which
// then takes the focus; false without one.
bool InsertFileIntoEditor(const QString& path);

// The extension of the file's name with its dot, as written; empty without one.
QString ToolFileExtension(const QString& path);
// The accelerator text of a script's hot key; empty without one.
QString ScriptHotKeyText(const QString& path);
// "Choose Accelerator Key" for a ".script" or ".dscript" file, headed by
// `label`; on OK the script's hot key is set (made when it had none). True
// when OK was pressed.
bool ChooseScriptHotKey(const QString& path, const QString& label, QWidget* parent);
