/*
 * Looks the recorder up afresh on each call, so a line is dropped silently when no recorder is
 * linked or the one found is not recording.
 */
#include "editor/MacroRecording.h"

#include "editor/EditorLinks.h"

using namespace Qt::StringLiterals;

CMacroRecorderSink* ActiveMacroRecorder()
{
    const auto& macroRecorder = EditorLinks().macroRecorder;
    CMacroRecorderSink* recorder = macroRecorder ? macroRecorder() : nullptr;
    return recorder && recorder->IsRecording() ? recorder : nullptr;
}

void AppendMacroLine(const QString& line)
{
    if (CMacroRecorderSink* recorder = ActiveMacroRecorder())
        recorder->AppendScript(line);
}
