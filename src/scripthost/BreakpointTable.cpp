/*
 * Keeps breakpoints in one process-wide hash, filed by document path and then by key, behind a
 * single mutex. Functions that call into breakpoints first take a snapshot through
 * AllBreakpoints() and loop over it unlocked, so a callback may use the table again without
 * deadlock.
 */
#include "scripthost/BreakpointTable.h"

#include <mutex>
#include <vector>

namespace {

struct Table {
    std::mutex lock;
    QHash<QString, BreakpointMap> maps;
};

Table& TheTable()
{
    static Table table;
    return table;
}

// The shared pointers in the snapshot keep each breakpoint alive even if another thread
// unregisters it during the caller's loop.
std::vector<std::shared_ptr<IScriptBreakpoint>> AllBreakpoints()
{
    std::lock_guard guard(TheTable().lock);
    std::vector<std::shared_ptr<IScriptBreakpoint>> all;
    for (const BreakpointMap& map : std::as_const(TheTable().maps))
        for (const auto& breakpoint : map)
            all.push_back(breakpoint);
    return all;
}

} // namespace

void RegisterBreakpoint(
    std::shared_ptr<IScriptBreakpoint> breakpoint, const QString& path, const QString& key)
{
    // Declared before the guard so that it is destroyed after the unlock: a breakpoint's
    // destructor then never runs under the lock.
    std::shared_ptr<IScriptBreakpoint> replaced;
    std::lock_guard guard(TheTable().lock);
    BreakpointMap& map = TheTable().maps[path];
    replaced = map.take(key);
    map.insert(key, std::move(breakpoint));
}

void UnregisterBreakpoint(const QString& path, const QString& key)
{
    std::shared_ptr<IScriptBreakpoint> removed; // released after the lock
    std::lock_guard guard(TheTable().lock);
    const auto found = TheTable().maps.find(path);
    if (found == TheTable().maps.end())
        return;
    removed = found->take(key);
    // Dropping an emptied map keeps the rule that a stored path has at least one breakpoint, on
    // which GetBreakpointMap's nullopt answer rests.
    if (found->isEmpty())
        TheTable().maps.erase(found);
}

std::optional<BreakpointMap> GetBreakpointMap(const QString& path)
{
    std::lock_guard guard(TheTable().lock);
    const auto found = TheTable().maps.constFind(path);
    if (found == TheTable().maps.cend())
        return std::nullopt;
    return *found;
}

QHash<QString, BreakpointMap> GetAllBreakpoints()
{
    std::lock_guard guard(TheTable().lock);
    return TheTable().maps;
}

void ResetAllBreakpoints()
{
    for (const auto& breakpoint : AllBreakpoints())
        breakpoint->ResetBreakpoint();
}

int CountResolvedBreakpoints()
{
    int count = 0;
    for (const auto& breakpoint : AllBreakpoints())
        breakpoint->CountIfResolved(count);
    return count;
}

void RemoveAllBreakpoints()
{
    const auto all = AllBreakpoints();
    {
        std::lock_guard guard(TheTable().lock);
        TheTable().maps.clear();
    }
    for (const auto& breakpoint : all)
        breakpoint->RemoveMarker();
}
