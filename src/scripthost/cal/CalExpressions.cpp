/*
 * Turns the expression syntax of templates into JScript source text. TranslateExpression runs a
 * Translator over the text, which sorts characters into literal runs and references and hands them
 * to an ExpressionBuilder that joins them with " + "; bracketed parts are translated by calling
 * TranslateExpression again. MatchBracket and SplitArguments do the scanning below this, and an
 * unclosed bracket in a reference ends the work with a CCALError. The remaining functions quote
 * text for string literals, write output calls, turn translated code back into a name path, and
 * find where a reference ends. The escape characters come from the caller in CCALEscapes, so none
 * is fixed here.
 */
#include "scripthost/cal/CalExpressions.h"

using namespace Qt::StringLiterals;

namespace {

// Tab, carriage return and line feed are below 0x20 and count too.
bool IsBlankOrControl(QChar c) noexcept
{
    return c == u' ' || c.unicode() < 0x20;
}

// Accepts ASCII digits only. "12" passes and is written as a number, while "1.5", "-3" and empty
// text do not and are written as strings.
bool IsDigits(const QString& text) noexcept
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Appends translated pieces as the translation joins them: literal runs and
// code with " + " between them.
class ExpressionBuilder {
public:
    void AddLiteral(QChar c) { m_pending += c; }
    void AddLiteral(const QString& text) { m_pending += text; }
    // With $ as the variable character, "Total: $x." first collects the literal, which is written
    // when the code x arrives, giving "Total: " + x. Finish then joins the last dot, for "Total: "
    // + x + ".".
    void AddCode(const QString& code, bool clearsVariable = false)
    {
        Separate();
        if (!m_pending.isEmpty()) {
            AppendLiteral();
            m_out += u" + "_s;
            m_isVariable = false;
        }
        m_out += code;
        if (clearsVariable)
            m_isVariable = false;
    }
    CCALExpression Finish()
    {
        if (!m_pending.isEmpty()) {
            Separate();
            AppendLiteral();
        }
        // The flag stays true only for a lone piece of code. A join, a literal or an array clears
        // it, and empty text gives false.
        return { m_out, m_isVariable && !m_out.isEmpty() };
    }

private:
    void Separate()
    {
        if (m_out.isEmpty())
            return;
        const QChar last = m_out.back();
        // Code that ends in an open bracket, a dot or a comma is continued by the next piece, so a
        // " + " there would break it.
        if (last != u'(' && last != u'[' && last != u'.' && last != u',') {
            m_out += u" + "_s;
            m_isVariable = false;
        }
    }
    void AppendLiteral()
    {
        // A run of digits becomes a number, so that "12" is written as 12 and not as a string.
        m_out += IsDigits(m_pending) ? m_pending : CalExpressionLiteral(m_pending);
        m_pending.clear();
        m_isVariable = false;
    }

    QString m_out;
    QString m_pending;
    bool m_isVariable = true;
};

QString ReplaceDataReferences(QString code, QChar variable)
{
    // The two-dot form must go first; the one-dot replacement would otherwise match its beginning
    // and leave a stray dot. What remains of the variable character is dropped, so "$x + 1"
    // becomes "x + 1".
    code.replace(QString(variable) + u".."_s, QString::fromUtf16(CalGlobalPrefix));
    code.replace(QString(variable) + u"."_s, QString::fromUtf16(CalDataPrefix));
    code.remove(variable);
    return code;
}

// Keeps references to the text, the escapes and the warning callback, so it must not outlive them.
// TranslateExpression makes one for a single Run and drops it.
class Translator {
public:
    Translator(const QString& text, const CCALEscapes& escapes, const CalWarning& warn)
        : m_text(text)
        , m_escapes(escapes)
        , m_warn(warn)
    {
    }

    CCALExpression Run()
    {
        ExpressionBuilder builder;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            const QChar next = m_at + 1 < m_text.size() ? m_text[m_at + 1] : QChar();
            // An escaped command or variable character becomes plain text and the escape itself is
            // dropped.
            if (c == m_escapes.escape && (next == m_escapes.command || next == m_escapes.variable)) {
                builder.AddLiteral(next);
                m_at += 2;
            } else if (c == m_escapes.escape && next == m_escapes.escape) {
                // Both escape characters are kept. With a backslash as escape,
                // CalExpressionLiteral passes the pair on and the JScript string reads it as one
                // backslash. A single one before another character, as in \n, falls to the last
                // branch and is kept as well.
                builder.AddLiteral(QString(2, c));
                m_at += 2;
            } else if (c == m_escapes.variable && StartsReference(next)) {
                // A variable character that starts no reference stays text: "$5" is a literal
                // because a digit cannot begin a name.
                ++m_at;
                Reference(builder);
            } else if (c == m_escapes.command) {
                ++m_at;
                // A command inside an expression makes no code. Its path is read only to move past
                // it and to name it in the warning.
                const QString name = ReadPath();
                if (m_warn)
                    m_warn(name);
            } else {
                builder.AddLiteral(c);
                ++m_at;
            }
        }
        return builder.Finish();
    }

private:
    static bool StartsReference(QChar c) noexcept
    {
        return c.isLetter() || c == u'_' || c == u'.' || c == u'(' || c == u'[' || c == u'{';
    }

    // At the character after the variable escape.
    void Reference(ExpressionBuilder& builder)
    {
        const QChar c = m_text[m_at];
        if (c == u'{' || c == u'(' || c == u'[') {
            const QChar close = c == u'{' ? u'}' : c == u'(' ? u')' : u']';
            // The search starts after the opening bracket, so end is the bracket that closes this
            // very one.
            const qsizetype end = MatchBracket(m_text, m_at + 1, c, close, m_escapes);
            if (end < 0)
                throw CCALError { c == u'['
                        ? u"Reference expression is not valid. Look for a missing brackets."_s
                        : u"Missing %1 in expression"_s.arg(close) };
            const QString inner = m_text.mid(m_at + 1, end - m_at - 1).trimmed();
            m_at = end + 1;
            // Braces hold script code that is copied with only its data references replaced.
            // Parentheses set a reference apart from the text after it: "$(a)b" gives a + "b",
            // while "$ab" reads a variable ab. Square brackets make an array, which is never
            // marked as a variable.
            if (c == u'{')
                builder.AddCode(ReplaceDataReferences(inner, m_escapes.variable));
            else if (c == u'(')
                builder.AddCode(
                    TranslateExpression(QString(m_escapes.variable) + inner, m_escapes, m_warn).code);
            else
                builder.AddCode(ArrayCode(inner), true);
            return;
        }
        int dots = 0;
        // Three leading dots choose the `this` prefix, two the global one, one the data one, and
        // none leaves a plain script variable.
        while (dots < 3 && m_at < m_text.size() && m_text[m_at] == u'.') {
            ++dots;
            ++m_at;
        }
        const QString prefix = dots == 3 ? QString::fromUtf16(CalThisPrefix)
            : dots == 2                  ? QString::fromUtf16(CalGlobalPrefix)
            : dots == 1                  ? QString::fromUtf16(CalDataPrefix)
                                         : QString();
        builder.AddCode(prefix + ReadPath());
    }

    QString ArrayCode(const QString& inner) const
    {
        QStringList items;
        // Items are translated one by one, so "1, $x, abc" gives [1,x,"abc"].
        for (const QString& item : SplitArguments(inner, m_escapes))
            items << TranslateExpression(item, m_escapes, m_warn).code;
        return u'[' + items.join(u',') + u']';
    }

    // Reads a name with its members, indexes and calls, and leaves m_at behind it. Bracket
    // contents are translated as expressions, so "a[key].b" becomes a["key"].b.
    QString ReadPath()
    {
        QString path;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (IsCalNameChar(c)) {
                path += c;
                // A dot belongs to the path only when a name character follows, so the full stop
                // in "$x." stays text. A dot before the first name is passed over.
                ++m_at;
            } else if (c == u'.' && m_at + 1 < m_text.size() && IsCalNameChar(m_text[m_at + 1])) {
                if (!path.isEmpty())
                    path += c;
                ++m_at;
            } else if (c == u'(' || c == u'[') {
                const QChar close = c == u'(' ? u')' : u']';
                const qsizetype end = MatchBracket(m_text, m_at + 1, c, close, m_escapes);
                if (end < 0)
                    throw CCALError { c == u'('
                            ? u"Reference expression is not valid. Look for a missing parenthesis."_s
                            : u"Reference expression is not valid. Look for a missing brackets."_s };
                path += c + TranslateExpression(m_text.mid(m_at + 1, end - m_at - 1), m_escapes, m_warn).code
                    + close;
                m_at = end + 1;
            } else {
                break;
            }
        }
        return path;
    }

    const QString& m_text;
    const CCALEscapes& m_escapes;
    const CalWarning& m_warn;
    qsizetype m_at = 0;
};

} // namespace

// Digits count here even at the start of a name; a caller that must rule them out there checks the
// first character itself, as StartsReference does.
bool IsCalNameChar(QChar c) noexcept
{
    return c.isLetterOrNumber() || c == u'_';
}

// Takes start just after the opening bracket and returns the index of its partner, or -1. In
// "(a(b)c)" from index 1 the depth goes to 2 at index 2, back to 1 at 4 and to 0 at 6, the result.
// Only the given pair is counted, and open and close must differ.
qsizetype MatchBracket(
    const QString& text, qsizetype start, QChar open, QChar close, const CCALEscapes& escapes)
{
    qsizetype at = start;
    while (at < text.size() && IsBlankOrControl(text[at]))
        ++at;
    int depth = 1;
    while (at < text.size()) {
        const QChar c = text[at];
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        // Brackets inside quotes do not count. An escape skips the character after it, so an
        // escaped quote does not end the string; an unclosed string runs to the end and gives -1.
        if (c == u'"' || c == u'\'') {
            ++at;
            while (at < text.size() && text[at] != c)
                at += text[at] == escapes.escape ? 2 : 1;
        } else if (c == escapes.command && next == u'*') {
            // The search begins after the star, so that this star cannot also close the comment.
            // The index is then left on the closing command character, which the common step below
            // passes.
            const qsizetype end = text.indexOf(QString(u'*') + escapes.command, at + 2);
            if (end < 0)
                return -1;
            at = end + 1;
        } else if (c == escapes.command && next == escapes.command) {
            return -1;
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return at;
        }
        ++at;
    }
    return -1;
}

// Outside comments, only an escape keeps a comma inside its item. Both characters of the pair stay
// in the piece for the later translation to read.
QStringList SplitArguments(const QString& list, const CCALEscapes& escapes)
{
    QStringList pieces;
    QString piece;
    for (qsizetype at = 0; at < list.size(); ++at) {
        const QChar c = list[at];
        const QChar next = at + 1 < list.size() ? list[at + 1] : QChar();
        if (c == escapes.escape && (next == escapes.escape || next == u',')) {
            piece += c;
            piece += next;
            ++at;
        } else if (c == escapes.command && next == escapes.command) {
            // A doubled command character starts a comment up to the end of the line; without a
            // line feed the rest of the list is dropped, but the piece collected before it is
            // kept.
            const qsizetype lineEnd = list.indexOf(u'\n', at);
            if (lineEnd < 0)
                break;
            at = lineEnd;
        } else if (c == escapes.command && next == u'*') {
            const qsizetype end = list.indexOf(QString(u'*') + escapes.command, at + 2);
            if (end < 0)
                break;
            at = end + 1;
        } else if (c == u',') {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    // Blank pieces are dropped, so "a,,b" gives two items and an empty list gives none. The index
    // of an item is therefore not its position in the source.
    QStringList kept;
    for (const QString& p : std::as_const(pieces)) {
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    }
    return kept;
}

// The warning callback may be empty. Each call works on its own Translator, which lets nested
// brackets call it again in the middle of a translation.
CCALExpression TranslateExpression(const QString& text, const CCALEscapes& escapes, const CalWarning& warn)
{
    return Translator(text, escapes, warn).Run();
}

QString CalExpressionLiteral(const QString& literal)
{
    QString out = u"\""_s;
    // Backslashes in the literal count as script escapes already. A quote after an even run gets a
    // backslash, while after an odd run it is already escaped and passes unchanged.
    int backslashes = 0; // run of backslashes just before the current character
    for (QChar c : literal) {
        if (c == u'"' && backslashes % 2 == 0)
            out += u"\\\""_s;
        else if (c == u'\n')
            out += backslashes % 2 ? u"n"_s : u"\\n"_s;
        else if (c == u'\r')
            out += backslashes % 2 ? u"r"_s : u"\\r"_s;
        else if (c == QChar(0x2028) || c == QChar(0x2029))
            out += c == QChar(0x2028) ? u"\\u2028"_s : u"\\u2029"_s;
        else
            out += c;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    // An odd run at the end would escape the closing quote, so one more backslash completes the
    // pair.
    if (backslashes % 2)
        out += u'\\';
    return out + u'"';
}

// JScript takes U+2028 and U+2029 as line ends, which may not stand raw inside a string literal.
QString CalEscapeLineSeparators(QString text)
{
    text.replace(QChar(0x2028), u"\\u2028"_s);
    text.replace(QChar(0x2029), u"\\u2029"_s);
    return text;
}

QString CalQuotedText(QString text)
{
    // Backslashes go first, or those added for quotes would be doubled again. Unlike in
    // CalExpressionLiteral, a backslash here is plain text. Line feeds are left alone, because the
    // emitter splits the text into calls at them.
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'"', u"\\\""_s);
    text.replace(u'\r', u"\\r"_s);
    return CalEscapeLineSeparators(std::move(text));
}

// The text goes between the quotes unchanged, so it must come already escaped. Appending piece by
// piece to the program avoids building a temporary string for each line.
void AppendCalOutputCall(QString& program, QStringView indentation, QStringView quotedText, int code)
{
    program += indentation;
    program += u"gContext.appendOutput(\""_s;
    program += quotedText;
    program += u"\", "_s;
    program += QString::number(code);
    program += u");\r\n"_s;
}

// Builds a script expression whose value is the dotted name, with indexes worked out at run time.
// "a[i].b" becomes "a." + i + ".b", which for i = 2 names a.2.b.
QString CalNamePath(const QString& translated)
{
    QString rest = translated;
    QString out = u"\""_s;
    for (const auto& [prefix, dots] : { std::pair { CalThisPrefix, u"..." },
             std::pair { CalGlobalPrefix, u".." }, std::pair { CalDataPrefix, u"." } }) {
        const QString p = QString::fromUtf16(prefix);
        // Only the first prefix that matches is turned back into its dots; a name without a prefix
        // gets none.
        if (rest.startsWith(p)) {
            out += QString::fromUtf16(dots);
            rest = rest.mid(p.size());
            break;
        }
    }
    bool afterIndex = false;
    for (qsizetype at = 0; at < rest.size(); ++at) {
        const QChar c = rest[at];
        if (c == u'[') {
            // Counts nested brackets, so that in "a[b[0]]" the index is the whole of b[0].
            qsizetype depth = 1, end = at + 1;
            for (; end < rest.size(); ++end) {
                if (rest[end] == u'[')
                    ++depth;
                else if (rest[end] == u']' && --depth == 0)
                    break;
            }
            // After an index the string is closed, so it is opened again before more text. For
            // "a[i][j]" this gives "a." + i + "." + j.
            if (afterIndex)
                out += u" + \""_s;
            out += u".\" + "_s + rest.mid(at + 1, end - at - 1);
            afterIndex = true;
            at = end;
            continue;
        }
        if (afterIndex)
            out += u" + \""_s;
        afterIndex = false;
        out += c;
    }
    // A path that ends in an index has no open string left to close.
    if (!afterIndex)
        out += u'"';
    return out;
}

// Takes start at the variable character and returns the index just past the reference. A bracketed
// form ends at its closing bracket: "$(a).b" from 0 gives 4.
qsizetype CalReferenceEnd(const QString& text, qsizetype start, const CCALEscapes& escapes)
{
    qsizetype at = start + 1;
    if (at < text.size() && (text[at] == u'(' || text[at] == u'{' || text[at] == u'[')) {
        const QChar open = text[at];
        const QChar close = open == u'(' ? u')' : open == u'{' ? u'}' : u']';
        const qsizetype end = MatchBracket(text, at + 1, open, close, escapes);
        if (end < 0)
            throw CCALError { open == u'['
                    ? u"Reference expression is not valid. Look for a missing brackets."_s
                    : u"Missing %1 in expression"_s.arg(close) };
        return end + 1;
    }
    while (at < text.size()) {
        const QChar c = text[at];
        // Trailing dots are counted in, unlike in ReadPath: "$x." from 0 gives 3. No text is lost
        // by this, as TranslateExpression turns those three characters into x + ".".
        if (IsCalNameChar(c) || c == u'.') {
            ++at;
        } else if (c == u'(' || c == u'[') {
            const qsizetype end = MatchBracket(text, at + 1, c, c == u'(' ? u')' : u']', escapes);
            if (end < 0)
                throw CCALError { c == u'('
                        ? u"Reference expression is not valid. Look for a missing parenthesis."_s
                        : u"Reference expression is not valid. Look for a missing brackets."_s };
            at = end + 1;
        } else {
            break;
        }
    }
    return at;
}
