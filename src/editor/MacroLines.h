#pragma once

#include <QString>

// The find and replace commands' side of macro recording: whether a macro is
// being recorded, and the script lines they append, through the editor's
// macro recorder. Texts from the document or the user enter a line only as
// escaped string literals, so a quote, a backslash or a line break in a find
// text can never change what the recorded script does. UI thread.

bool IsMacroRecording();
void AppendMacroScript(const QString& text);

// "\tFind(...);\n" with the find text, the direction and the three options.
QString FindMacroLine(
    const QString& findWhat, bool forward, bool matchCase, bool wholeWord, bool regularExpression);
// "\tFindReplace(...);\n" with the texts and the four options.
QString FindReplaceMacroLine(const QString& findWhat, bool matchCase, bool wholeWord, bool regularExpression,
    bool smartReplace, const QString& replaceWith);
