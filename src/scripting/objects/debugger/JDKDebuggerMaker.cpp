/*
 * Checks a script's launch arguments, turns them into launch settings and returns the resulting
 * debugger as a script value. Both checks raise their script error before Launch runs, so bad
 * arguments never start a process or open a port.
 */
#include "scripting/objects/debugger/JDKDebuggerMaker.h"

#include "base/ScriptArguments.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/debugger/JDKDebugger.h"
#include "scripting/objects/links/ScriptUiLink.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

Variant MakeJDKDebugger(const CJDKDebuggerArguments& arguments)
{
    const QString cleanupScript = ResolveEventScriptPath(VariantToString(arguments.cleanupPath));
    if (cleanupScript.isEmpty())
        ThrowScriptError(u"Invalid onCleanupHandlerPath in call to %1"_s.arg(arguments.call));
    if (arguments.requireTool && !QFileInfo(arguments.toolPath).isFile())
        ThrowScriptError(
            u"Invalid toolpath of \"%1\" in call to %2"_s.arg(arguments.toolPath, arguments.call));
    // Without the script UI link the output stays null, which the settings take as the default
    // output.
    IScriptUiMembers* ui = ScriptUiMembers();
    CXJDKDebugger::LaunchSettings settings;
    settings.toolPath = arguments.toolPath;
    settings.commandLine = arguments.commandLine;
    settings.cleanupScript = cleanupScript;
    settings.mode = VariantToInt(arguments.mode, 0);
    settings.output = ui ? ui->OutputEditOf(arguments.output) : nullptr;
    settings.jpdaOptions = arguments.jpdaOptions;
    settings.queued = arguments.queued;
    const DispatchRef<CXJDKDebugger> debugger = CXJDKDebugger::Launch(settings);
    // With emptyUnlessStarted false the object is returned even after a failed launch, so the
    // script can still keep handler paths in it.
    if (arguments.emptyUnlessStarted && !debugger->IsStarted())
        return {};
    return Variant(DispatchPtr(debugger.get()));
}
