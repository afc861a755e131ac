#include "editor/MacroLines.h"

#include "scripting/host/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

QString Word(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

} // namespace

bool IsMacroRecording()
{
    const IDoCommandRecorder* recorder = DoCommandRecorder();
    return recorder && recorder->IsRecordingScripts();
}

void AppendMacroScript(const QString& text)
{
    if (IDoCommandRecorder* recorder = DoCommandRecorder(); recorder && recorder->IsRecordingScripts())
        recorder->AppendScript(text);
}

QString MacroStringLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        case 0x2028: // line and paragraph separators end a script line too
            out += u"\\u2028"_s;
            break;
        case 0x2029:
            out += u"\\u2029"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString FindMacroLine(const QString& findWhat, bool forward, bool matchCase, bool wholeWord, bool regularExpression)
{
    return u"\tFind(\"%1\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), %2, %3, %4, %5, \"\");\n"_s.arg(
        MacroStringLiteral(findWhat), Word(forward), Word(matchCase), Word(wholeWord), Word(regularExpression));
}

QString FindReplaceMacroLine(const QString& findWhat, bool matchCase, bool wholeWord, bool regularExpression,
                             bool smartReplace, const QString& replaceWith)
{
    return u"\tFindReplace(\"%1\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, %2, %3, %4, "
           u"%5, \"%6\");\n"_s.arg(MacroStringLiteral(findWhat), Word(matchCase), Word(wholeWord),
                                   Word(regularExpression), Word(smartReplace), MacroStringLiteral(replaceWith));
}
