// FIXME: the members below come with their toolbars, dialogs, panels and
// output objects; until then they answer empty, as before.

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
Variant CScriptUiMembers::EditList(const QString&, const QString&, const Variant&, const Variant&,
    const Variant&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&,
    const Variant&)
{
    return {};
}
Variant CScriptUiMembers::ReorderList(const QString&, const QString&, const Variant&, const Variant&)
{
    return {};
}
bool CScriptUiMembers::EditProperties(const QString&, const QString&, const QString&, const QString&,
    const Variant&, const Variant&, const Variant&)
{
    return false;
}
Variant CScriptUiMembers::ModifyMenus(const Variant&, const Variant&)
{
    return {};
}
Variant CScriptUiMembers::NewInfoPanel(const QString&)
{
    return {};
}
Variant CScriptUiMembers::GetInfoPanel(const QString&, const Variant&)
{
    return {};
}
Variant CScriptUiMembers::GetPropertyTree(const Variant&)
{
    return {};
}
