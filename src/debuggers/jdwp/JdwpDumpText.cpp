/*
 * Lays out a toString() result by splitting it at commas and tracking the bracket depth, with one
 * tab for each level.
 */
#include "debuggers/jdwp/JdwpDumpText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString Indented(int level, QStringView text)
{
    QString line(level, u'\t');
    line += text;
    return line + u"\r\n"_s;
}

} // namespace

QString ToStringDumpText(const QString& heading, const QString& result)
{
    QString text = heading + u"\r\n"_s;
    if (!result.contains(u'['))
        return text + result + u"\r\n"_s;
    // For "[a, b]" the pieces are "[a" and " b]". The first writes an empty line, "[" and then
    // "a," one tab in; the second writes " b," at that depth and "]" back at the margin.
    const QStringList pieces = result.split(u',');
    // A bound on the layout of a result whose brackets never close.
    const qsizetype limit = heading.size() + 10 * pieces.size() + result.size() + 256;
    int level = 0;
    for (const QString& piece : pieces) {
        // Tested between pieces, so a piece once begun is written to its end.
        if (text.size() >= limit)
            break;
        QStringView rest = piece;
        for (qsizetype open = rest.indexOf(u'['); open >= 0; open = rest.indexOf(u'[')) {
            text += Indented(level, rest.left(open));
            text += Indented(level++, u"[");
            rest = rest.mid(open + 1);
        }
        if (rest.isEmpty())
            continue;
        const qsizetype closers = rest.count(u']');
        const qsizetype close = rest.indexOf(u']');
        text += Indented(level, (close < 0 ? rest : rest.left(close)).toString() + u',');
        for (qsizetype i = 0; i < closers; ++i) {
            // Surplus closing brackets leave the level at 0.
            level = std::max(0, level - 1);
            text += Indented(level, u"]");
        }
    }
    return text;
}
