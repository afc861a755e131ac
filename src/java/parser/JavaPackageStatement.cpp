/*
 * Finds the package name by scanning the head of the source directly, without the tokenizer. One
 * position moves forward through the decoded text: the helpers pass white space, comments and
 * annotations, then the word `package` must follow, and the name is joined up to the semicolon.
 */
#include "java/parser/JavaPackageStatement.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A package statement stands in the first few kilobytes of any real source.
constexpr qint64 HeadSize = 64 * 1024;

// Moves past white space and comments; false at the end.
bool SkipSpace(QStringView text, qsizetype& at)
{
    while (at < text.size()) {
        if (text[at].isSpace()) {
            ++at;
        } else if (text.mid(at, 2) == u"//") {
            at = text.indexOf(u'\n', at);
            if (at < 0)
                return false;
        } else if (text.mid(at, 2) == u"/*") {
            at = text.indexOf(u"*/", at + 2);
            if (at < 0)
                return false;
            at += 2;
        } else {
            return true;
        }
    }
    return false;
}

// Empty, with the position unmoved, when no name character stands there; the name loop below
// relies on this to give up instead of turning forever.
QString ReadName(QStringView text, qsizetype& at)
{
    const qsizetype start = at;
    while (at < text.size() && (text[at].isLetterOrNumber() || text[at] == u'_' || text[at] == u'$'))
        ++at;
    return text.mid(start, at - start).toString();
}

// Skips an annotation's arguments, parentheses nested.
void SkipArguments(QStringView text, qsizetype& at)
{
    if (!SkipSpace(text, at) || text[at] != u'(')
        return;
    // The position is on the opening parenthesis, so `(a = @B(1))` takes the depth through 1, 2,
    // 1, 0.
    for (int depth = 0; at < text.size(); ++at) {
        if (text[at] == u'(')
            ++depth;
        else if (text[at] == u')' && --depth == 0) {
            ++at;
            return;
        }
    }
}

} // namespace

std::optional<QString> ReadJavaPackageName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(HeadSize));
    qsizetype at = 0;
    while (SkipSpace(text, at) && text[at] == u'@') {
        ++at;
        ReadName(text, at);
        while (at < text.size() && text[at] == u'.') {
            ++at;
            ReadName(text, at);
        }
        SkipArguments(text, at);
    }
    if (!SkipSpace(text, at) || ReadName(text, at) != u"package"_s)
        return std::nullopt;
    QString name;
    // Space and comments between the parts fall away: `package a . b;` gives a.b.
    while (SkipSpace(text, at)) {
        if (text[at] == u';')
            return name.isEmpty() ? std::nullopt : std::optional(name);
        if (text[at] == u'.') {
            name += u'.';
            ++at;
            continue;
        }
        const QString part = ReadName(text, at);
        if (part.isEmpty())
            return std::nullopt;
        name += part;
    }
    return std::nullopt;
}
