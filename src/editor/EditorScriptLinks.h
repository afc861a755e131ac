#pragma once

#include "platform/automation/DispatchRef.h"
#include "text/TextPos.h"

#include <QString>
#include <functional>

class CSyntaxTag;
class QMenu;

// What the editor's commands reach of the script objects, which live above
// the editor: the program-wide script globals (the debugger object a
// debugger script publishes under "Debugger") and the script object of a
// menu that context-menu scripts add their items through. The script
// objects register both at start-up; without them the commands find no
// debugger and the context-menu scripts get no menu. UI thread.

using ScriptGlobalReader = std::function<platform::DispatchPtr(const QString& name)>;
void SetScriptGlobalReader(ScriptGlobalReader reader);
// The object a script global holds; null when none.
platform::DispatchPtr ScriptGlobalObject(const QString& name);

// A menu's script object with the given command table (".main" or a kind's
// filter extension), or null.
using MenuObjectFactory = std::function<platform::DispatchPtr(QMenu* menu, const QString& commandTable)>;
void SetMenuObjectFactory(MenuObjectFactory factory);
platform::DispatchPtr MenuScriptObject(QMenu* menu, const QString& commandTable);

// The keyword-context script of a word in a colour class (the languages
// register it): true when a script ran and took the click.
using KeywordContextRunner = std::function<bool(QStringView word, int colorClass)>;
void SetKeywordContextRunner(KeywordContextRunner runner);
bool RunKeywordContext(QStringView word, int colorClass);

// A script range object from one position to another (the editor's script
// objects register it); null without it.
using RangeObjectFactory = std::function<platform::DispatchPtr(CTextPos start, CTextPos end)>;
void SetRangeObjectFactory(RangeObjectFactory factory);
platform::DispatchPtr MakeRangeObject(CTextPos start, CTextPos end);

// A script tag object for a tag of a document's tag chain (the script objects
// register it); null without it or without a tag.
using TagObjectFactory = std::function<platform::DispatchPtr(CSyntaxTag* tag)>;
void SetTagObjectFactory(TagObjectFactory factory);
platform::DispatchPtr MakeTagObject(CSyntaxTag* tag);

// A property of a script object read as text; empty when it has none.
QString DispatchPropertyText(platform::Dispatch* object, const QString& name);
