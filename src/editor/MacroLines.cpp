/*
 * Builds the script calls that replay find and replace commands and passes them to the active
 * recorder, if there is one.
 */
#include "editor/MacroLines.h"

#include "base/ScriptLiterals.h"
#include "editor/MacroRecording.h"

using namespace Qt::StringLiterals;

namespace {

QString Word(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

} // namespace

bool IsMacroRecording()
{
    return ActiveMacroRecorder() != nullptr;
}

void AppendMacroScript(const QString& text)
{
    AppendMacroLine(text);
}

QString FindMacroLine(
    const QString& findWhat, bool forward, bool matchCase, bool wholeWord, bool regularExpression)
{
    // This arg() fills the markers in a single pass, so a "%2" inside the find text stays as it
    // is.
    return u"\tFind(%1, GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), %2, %3, %4, %5, \"\");\n"_s
        .arg(ScriptStringLiteral(findWhat), Word(forward), Word(matchCase), Word(wholeWord),
            Word(regularExpression));
}

QString FindReplaceMacroLine(const QString& findWhat, bool matchCase, bool wholeWord, bool regularExpression,
    bool smartReplace, const QString& replaceWith)
{
    // Starts from the selection's start, where FindMacroLine starts from its end; the script reads
    // both when it runs.
    return u"\tFindReplace(%1, GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, %2, %3, %4, "
           u"%5, %6);\n"_s.arg(ScriptStringLiteral(findWhat), Word(matchCase), Word(wholeWord),
               Word(regularExpression), Word(smartReplace), ScriptStringLiteral(replaceWith));
}
