/*
 * Copies a replacement text to the output, putting in pieces of the input for the $ forms it
 * knows. The scan remembers where plain text began, flushes that run when it finds a form and then
 * appends the piece; anything else stays in the run.
 */
#include "engines/runtime/RegexReplacement.h"

namespace engines {

namespace {

QStringView Group(QStringView input, const std::vector<qsizetype>& captures, std::size_t n)
{
    if (2 * n + 1 >= captures.size() || captures[2 * n] < 0)
        return {};
    return input.sliced(captures[2 * n], captures[2 * n + 1] - captures[2 * n]);
}

} // namespace

void AppendRegexReplacement(
    Text& out, QStringView replacement, QStringView input, const std::vector<qsizetype>& captures)
{
    const std::size_t groups = captures.size() / 2 - 1;
    // Plain characters are added in runs, between the $ signs.
    qsizetype plain = 0;
    auto flush = [&](qsizetype end) {
        if (end > plain)
            out.Append(replacement.sliced(plain, end - plain));
    };
    for (qsizetype i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != u'$')
            continue;
        const QChar next = replacement[i + 1];
        QStringView piece;
        qsizetype used = 1;
        if (next == u'$') {
            piece = u"$";
        } else if (next == u'&') {
            piece = Group(input, captures, 0);
        } else if (next == u'`') {
            piece = input.first(captures[0]);
        } else if (next == u'\'') {
            piece = input.sliced(captures[1]);
        } else if (next.isDigit()) {
            std::size_t n = next.unicode() - u'0';
            if (i + 2 < replacement.size() && replacement[i + 2].isDigit()) {
                // With 12 groups "$12" means group 12; with 3 it means group 1 and the "2" stays
                // as text. "$01" gives group 1.
                const std::size_t two = n * 10 + (replacement[i + 2].unicode() - u'0');
                if (two >= 1 && two <= groups) {
                    n = two;
                    used = 2;
                }
            }
            if (n < 1 || n > groups)
                continue;
            piece = Group(input, captures, n);
        } else {
            continue;
        }
        flush(i);
        out.Append(piece);
        i += used;
        // For "a$1b" the form is found at 1, so "a" is flushed, i becomes 2 and plain 3, and the
        // last flush adds "b".
        plain = i + 1;
    }
    flush(replacement.size());
}

} // namespace engines
