/*
 * Carries a command id from an action to the target that handles it, and the item's state back. A
 * triggered action enters Execute, which first runs Update on a probe and goes on only if the
 * command is enabled, then offers the id to the targets in order until one accepts. Menus and
 * toolbars use the same Update, so what is drawn and what may run follow the same rules.
 * CCommandMap is a table-driven target that looks at single ids before ranges.
 */
#include "mainframe/CommandRouter.h"

#include "platform/CmdUI.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace {

constexpr const char* BoundProperty = "boundToRouter";

} // namespace

CCommandTarget::~CCommandTarget() = default;

void CCommandMap::On(int id, Run run, Update update)
{
    // Replaces the whole entry: a rule set earlier by OnUpdate for this id is lost, even when the
    // update passed here is empty.
    m_entries[id] = { std::move(run), std::move(update) };
}

void CCommandMap::OnRange(int first, int last, RunId run, Update update)
{
    m_ranges.push_back({ first, last, std::move(run), std::move(update) });
}

void CCommandMap::OnUpdate(int id, Update update)
{
    // Makes an entry with an empty run handler if the id has none. OnCommand passes over such an
    // entry, so a range may still run the id.
    m_entries[id].update = std::move(update);
}

bool CCommandMap::OnCommand(int id)
{
    if (const auto it = m_entries.find(id); it != m_entries.end() && it->second.run) {
        // The handler may change the map (a command that rebuilds menus); run a copy.
        const Run run = it->second.run;
        run();
        return true;
    }
    for (const RangeEntry& range : m_ranges) {
        if (id >= range.first && id <= range.last && range.run) {
            // Copied because a handler that calls OnRange can reallocate the vector and leave the
            // range reference dangling; the loop is left right after the call for the same reason.
            const RunId run = range.run;
            run(id);
            return true;
        }
    }
    return false;
}

bool CCommandMap::OnUpdateCommand(platform::CmdUI& ui)
{
    if (const auto it = m_entries.find(ui.Id()); it != m_entries.end() && it->second.update) {
        it->second.update(ui);
        return true;
    }
    for (const RangeEntry& range : m_ranges) {
        if (ui.Id() >= range.first && ui.Id() <= range.last && range.update) {
            range.update(ui);
            return true;
        }
    }
    return false;
}

bool CCommandMap::HasCommandHandler(int id) const
{
    if (const auto it = m_entries.find(id); it != m_entries.end() && it->second.run)
        return true;
    return std::any_of(m_ranges.begin(), m_ranges.end(),
        [id](const RangeEntry& range) { return id >= range.first && id <= range.last && range.run; });
}

void CCommandRouter::AddTarget(CCommandTarget* target)
{
    // A target added twice is kept once, at its first place, so it isn't asked again after
    // declining.
    if (target && std::find(m_targets.begin(), m_targets.end(), target) == m_targets.end())
        m_targets.push_back(target);
}

void CCommandRouter::RemoveTarget(CCommandTarget* target)
{
    std::erase(m_targets, target);
}

bool CCommandRouter::Execute(int id)
{
    if (id <= 0)
        return false;
    // A key or a stale button may ask for a command whose state has changed
    // since its item was last drawn: ask again first.
    platform::CmdUI probe(id, nullptr);
    // The probe has no action behind it, so this only works out the state.
    Update(probe);
    if (!probe.IsEnabled())
        return false;
    // Copy: a handler may add or remove targets.
    const std::vector<CCommandTarget*> targets = m_targets;
    return std::any_of(
        targets.begin(), targets.end(), [id](CCommandTarget* target) { return target->OnCommand(id); });
}

void CCommandRouter::Update(platform::CmdUI& ui)
{
    const std::vector<CCommandTarget*> targets = m_targets;
    for (CCommandTarget* target : targets) {
        // The first target with a rule for the id ends the search, even if its rule leaves the
        // enabled state unset.
        if (target->OnUpdateCommand(ui))
            break;
    }
    // Reached undecided when no rule exists or the rule set only something else, such as a check
    // mark. All targets are then asked for a handler, not just the one whose rule ran.
    if (!ui.EnableWasSet()) {
        const bool handled = std::any_of(targets.begin(), targets.end(),
            [&](CCommandTarget* target) { return target->HasCommandHandler(ui.Id()); });
        ui.Enable(handled);
    }
}

void CCommandRouter::UpdateMenu(QMenu* menu)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (int index = 0; index < actions.size(); ++index) {
        const int id = CommandIdOf(actions[index]);
        // Separators and submenu items without an id keep their state.
        if (id == 0)
            continue;
        platform::CmdUI ui(id, actions[index], menu, index);
        Update(ui);
    }
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions)
{
    for (int index = 0; index < actions.size(); ++index) {
        const int id = CommandIdOf(actions[index]);
        if (id == 0)
            continue;
        platform::CmdUI ui(id, actions[index], nullptr, index);
        Update(ui);
    }
}

int CCommandRouter::CommandIdOf(const QAction* action)
{
    // An action without the property yields an invalid variant, which converts to 0.
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

bool CCommandRouter::IsBound(const QAction* action)
{
    return action && action->property(BoundProperty).toBool();
}

// The action must not be null, and each call adds another connection, so binding an action twice
// would run its command twice per trigger. The connection ends with the action, and the router
// must outlive it.
void CCommandRouter::Bind(QAction* action, int id)
{
    action->setProperty(CommandIdProperty, id);
    action->setProperty(BoundProperty, true);
    // The id is read when the item runs: a script may rebind a button to
    // another command.
    QObject::connect(action, &QAction::triggered, action, [this, action] { Execute(CommandIdOf(action)); });
}
