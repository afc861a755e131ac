#include "scripthost/ScriptingStartup.h"

#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/vbscript/VBScriptEngine.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "platform/Sync.h"
#include "scripthost/BreakpointTable.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"

#include <QFileInfo>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_startupComplete { false };
std::atomic<bool> g_noStartupScript { false };
std::atomic<bool> g_cleanupDone { false };

// The script objects' program-wide tables (map files, globals): both frees save and free them.
void RunTablesCleanup()
{
    if (const std::function<void()> cleanup = ScriptHostLinks().freeScriptTables)
        cleanup();
}

const QString OnInit = u"\\EventHandlers\\Startup\\onInit.script"_s;
const QString OnPreStartup = u"\\EventHandlers\\Startup\\onPreStartup.script"_s;
const QString OnStartup = u"\\EventHandlers\\Startup\\onStartup.script"_s;
const QString OnRestore = u"\\EventHandlers\\Startup\\onRestore.script"_s;
const QString OnPreCleanup = u"\\EventHandlers\\Cleanup\\onPreCleanup.script"_s;
const QString OnCleanup = u"\\EventHandlers\\Cleanup\\onCleanup.script"_s;

// The script of a runner, when its file exists.
std::optional<QString> ExistingScript(const QString& suffix)
{
    return ResolveScriptFile(StartupScriptPath(suffix));
}

void ReportMissingScripts()
{
    WriteOutputText(
        u"Error: You are missing one or more script files. You will need to reinstall %1 to fix this problem\r\n"_s
            .arg(platform::MessageBoxCaption()),
        OUTPUT_APPEND_STREAM);
}

void RunRequiredNotify(const QString& suffix)
{
    if (const std::optional<QString> path = ExistingScript(suffix))
        InvokeOnNotifyText(*path, QString());
    else
        ReportMissingScripts();
}

} // namespace

QString StartupScriptPath(const QString& suffix)
{
    const QString written
        = platform::PathHelpers::Join(GetToolsFolder(), platform::PathHelpers::NormalizeSeparators(suffix));
    return platform::PathHelpers::FindProgramFile(written).value_or(written);
}

void RegisterScriptEngines()
{
    engines::JScriptEngine::Register();
    engines::RegisterVBScriptEngine();
}

void InitScriptGlobals()
{
    ReserveScriptCache(1000);
    // The find settings object (published as the script global
    // "FindParameters" and loaded from its saved state) is made by the
    // script objects right after this, since it lives above this layer.
}

void FreeScriptGlobals()
{
    // The table clean-up saves the find settings; the editor-object table
    // is freed here once it exists.
    RunTablesCleanup();
    DeleteAllScriptCacheEntries();
    ClearDoNotRecordPaths();
}

void RunOnInitScript()
{
    RunRequiredNotify(OnInit);
}

void RunOnPreStartupScript()
{
    RunRequiredNotify(OnPreStartup);
}

void RunOnStartupScript()
{
    const std::optional<QString> path = ExistingScript(OnStartup);
    if (!path) {
        g_startupComplete = true;
        g_noStartupScript = true;
        return;
    }
    InvokeOnNotifyText(*path, QString());
    g_startupComplete = true;
    PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
}

void RunOnRestoreScript()
{
    if (const std::optional<QString> path = ExistingScript(OnRestore))
        InvokeOnNotifyText(*path, QString());
}

bool RunOnPreCleanupScript()
{
    const std::optional<QString> path = ExistingScript(OnPreCleanup);
    if (!path)
        return true;
    if (InvokeOnEvent(*path, nullptr))
        return true;
    // A broken or incomplete clean-up script must not make the program
    // impossible to close: the user decides.
    return platform::DoMessageBox(u"The clean-up script \"%1\" did not run its OnEvent() function.\n"
                                  "Close %2 anyway?"_s.arg(*path, platform::MessageBoxCaption()),
               platform::MB_YESNO)
        == platform::IDYES;
}

void RunOnCleanupAndStopScripting()
{
    // The close handler and the end of the session both ask; it runs once.
    if (g_cleanupDone.exchange(true))
        return;
    if (const std::optional<QString> path = ExistingScript(OnCleanup))
        InvokeOnNotifyText(*path, QString());
    SetScriptingStopped();
    // The script objects' clean-up frees the Application object's event and
    // notification tables and ends the scheduled calls.
    FreeScriptObjects();
}

void FreeScriptObjects()
{
    // In order, as each table comes to exist: the DTD cache (FreeDtdCache).
    CScriptSite::ReleaseSharedScriptObjects();
    if (const std::function<void()> release = ScriptHostLinks().releaseBrowserObjects)
        release();
    DeleteAllScriptCacheEntries();
    // The table clean-up saves the find settings; the preference map files
    // and the dynamic menus follow here once they exist.
    RunTablesCleanup();
    RemoveAllBreakpoints();
    // The Host's popup menus and the editor-object table follow here.
    ClearDoNotRecordPaths();
}

bool IsStartupComplete()
{
    return g_startupComplete;
}

bool HasNoStartupScript()
{
    return g_noStartupScript;
}
