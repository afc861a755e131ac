/*
 * Works out one step of Indent or Unindent from the indent width; a width below 1 counts as 1.
 */
#include "editor/IndentRules.h"

QString IndentStepText(int indentWidth, bool indentWithSpaces)
{
    return indentWithSpaces ? QString(std::max(indentWidth, 1), QChar(u' ')) : QString(QChar(u'\t'));
}

int UnindentStepLength(QStringView line, int indentWidth)
{
    int taken = 0;
    while (taken < std::max(indentWidth, 1) && taken < line.size()) {
        const QChar c = line[taken];
        // With a width of 4, two blanks and a tab give 3: the tab ends the step early.
        if (c == u'\t')
            return taken + 1;
        if (c != u' ')
            break;
        ++taken;
    }
    return taken;
}
