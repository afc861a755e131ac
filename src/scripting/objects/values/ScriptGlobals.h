#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <memory>
#include <optional>

class CValueTable;

// The program-wide script globals: values that outlive one script run and are
// shared by every script on every thread, by name (compared exactly). The
// program publishes objects there too (the find settings, the smart-key
// state, script toolbars under "ToolBar." and their name). A stored object is
// kept alive until its name is removed or the table is freed. Any thread: the
// table has its own lock, so no lookup sees a half-made entry.

std::shared_ptr<CValueTable> ScriptGlobalsTable();

void SetScriptGlobal(const QString& name, const platform::Variant& value);
std::optional<platform::Variant> GetScriptGlobal(const QString& name);
bool RemoveScriptGlobal(const QString& name);
// The object a global holds, with a reference for the caller; null when the
// name holds no object.
platform::DispatchPtr GetGlobalDispatch(const QString& name);
// Empties the table, releasing every stored object.
void FreeScriptGlobalTable();
