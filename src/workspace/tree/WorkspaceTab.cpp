/*
 * Keeps the program's tab factories, one for each kind number and a single one for the Info tab;
 * registering again replaces the earlier factory.
 */
#include "workspace/tree/WorkspaceTab.h"

#include <map>

namespace {

// Registered at start-up on the user-interface thread, read there later.
std::map<int, WorkspaceTabFactory>& KindFactories()
{
    static std::map<int, WorkspaceTabFactory> factories;
    return factories;
}

InfoTabFactory& InfoFactory()
{
    static InfoTabFactory factory;
    return factory;
}

} // namespace

void RegisterWorkspaceTabKind(int kind, WorkspaceTabFactory factory)
{
    KindFactories()[kind] = std::move(factory);
}

WorkspaceTabFactory WorkspaceTabKindFactory(int kind)
{
    // Uses find, not operator[], so that asking for an unknown kind adds no empty entry to the
    // map.
    const auto found = KindFactories().find(kind);
    return found == KindFactories().end() ? WorkspaceTabFactory() : found->second;
}

void RegisterInfoTab(InfoTabFactory factory)
{
    InfoFactory() = std::move(factory);
}

const InfoTabFactory& RegisteredInfoTab()
{
    return InfoFactory();
}
