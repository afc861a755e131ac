/*
 * Keeps one process-wide table of named script values, which every function here reaches through
 * ScriptGlobalsTable().
 */
#include "scripting/objects/values/ScriptGlobals.h"

#include "base/ValueTable.h"
#include "scripting/objects/values/ScriptValues.h"

using namespace platform;

std::shared_ptr<CValueTable> ScriptGlobalsTable()
{
    // Created on the first call; C++ runs this initialisation once even when threads race.
    static const std::shared_ptr<CValueTable> table = std::make_shared<CValueTable>();
    return table;
}

void SetScriptGlobal(const QString& name, const Variant& value)
{
    ScriptGlobalsTable()->SetInPlace(name, StoredCopy(value));
}

std::optional<Variant> GetScriptGlobal(const QString& name)
{
    return ScriptGlobalsTable()->Lookup(name);
}

bool RemoveScriptGlobal(const QString& name)
{
    return ScriptGlobalsTable()->Remove(name);
}

DispatchPtr GetGlobalDispatch(const QString& name)
{
    const std::optional<Variant> value = GetScriptGlobal(name);
    // An unknown name and a value of another type both give null.
    if (!value || value->Type() != VT_DISPATCH)
        return nullptr;
    return DispatchPtr(value->DispatchValue());
}

void FreeScriptGlobalTable()
{
    // Only the entries go; the table stays, so globals can be set again afterwards.
    ScriptGlobalsTable()->RemoveAll();
}
