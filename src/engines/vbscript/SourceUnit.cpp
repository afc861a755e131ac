/*
 * Indexes where each script line starts, so that LineText can turn a 1-based line number into its
 * text without the line break.
 */
#include "engines/vbscript/Ast.h"

namespace engines::vbscript {

void SourceUnit::IndexLines()
{
    lineStarts.assign(1, 0);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A CR followed by LF waits for the LF, so "a\r\nb" gives starts 0 and 3.
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            lineStarts.push_back(i + 1);
    }
}

QString SourceUnit::LineText(int line) const
{
    if (line < 1 || line > static_cast<int>(lineStarts.size()))
        return {};
    const int start = lineStarts[static_cast<std::size_t>(line - 1)];
    int end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.mid(start, end - start);
}

} // namespace engines::vbscript
