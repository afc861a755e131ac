#pragma once

#include <QList>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

namespace platform {
class CmdUI;
}

// Something that handles commands by id: the main window, the application,
// later the active view. Run answers true when it handled the id; Update
// answers true when it has an update rule for the id (which may or may not
// decide the item's state); HasHandler tells whether it would run the id.
class CCommandTarget {
public:
    virtual ~CCommandTarget();
    virtual bool OnCommand(int id) = 0;
    virtual bool OnUpdateCommand(platform::CmdUI& ui) = 0;
    virtual bool HasCommandHandler(int id) const = 0;
};

// A command target made of a table: one run handler and one update rule per
// id or id range. Ranges are asked after single ids, in the order added.
class CCommandMap : public CCommandTarget {
public:
    using Run = std::function<void()>;
    using RunId = std::function<void(int id)>;
    using Update = std::function<void(platform::CmdUI& ui)>;

    void On(int id, Run run, Update update = {});
    void OnRange(int first, int last, RunId run, Update update = {});
    // An update rule without a run handler (an item handled elsewhere).
    void OnUpdate(int id, Update update);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(platform::CmdUI& ui) override;
    bool HasCommandHandler(int id) const override;

private:
    struct Entry {
        Run run;
        Update update;
    };
    struct RangeEntry {
        int first;
        int last;
        RunId run;
        Update update;
    };
    std::map<int, Entry> m_entries;
    std::vector<RangeEntry> m_ranges;
};

// The command routing of the main window: every menu item, toolbar button
// and key of the program carries a command id, and running or updating it
// asks the targets in their order (the active view first once views take
// commands, then the main window, then the application). An item that no
// target decides is enabled exactly when some target would run it, so a
// command without a handler is greyed. Actions carry their id in the
// property "commandId". UI thread only.
class CCommandRouter {
public:
    static constexpr const char* CommandIdProperty = "commandId";

    // Targets are asked in the order added; a target is not owned.
    void AddTarget(CCommandTarget* target);
    void RemoveTarget(CCommandTarget* target);

    // Runs the command when its current state allows: true when handled.
    bool Execute(int id);
    // Updates one item: the targets' rules, then the default.
    void Update(platform::CmdUI& ui);
    // Updates every item of a menu that carries a command id (the pop-up's
    // own submenus are updated when they open).
    void UpdateMenu(QMenu* menu);
    // Updates toolbar buttons and other actions that are not in a menu.
    void UpdateActions(const QList<QAction*>& actions);

    // The id an action carries, 0 for none.
    static int CommandIdOf(const QAction* action);
    // Marks an action with its id and makes it run through this router (the
    // id is read when it runs, so a script may rebind it).
    void Bind(QAction* action, int id);
    // Whether an action was bound (items scripts add carry only their id).
    static bool IsBound(const QAction* action);

private:
    std::vector<CCommandTarget*> m_targets;
};
