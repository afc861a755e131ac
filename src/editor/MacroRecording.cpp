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

QString ScriptStringLiteral(QStringView text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            literal += u"\\\\"_s;
            break;
        case u'"':
            literal += u"\\\""_s;
            break;
        case u'\t':
            literal += u"\\t"_s;
            break;
        case u'\n':
            literal += u"\\n"_s;
            break;
        case u'\r':
            literal += u"\\r"_s;
            break;
        default:
            // Other control characters, and the line and paragraph
            // separators that end a JavaScript line, as escapes.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0x7F)
                literal += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
            else
                literal += c;
        }
    }
    literal += u'"';
    return literal;
}
