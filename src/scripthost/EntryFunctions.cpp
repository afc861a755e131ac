/*
 * Looks up a script function by name, first through the engine's own comparison and then, for a
 * few fixed names, by scanning the script's functions without regard to case.
 */
#include "scripthost/EntryFunctions.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool IsFixedEntry(const QString& name)
{
    static const QStringList entries { u"DoCommand"_s, u"DoUpdate"_s, u"OnEvent"_s, u"OnNotify"_s,
        u"OnClick"_s };
    return entries.contains(name, Qt::CaseInsensitive);
}

} // namespace

std::optional<platform::ScriptFunctionId> FindScriptFunction(
    platform::ScriptEngine& engine, const QString& name)
{
    if (const std::optional<platform::ScriptFunctionId> exact = engine.GetFunctionId(name))
        return exact;
    if (!IsFixedEntry(name))
        return std::nullopt;
    for (const QString& defined : engine.FunctionNames()) {
        // Asking again with the script's own spelling lets an exact-comparing engine find
        // "onEvent" for "OnEvent".
        if (defined.compare(name, Qt::CaseInsensitive) == 0)
            return engine.GetFunctionId(defined);
    }
    return std::nullopt;
}
