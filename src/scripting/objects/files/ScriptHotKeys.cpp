/*
 * Reads and writes a script's hot key through one command that the main window looks up by name.
 * Both directions derive that name in CommandName, so a key that was set is found again by the
 * next read.
 */
#include "scripting/objects/files/ScriptHotKeys.h"

#include "base/MainFrameRequests.h"
#include "platform/automation/DispatchRef.h"
#include "scripting/objects/application/Command.h"

using namespace Qt::StringLiterals;

namespace {

const QString MainContext = u".main"_s;

QString CommandName(const QString& scriptPath)
{
    return scriptPath + u":hotkey"_s;
}

} // namespace

std::optional<CScriptHotKey> ScriptHotKey(const QString& scriptPath)
{
    const CXCommand* command = MainFrameRequests().LookupCommand(MainContext, CommandName(scriptPath));
    if (!command)
        return std::nullopt;
    return CScriptHotKey { command->GetAccelerator(), command->KeyCode(), command->Modifiers(),
        command->GetRunAsync() };
}

void SetScriptHotKey(const QString& scriptPath, const CScriptHotKey& hotKey)
{
    const QString name = CommandName(scriptPath);
    platform::DispatchRef<CXCommand> command(MainFrameRequests().LookupCommand(MainContext, name));
    // Remembered now, because command is filled either way below and only a newly made one has to
    // be registered.
    const bool found = bool(command);
    if (!found)
        command = platform::DispatchRef<CXCommand>(new CXCommand(name, scriptPath));
    command->SetAccelerator(hotKey.keyText);
    command->SetRunAsync(hotKey.runAsync);
    command->SetHotKey(true);
    // A new command that is refused leaves the main window's keys as they were, so there is
    // nothing to rebuild.
    if (!found && !MainFrameRequests().RegisterCommand(MainContext, command.get()))
        return;
    MainFrameRequests().InvalidateAccelerators(MainContext);
}
