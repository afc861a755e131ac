#include "tools/ErrorLine.h"

#include "base/NamedFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Names longer than this are no file names in the Java and colon forms.
constexpr qsizetype MaxNameLength = 260;
// The own form looks for its quotes and numbers only this far into the line.
constexpr qsizetype OwnFormReach = 520;

// Up to four numbers "a:b:c:d" read at `at` as the C library's "%d" reads
// them (blanks, a sign, digits); reading stops at the first that fails.
// None when a number does not fit an int: "%d" would give an undefined
// value there, and a line or column beyond it leads nowhere.
struct CNumbers {
    std::array<int, 4> value { -1, -1, -1, -1 };
    int count = 0;
};

std::optional<CNumbers> ReadNumbers(QStringView text, qsizetype at)
{
    CNumbers numbers;
    for (; numbers.count < 4; ++numbers.count) {
        if (numbers.count > 0) {
            if (at >= text.size() || text[at] != u':')
                break;
            ++at;
        }
        while (at < text.size() && text[at].isSpace())
            ++at;
        const qsizetype start = at;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            ++at;
        const qsizetype digits = at;
        qint64 value = 0;
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
            value = value * 10 + (text[at].unicode() - u'0');
            if (value > std::numeric_limits<int>::max())
                return std::nullopt;
        }
        if (at == digits)
            break;
        numbers.value[std::size_t(numbers.count)] = int(text[start] == u'-' ? -value : value);
    }
    return numbers;
}

// A relative name read against the folder of the command that wrote it.
QString InFolder(const QString& name, const QString& folder)
{
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir::cleanPath(QDir(folder).filePath(name));
}

std::optional<CErrorLineTarget> LineTarget(const QString& path, int line)
{
    CErrorLineTarget target;
    target.path = path;
    target.line = line;
    return target;
}

std::optional<CErrorLineTarget> OwnForm(const QString& text, const QString& folder)
{
    const qsizetype open = text.indexOf(u'"');
    if (open < 0 || open > OwnFormReach)
        return std::nullopt;
    const qsizetype close = text.indexOf(u'"', open + 1);
    if (close < 0 || close > OwnFormReach)
        return std::nullopt;
    QString path = text.mid(open + 1, close - open - 1);
    if (path.startsWith(u'@'))
        path = ExpandLeadingFolderAlias(path);
    path = InFolder(path, folder);
    qsizetype at = close + 1;
    while (at < text.size() && at <= OwnFormReach && !text[at].isDigit())
        ++at;
    const std::optional<CNumbers> numbers = ReadNumbers(text, at);
    if (!numbers)
        return std::nullopt;
    const auto [a, b, c, d] = numbers->value;
    if (a < 0)
        return std::nullopt;
    if (b >= 1 && c >= 1 && d >= 0) {
        // The range counts lines from 1: a start on line 0 is before the text.
        if (a < 1)
            return std::nullopt;
        return CErrorLineTarget { path, CErrorLineTarget::Show::Range, a, { a - 1, b }, { c - 1, d } };
    }
    return LineTarget(path, a);
}

// One number: that line (at least `minimumLine`); four: a range of columns
// whose end column is included, its lines held to the same minimum and its
// columns not negative; two or three: no target.
std::optional<CErrorLineTarget> ColonNumbers(
    const QString& path, const std::optional<CNumbers>& numbers, int minimumLine)
{
    if (!numbers)
        return std::nullopt;
    const auto [a, b, c, d] = numbers->value;
    if (numbers->count == 1)
        return a >= minimumLine ? LineTarget(path, a) : std::nullopt;
    if (numbers->count == 4) {
        if (a < minimumLine || c < minimumLine || b < 0 || d < 0 || d == std::numeric_limits<int>::max())
            return std::nullopt;
        return CErrorLineTarget { path, CErrorLineTarget::Show::Columns, a, { a, b }, { c, d + 1 } };
    }
    return std::nullopt;
}

std::optional<CErrorLineTarget> JavaColonForm(const QString& text, qsizetype at, const QString& folder)
{
    QString path = text.left(at + 5);
    if (path.size() >= MaxNameLength || !ResolveErrorFile(path, folder))
        return std::nullopt;
    const qsizetype numberAt = at + 6;
    if (numberAt >= text.size() || !text[numberAt].isDigit())
        return std::nullopt;
    return ColonNumbers(path, ReadNumbers(text, numberAt), 1);
}

std::optional<CErrorLineTarget> JavaParenthesisForm(const QString& text, qsizetype at, const QString& folder)
{
    const qsizetype numberAt = at + 6;
    if (numberAt >= text.size() || !text[numberAt].isDigit())
        return std::nullopt;
    QString path = text.left(at + 5);
    if (path.size() >= MaxNameLength || !ResolveErrorFile(path, folder))
        return std::nullopt;
    const std::optional<CNumbers> numbers = ReadNumbers(text, numberAt);
    if (!numbers || numbers->value[0] < 0)
        return std::nullopt;
    return LineTarget(path, numbers->value[0]);
}

// gcc and clang: "<file>:<line>:<column>: " with the file first on the line.
std::optional<CErrorLineTarget> CompilerForm(const QString& text, const QString& folder)
{
    static const QRegularExpression form(u"^\\s*([^:]+):(\\d+):(\\d+):"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString path = match.captured(1);
    if (path.size() >= MaxNameLength || !ResolveErrorFile(path, folder))
        return std::nullopt;
    bool fits = false;
    const int line = match.captured(2).toInt(&fits);
    if (!fits)
        return std::nullopt;
    // The caret goes to the column the compiler names (counted from 1, as display columns).
    const int column = std::clamp(match.captured(3).toInt() - 1, 0, std::numeric_limits<int>::max() - 1);
    return CErrorLineTarget { path, CErrorLineTarget::Show::Columns, line, { line, column },
        { line, column } };
}

std::optional<CErrorLineTarget> GenericForm(const QString& text, const QString& folder)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const qsizetype parenthesis = text.indexOf(u'(', dot);
    const qsizetype colon = text.indexOf(u':', dot);
    const qsizetype comma = text.indexOf(u',', dot);
    qsizetype nameStart = 0;
    while (nameStart < text.size()
        && (text[nameStart].isSpace() || text[nameStart].category() == QChar::Other_Control))
        ++nameStart;
    if (parenthesis >= 0 && (colon < 0 || parenthesis < colon || (comma >= 0 && parenthesis < comma))) {
        QString path = text.mid(nameStart, parenthesis - nameStart);
        if (path.isEmpty() || !ResolveErrorFile(path, folder) || text.mid(parenthesis + 1).isEmpty())
            return std::nullopt;
        const std::optional<CNumbers> numbers = ReadNumbers(text, parenthesis + 1);
        const qsizetype close = text.indexOf(u')', parenthesis);
        if (!numbers || numbers->count != 1 || close < 0 || numbers->value[0] < 0)
            return std::nullopt;
        return LineTarget(path, numbers->value[0]);
    }
    if (colon < 0)
        return std::nullopt;
    QString path = text.mid(nameStart, colon - nameStart);
    if (path.size() >= MaxNameLength || !ResolveErrorFile(path, folder))
        return std::nullopt;
    return ColonNumbers(path, ReadNumbers(text, colon + 1), 0);
}

} // namespace

bool ResolveErrorFile(QString& name, const QString& folder)
{
    if (const QString path = InFolder(name, folder); !path.isEmpty() && QFileInfo::exists(path)) {
        name = path;
        return true;
    }
    QStringView rest = QStringView(name).trimmed();
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close >= 0 && close + 1 < rest.size()) {
            const QStringView after = rest.mid(close + 1).trimmed();
            if (!after.isEmpty())
                name = after.toString();
        }
    } else if (!rest.isEmpty()) {
        name = rest.toString();
    }
    name = InFolder(name, folder);
    return !name.isEmpty() && QFileInfo::exists(name);
}

std::optional<CErrorLineTarget> ParseErrorLine(const QString& text, const QString& folder)
{
    if (text.startsWith(u"File"))
        return OwnForm(text, folder);
    if (const qsizetype at = text.indexOf(u".java:"); at >= 0)
        return JavaColonForm(text, at, folder);
    if (const qsizetype at = text.indexOf(u".java("); at >= 0)
        return JavaParenthesisForm(text, at, folder);
    if (std::optional<CErrorLineTarget> compiler = CompilerForm(text, folder))
        return compiler;
    return GenericForm(text, folder);
}
