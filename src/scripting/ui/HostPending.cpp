// Members whose dialogs are not built yet (the find and replace parameter
// dialogs); they answer empty, as a script's call on a missing object does.

#include "scripting/ui/ScriptUiMembers.h"

using namespace platform;

Variant CScriptUiMembers::ChooseFindParameters(
    const QString&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&)
{
    return {};
}
Variant CScriptUiMembers::ChooseReplaceParameters(
    const QString&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&)
{
    return {};
}
