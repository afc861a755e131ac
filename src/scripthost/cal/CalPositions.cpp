#include "scripthost/cal/CalPositions.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

std::optional<CCALTemplatePosition> CalTemplatePosition(const QString& programText, int lineIndex)
{
    static const QRegularExpression comment(uR"re(^\s*// File: "(.*)" line (-?\d+)\r?$)re"_s);
    const QStringList lines = programText.split(u'\n');
    for (int index = std::min<int>(lineIndex, int(lines.size()) - 1); index >= 0; --index) {
        const QRegularExpressionMatch match = comment.match(lines[index]);
        if (match.hasMatch() && !match.captured(1).isEmpty())
            return CCALTemplatePosition { match.captured(1), match.captured(2).toInt() };
    }
    return std::nullopt;
}
