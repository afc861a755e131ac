#include "editor/MacroRecording.h"

using namespace Qt::StringLiterals;

namespace {

CMacroRecorderSink*& Recorder()
{
    static CMacroRecorderSink* recorder = nullptr;
    return recorder;
}

} // namespace

void SetMacroRecorder(CMacroRecorderSink* recorder)
{
    Recorder() = recorder;
}

CMacroRecorderSink* ActiveMacroRecorder()
{
    CMacroRecorderSink* recorder = Recorder();
    return recorder && recorder->IsRecording() ? recorder : nullptr;
}

void AppendMacroLine(const QString& line)
{
    if (CMacroRecorderSink* recorder = ActiveMacroRecorder())
        recorder->AppendScript(line);
}
