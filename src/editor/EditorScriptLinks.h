#pragma once

#include "platform/automation/DispatchRef.h"
#include "text/TextPos.h"

#include <QString>

class CSyntaxTag;
class QMenu;

// What the editor's commands reach of the script objects, which live above
// the editor: the program-wide script globals (the debugger object a
// debugger script publishes under "Debugger") and the script object of a
// menu that context-menu scripts add their items through, answered through
// the editor's links (EditorLinks.h); without them the commands find no
// debugger and the context-menu scripts get no menu. UI thread.

// The object a script global holds; null when none.
platform::DispatchPtr ScriptGlobalObject(const QString& name);

// A menu's script object with the given command table (".main" or a kind's
// filter extension), or null.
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

// A property of a script object read as text; empty when it has none.
QString DispatchPropertyText(platform::Dispatch* object, const QString& name);
