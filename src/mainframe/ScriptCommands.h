#pragma once

#include "mainframe/CommandIds.h"
#include "platform/VirtualKeys.h"
#include "platform/automation/DispatchRef.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class CXCommand;
class QKeyEvent;

namespace platform {
class CmdUI;
}

// The main window's script commands (the command context ".main"): every
// command that a script menu item, toolbar button or hot key of the main
// window binds, under its id and under its name, ids given from 20000. The
// accelerator table is built from the commands' keys lazily: a change only
// marks it stale, and the next key press rebuilds it, so a script that adds
// many commands causes one rebuild. Holds one reference to each command for
// the life of the main window. UI thread only.
class CMainScriptCommands {
public:
    static constexpr int FirstCommandId = cmd::FirstMainScriptCommand;
    static constexpr int LastCommandId = cmd::LastMainScriptCommand; // the ids the main window runs

    // One entry of the accelerator table, in the order of the id table.
    struct Accelerator {
        static constexpr int VirtualKey = 1;
        static constexpr int NoInvert = 2;
        static constexpr int Shift = 4;
        static constexpr int Control = 8;
        static constexpr int Alt = 16;

        int flags = VirtualKey | NoInvert;
        int key = 0;
        int commandId = 0;
    };

    CMainScriptCommands();
    ~CMainScriptCommands();
    CMainScriptCommands(const CMainScriptCommands&) = delete;
    CMainScriptCommands& operator=(const CMainScriptCommands&) = delete;

    // Enters a command under its id (the next free id when it has none) and
    // its name, replacing what those keys held. Refused, with the "Too many
    // commands" message, when the main window's id range is used up: an id
    // past it would collide with the templates' and the window list's ids.
    bool RegisterScriptCommand(const platform::DispatchRef<CXCommand>& command);
    CXCommand* FindCommand(const QString& name) const;
    CXCommand* FindCommandById(int id) const;
    int NextCommandId() const noexcept { return m_nextCommandId; }
    // Every command of the name table, in name order.
    std::vector<CXCommand*> CommandsByName() const;
    // Every command of the id table, in id order, each with a reference.
    std::vector<platform::DispatchRef<CXCommand>> CommandsById() const;

    void InvalidateAccelerators() noexcept { m_acceleratorsStale = true; }
    bool AcceleratorsStale() const noexcept { return m_acceleratorsStale; }
    void BuildAccelerators();
    const std::vector<Accelerator>& Accelerators() const noexcept { return m_accelerators; }
    // The command a key press runs (the first entry with that key), or 0;
    // rebuilds the table first when it is stale.
    int TranslateKey(const platform::VirtualKeyPress& press);

    // Runs (code 0) or updates (code -1) the command of an id: 1 when
    // handled, 0 when not (an unknown or built-in id, a script that cannot
    // run). An update without an item answers 1.
    int RunScriptCommand(int id, int code, platform::CmdUI* ui);

    // The description (status prompt) or tool tip of a command; nothing when
    // it has none or the text is empty.
    std::optional<QString> GetCommandPrompt(int id) const;
    std::optional<QString> GetCommandToolTip(int id) const;

    // Ids whose toolbar buttons a script manages itself: their update
    // leaves the button as the script set it. The script tool bars register it.
    using ManagedButtonTest = std::function<bool(int id)>;
    void SetManagedButtonTest(ManagedButtonTest test) { m_managedButton = std::move(test); }

private:
    int RunCommand(CXCommand& command, int id);
    int UpdateCommand(CXCommand& command, int id, platform::CmdUI* ui);

    std::map<int, platform::DispatchRef<CXCommand>> m_commandsById; // holds the references
    std::map<QString, CXCommand*> m_commandsByName; // the same objects, compared with case
    int m_nextCommandId = FirstCommandId;
    std::vector<Accelerator> m_accelerators;
    QHash<quint32, int> m_acceleratorIndex; // key and flags to the first command with them
    bool m_acceleratorsStale = true;
    ManagedButtonTest m_managedButton;
};

// Offers every key press of the program's windows to the script commands'
// accelerators before any window or built-in shortcut sees it, as the main
// window's key translation does: a key that a command holds runs that
// command and goes no further. Shift+F10 opens the context menu of the
// window that has the focus. Installed on the application while the main
// window exists.
class CHotKeyFilter : public QObject {
    Q_OBJECT

public:
    using RunCommand = std::function<void(int id)>;

    CHotKeyFilter(CMainScriptCommands& commands, RunCommand run, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainScriptCommands& m_commands;
    RunCommand m_run;
};
