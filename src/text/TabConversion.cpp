/*
 * Measures leading white space and converts between tabs and spaces. ExpandTabs and SpacesToTabs
 * keep a running column and work with tab stops, while indent levels come from IndentLevelOf,
 * which gives a tab a full indent width wherever it stands. Both IndentColumns overloads go
 * through that template and hand it a way to read one unit.
 */
#include "text/TabConversion.h"

#include "text/TextLine.h"

namespace {

// The width of the stored text up to its first NUL.
qsizetype UsableLength(QStringView text) noexcept
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text.size() : nul;
}

bool IsPairAt(QStringView text, qsizetype i) noexcept
{
    // Callers append both halves and count one column; a lone surrogate goes through as an
    // ordinary unit.
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

} // namespace

bool IsIndentWhiteSpace(QChar c) noexcept
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D) || u == 0x3000;
}

int LeadingWhiteSpaceLength(QStringView text) noexcept
{
    qsizetype i = 0;
    while (i < text.size() && IsIndentWhiteSpace(text[i]))
        ++i;
    return int(i);
}

int LeadingWhiteSpaceLength(const CTextLine& line) noexcept
{
    int i = 0;
    while (i < line.Length() && IsIndentWhiteSpace(QChar(line.CharAt(i))))
        ++i;
    return i;
}

QString ExpandTabs(QStringView text, int tabWidth, int startColumn)
{
    // A width below 1 would divide by zero; such a tab takes one column.
    tabWidth = std::max(tabWidth, 1);
    const qsizetype length = UsableLength(text);
    QString result;
    result.reserve(length + length / 2);
    int column = startColumn;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (c == u'\t') {
            // With width 4 and column 6 this gives 2 spaces, up to column 8; on a stop it gives
            // the full 4.
            const int spaces = tabWidth - column % tabWidth;
            result.append(QString(spaces, u' '));
            column += spaces;
            continue;
        }
        result.append(c);
        if (IsPairAt(text, i))
            result.append(text[++i]);
        ++column;
    }
    return result;
}

namespace {

// IndentColumns over `length` units that `unitAt` reads.
template <typename UnitAt>
int IndentLevelOf(int length, UnitAt unitAt, bool* canonical, int indentWidth, bool tabsAsSpaces)
{
    indentWidth = std::max(indentWidth, 1);
    int count = 0;
    int characters = 0;
    bool allSpaces = true;
    bool allTabs = true;
    for (; characters < length && IsIndentWhiteSpace(unitAt(characters)); ++characters) {
        const bool tab = unitAt(characters) == u'\t';
        count += tab ? indentWidth : 1;
        allSpaces = allSpaces && unitAt(characters) == u' ';
        allTabs = allTabs && tab;
    }
    // Rounds up: two spaces and a tab at width 4 count 2 + 4 = 6, so the level is (6 + 3) / 4 = 2.
    const int level = (count + indentWidth - 1) / indentWidth;
    // Text without leading white space is canonical either way, as both flags are still true and
    // the counts are 0.
    if (canonical) {
        *canonical = count % indentWidth == 0
            && (tabsAsSpaces ? allSpaces && characters == level * indentWidth
                             : allTabs && characters == level);
    }
    return level;
}

} // namespace

int IndentColumns(QStringView text, bool* canonical, int indentWidth, bool tabsAsSpaces)
{
    return IndentLevelOf(
        int(text.size()), [text](int at) { return text[at]; }, canonical, indentWidth, tabsAsSpaces);
}

int IndentColumns(const CTextLine& line, int indentWidth)
{
    // A line that keeps its units in one row is read there: one look-up of
    // the storage for the line instead of one for each unit. Every line of
    // a script region asks for the indent of the line its region opens on.
    const int length = line.Length();
    // An empty line has no unit at 0 to ask a run for, so it takes the last path, which gives
    // level 0.
    if (length > 0 && !line.KeepsPieces()) {
        const CStoredRun run = line.StoredRunAt(0);
        if (run.latin1) {
            // Without the step through uchar, a byte from 0x80 up would be sign-extended where
            // char is signed, and read as a different character.
            return IndentLevelOf(
                length, [&run](int at) { return QChar(char16_t(uchar(run.data[at]))); }, nullptr, indentWidth,
                false);
        }
        const auto* units = reinterpret_cast<const char16_t*>(run.data);
        return IndentLevelOf(
            length, [units](int at) { return QChar(units[at]); }, nullptr, indentWidth, false);
    }
    return IndentLevelOf(
        length, [&line](int at) { return QChar(line.CharAt(at)); }, nullptr, indentWidth, false);
}

QString SpacesToTabs(QStringView text, int tabWidth, ConvertScope scope)
{
    const qsizetype length = UsableLength(text);
    if (tabWidth < 2 || tabWidth > 8)
        return text.first(length).toString();
    // Eight spaces, as many as the widest tab let through above, since `first(tabWidth)` must not
    // ask for more than there are.
    const QStringView spaces = u"        ";
    QString result;
    result.reserve(length);
    int column = 0;
    qsizetype i = 0;
    while (i < length) {
        if (scope == ConvertScope::LeadingWhiteSpace && !IsIndentWhiteSpace(text[i])) {
            result.append(text.sliced(i, length - i));
            break;
        }
        // Only a full run on a stop is replaced: at width 4 over the whole line, "ab" and six
        // spaces keep two spaces up to column 4, and the other four become one tab.
        if (column % tabWidth == 0 && text.sliced(i, length - i).startsWith(spaces.first(tabWidth))) {
            result.append(u'\t');
            i += tabWidth;
            column += tabWidth;
            continue;
        }
        result.append(text[i]);
        if (IsPairAt(text, i))
            result.append(text[++i]);
        ++i;
        ++column;
    }
    return result;
}
