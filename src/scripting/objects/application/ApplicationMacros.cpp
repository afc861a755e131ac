#include "base/BrowserModule.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "base/ScriptCalls.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/debugger/JDKDebuggerMaker.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/Association.h"
#include "tools/MacroRecorder.h"

#include <QFileInfo>

using namespace platform;
using namespace Qt::StringLiterals;

// The recordings belong to the user-interface thread, where the editor feeds
// them; a script on a worker thread waits for its member to run there.

void CXApplication::InsertMacroLibraryCode(QString code)
{
    RunOnUiThread([&] {
        if (CMacroRecorder* recorder = CMacroRecorder::Active())
            recorder->AppendLibraryCode(code);
    });
}

void CXApplication::InsertMacroCode(QString code)
{
    RunOnUiThread([&] {
        if (CMacroRecorder* recorder = CMacroRecorder::Active())
            recorder->AppendScript(code);
    });
}

void CXApplication::PauseResumeMacroRecord(bool pause)
{
    RunOnUiThread([&] {
        CMacroRecorder* recorder = CMacroRecorder::Active();
        if (!recorder)
            return;
        bool closeGroups = true;
        if (pause)
            recorder->Pause();
        else
            closeGroups = recorder->Resume();
        // The edits on either side of a pause must not share an undo step:
        // undoing one would cut the script back past the other.
        if (closeGroups)
            CloseEditorUndoGroups();
    });
}

bool CXApplication::StartMacroRecord()
{
    bool started = false;
    RunOnUiThread([&] {
        if (CMacroRecorder::Active())
            return;
        CMacroRecorder::Push();
        SendMainFrameMessage(WM_IDE_MACRO_RECORD, 0, 1);
        started = true;
    });
    return started;
}

Variant CXApplication::EndMacroRecord()
{
    bool ended = false;
    CMacroRecorder::Result result;
    RunOnUiThread([&] {
        const CMacroRecorder* recorder = CMacroRecorder::Active();
        if (!recorder)
            return;
        const bool outermost = !recorder->IsNested();
        result = CMacroRecorder::EndActive();
        if (outermost)
            SendMainFrameMessage(WM_IDE_MACRO_RECORD, 0, 0);
        ended = true;
    });
    if (!ended)
        return {};
    DispatchRef<CXAssociation> pair(new CXAssociation);
    pair->SetKeyAndValueText(result.script, result.libraryCode);
    return Variant(DispatchPtr(pair));
}

void CXApplication::DoNotRecordDoCommand(QString scriptPath)
{
    ::DoNotRecordDoCommand(scriptPath);
}

namespace {

// Asks the active recording on the user-interface thread; false without one.
bool AskActiveRecording(bool (CMacroRecorder::*question)() const noexcept)
{
    bool answer = false;
    RunOnUiThread([&] {
        const CMacroRecorder* recorder = CMacroRecorder::Active();
        answer = recorder && (recorder->*question)();
    });
    return answer;
}

} // namespace

bool CXApplication::InMacroRecord()
{
    return AskActiveRecording(&CMacroRecorder::IsActive);
}

bool CXApplication::MacroRecordPaused()
{
    return AskActiveRecording(&CMacroRecorder::IsPaused);
}

Variant CXApplication::CreateRecordMacroContext(QString)
{
    // A nested context records on its own until it ends; the main window's
    // indicator stays as the outer recording set it.
    RunOnUiThread([] { CMacroRecorder::Push(); });
    return {};
}

Variant CXApplication::NewCLDebugger(
    QString toolPath, QString arguments, QString cleanupHandler, Variant option, Variant output)
{
    CJDKDebuggerArguments launch;
    launch.call = u"newCLDebugger"_s;
    launch.toolPath = toolPath;
    launch.commandLine = arguments;
    launch.cleanupPath = Variant(cleanupHandler);
    launch.mode = option;
    launch.output = output;
    launch.queued = true;
    launch.emptyUnlessStarted = false;
    launch.requireTool = true;
    return MakeJDKDebugger(launch);
}

// The script debugger is not part of the program: it answers empty.

Variant CXApplication::NewScriptDebugger(QString)
{
    return {}; // makes no object
}

// The page's generator writes it first (its own "generate.script" by
// default); then it opens in a viewer window of its own, whose page reads
// the argument as `window.external.parameters`.
void CXApplication::ShowGeneratedPage(Variant pagePath, Variant generatorScript, Variant argument)
{
    const QString page = VariantToText(QString(), pagePath);
    if (page.isEmpty())
        return;
    QString generator = VariantToText(QString(), generatorScript);
    if (generator.isEmpty())
        generator = QFileInfo(page).absolutePath() + u"/generate.script"_s;
    RunOnUiThread([&] {
        if (QFileInfo(generator).isFile()) {
            const Variant pageArgument(page);
            Variant generated;
            RunScriptFunction(u"Generate"_s, generator, &generated, &pageArgument);
        }
        BrowserModule().OpenWebBrowserPage(page, &argument);
    });
}
