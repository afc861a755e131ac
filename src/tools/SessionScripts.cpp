/*
 * Wraps scripts as callbacks for a process session. The two factories return closures that own
 * what they need, because they are called later. Each call moves to the user-interface thread and
 * comes back once the script has run.
 */
#include "tools/SessionScripts.h"

#include "base/ScriptArguments.h"
#include "base/ScriptCalls.h"
#include "platform/MessageHub.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

SessionLineTest ScriptLineTest(const QString& scriptPath)
{
    return [scriptPath](const QString& line) {
        // Filled by reference from the inner lambda, so RunOnUiThread must have finished before
        // the return below. It stays false when the script's event cannot be invoked.
        bool answer = false;
        platform::MessageHub::Instance().RunOnUiThread([&] {
            const platform::Variant text(line);
            platform::Variant result;
            answer = InvokeOnEvent(scriptPath, &result, &text) && VariantToBool(result, false);
        });
        return answer;
    };
}

CommandCallback ScriptCommandCallback(platform::DispatchPtr function, platform::Variant value)
{
    return [function = std::move(function), value = std::move(value)](const QString& answer) {
        if (!function)
            return;
        platform::MessageHub::Instance().RunOnUiThread([&] {
            EnterScriptCall();
            platform::CallDefaultMember(*function, { platform::Variant(answer), value });
            LeaveScriptCall();
        });
    };
}

void RunSessionScript(const QString& scriptPath, const QString& text)
{
    if (scriptPath.isEmpty())
        return;
    platform::MessageHub::Instance().RunOnUiThread(
        [&] { RunScriptFileWithArg(scriptPath, platform::Variant(text)); });
}
