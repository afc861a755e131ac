// The Host's output member: an output object bound to a tab or an editor.

#include "base/ScriptArguments.h"
#include "scripting/ui/Output.h"
#include "scripting/ui/ScriptUiMembers.h"

using namespace platform;

Variant CScriptUiMembers::GetOutput(const Variant& name, const Variant& flag)
{
    const DispatchRef<CXOutput> output(new CXOutput);
    output->OpenOutputTab(VariantToBool(flag, true), VariantToText(QString(), name));
    return Variant(DispatchPtr(output));
}
