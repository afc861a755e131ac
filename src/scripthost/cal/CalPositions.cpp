#include "scripthost/cal/CalPositions.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Generated code is indented inside its function, so a line that begins a
// function or closes one at the left margin is the edge of a section. Above
// it the position comments describe another section: code copied unchanged
// (script blocks, libraries) has none of its own and must not borrow them.
bool IsSectionEdge(const QString& line)
{
    return line.startsWith(u"function "_s) || line.startsWith(u'}');
}

} // namespace

std::optional<CCALTemplatePosition> CalTemplatePosition(const QString& programText, int lineIndex)
{
    static const QRegularExpression comment(uR"re(^\s*// File: "(.*)" line (-?\d+)\r?$)re"_s);
    const QStringList lines = programText.split(u'\n');
    for (int index = std::min<int>(lineIndex, int(lines.size()) - 1); index >= 0; --index) {
        const QRegularExpressionMatch match = comment.match(lines[index]);
        if (match.hasMatch() && !match.captured(1).isEmpty())
            return CCALTemplatePosition { match.captured(1), match.captured(2).toInt() };
        if (IsSectionEdge(lines[index]))
            return std::nullopt;
    }
    return std::nullopt;
}
