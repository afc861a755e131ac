/*
 * Finds a class's source file and translates between code positions and source lines. The
 * translations expect a table from SortedLineTable: RowAt searches it by halves, and
 * MSJLineForPosition and LineStepRange rest on the row it finds. CodePositionForLine and
 * MethodSpansLine scan the rows instead, because lines need not rise with the code position.
 */
#include "debuggers/msj/MSJSourceLines.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

std::optional<QString> FindMSJSourceFile(const QString& className, const QStringList& sourceFolders)
{
    if (className.isEmpty() || (className.size() > 1 && className.at(1) == u':'))
        return std::nullopt;
    // The class a.Outer$Inner is looked for as a/Outer.java.
    QString relative = className.section(u'$', 0, 0);
    relative.replace(u'.', u'/');
    relative += u".java"_s;
    for (QString folder : sourceFolders) {
        folder.replace(u'\\', u'/');
        if (folder.isEmpty())
            continue;
        const QString candidate = folder.endsWith(u'/') ? folder + relative : folder + u'/' + relative;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> FindMSJSourceFile(IVmClassField& classField, const QStringList& sourceFolders)
{
    const std::optional<QString> name = classField.ClassName();
    return name ? FindMSJSourceFile(*name, sourceFolders) : std::nullopt;
}

std::vector<CVmLineEntry> SortedLineTable(IVmMethodField& method)
{
    const std::shared_ptr<IVmEnumerator<CVmLineEntry>> rows = method.LineTable();
    if (!rows)
        return {};
    rows->Reset();
    std::vector<CVmLineEntry> table = rows->Next(rows->Count());
    // Stable, so rows with the same position keep the method's order and RowAt picks the last of
    // them.
    std::stable_sort(table.begin(), table.end(),
        [](const CVmLineEntry& a, const CVmLineEntry& b) { return a.codePosition < b.codePosition; });
    return table;
}

namespace {

// The index of the row with the greatest position not above the given one.
std::optional<std::size_t> RowAt(const std::vector<CVmLineEntry>& table, std::uint16_t codePosition)
{
    // Finds the first row above the position; the one before it is wanted. With rows at 0, 5 and
    // 9, position 6 finds the row at 9 and the result is index 1.
    const auto after = std::upper_bound(table.begin(), table.end(), codePosition,
        [](std::uint16_t position, const CVmLineEntry& row) { return position < row.codePosition; });
    if (after == table.begin())
        return std::nullopt;
    return std::size_t(after - table.begin()) - 1;
}

} // namespace

int MSJLineForPosition(const std::vector<CVmLineEntry>& table, std::uint16_t codePosition)
{
    const std::optional<std::size_t> row = RowAt(table, codePosition);
    return row ? table[*row].line : 1;
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> LineStepRange(
    const std::vector<CVmLineEntry>& table, std::uint16_t codePosition)
{
    const std::optional<std::size_t> row = RowAt(table, codePosition);
    if (!row)
        return std::nullopt;
    // The last row's line runs to the end of the method's code.
    if (*row + 1 == table.size())
        return std::pair { codePosition, std::numeric_limits<std::uint16_t>::max() };
    // With rows at 0, 5 and 9, a step from 6 covers 6 to 8 and so ends before the next row's code.
    const std::uint16_t end = table[*row + 1].codePosition;
    return std::pair { codePosition, codePosition < end ? std::uint16_t(end - 1) : end };
}

std::optional<std::uint16_t> CodePositionForLine(const std::vector<CVmLineEntry>& table, int line)
{
    const CVmLineEntry* best = nullptr;
    for (const CVmLineEntry& row : table) {
        if (row.line >= line && (!best || row.line < best->line))
            best = &row; // the table is in code order: the first row of a line is its start
    }
    if (!best)
        return std::nullopt;
    return best->codePosition;
}

bool MethodSpansLine(const std::vector<CVmLineEntry>& table, int line)
{
    if (table.empty())
        return false;
    // The first and last row need not hold the lowest and highest line, as the order is by code
    // position.
    const auto [low, high] = std::minmax_element(table.begin(), table.end(),
        [](const CVmLineEntry& a, const CVmLineEntry& b) { return a.line < b.line; });
    return low->line <= line && line <= high->line;
}
