#include "platform/grammar/SyntaxErrorReport.h"

#include <algorithm>

namespace platform::grammar {

namespace {

// The start of the line before the one that starts at `lineStart`: the
// character after the line feed that precedes the previous line break, or the
// start of the text.
const char16_t* PreviousLineStart(const char16_t* textStart, const char16_t* lineStart)
{
    const char16_t* scan = lineStart - 1; // the line feed (or the last character) of the break
    while (scan > textStart) {
        --scan;
        if (*scan == u'\n')
            return scan + 1;
    }
    return textStart;
}

QString CaretLine(int length)
{
    if (length < 1 || length > MaxCaretLength)
        return {};
    QString caret(length - 1, u'-');
    caret.append(u'^');
    return caret;
}

} // namespace

SyntaxErrorReport BuildSyntaxErrorReport(QStringView message, const SyntaxErrorPlace& place, int tabWidth)
{
    const char16_t* lineStart = place.lineStart;
    int line = place.line;
    while (place.tokenStart < lineStart && lineStart > place.textStart) {
        lineStart = PreviousLineStart(place.textStart, lineStart);
        --line;
    }
    const char16_t* lineEnd = lineStart;
    while (*lineEnd != u'\0' && *lineEnd != u'\r')
        ++lineEnd;
    const QStringView source(lineStart, lineEnd - lineStart);
    const qsizetype column = place.tokenStart - lineStart;

    qsizetype tabs = 0;
    while (tabs < source.size() && source[tabs] == u'\t')
        ++tabs;
    const qsizetype indent = qsizetype(std::max(tabWidth, 1)) * tabs;

    SyntaxErrorReport report;
    report.line = line;
    report.text.reserve(message.size() + indent + source.size() + 260);
    report.text.append(message);
    report.text.append(QString(indent, u' '));
    report.text.append(source.mid(tabs));
    report.text.append(u'\n');
    const qsizetype caretLength = indent - tabs + column + 1;
    report.text.append(caretLength > MaxCaretLength ? QString() : CaretLine(int(caretLength)));
    report.text.append(u'\n');
    return report;
}

} // namespace platform::grammar
