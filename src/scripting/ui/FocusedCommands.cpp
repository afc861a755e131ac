/*
 * Keeps one unowned pointer, so a late clear from the previous control cannot drop the target that
 * replaced it.
 */
#include "scripting/ui/FocusedCommands.h"

namespace {

IFocusedCommandTarget* g_target = nullptr;

} // namespace

void SetFocusedCommandTarget(IFocusedCommandTarget* target)
{
    g_target = target;
}

void ClearFocusedCommandTarget(IFocusedCommandTarget* target)
{
    if (g_target == target)
        g_target = nullptr;
}

IFocusedCommandTarget* FocusedCommandTarget()
{
    return g_target;
}
