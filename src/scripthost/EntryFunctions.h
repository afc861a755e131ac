#pragma once

#include "platform/script/ScriptEngine.h"

#include <QString>
#include <optional>

// How the program finds a function it calls in a script by name. The fixed
// entries (DoCommand, DoUpdate, OnEvent, OnNotify, OnClick) are found as
// written and, when the script has none of that spelling, spelt in any case:
// the event hooks' own tables spell them both ways ("onEvent", "OnEvent"),
// and a script in a language that compares names exactly may follow either.
// An exact match wins; of several others, the first one defined. Any other
// name is looked up as the script's language compares names. On the engine's
// thread, like every use of the engine.
std::optional<platform::ScriptFunctionId> FindScriptFunction(
    platform::ScriptEngine& engine, const QString& name);
