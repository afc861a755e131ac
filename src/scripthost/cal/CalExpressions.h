#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

// The text-level pieces of CAL translation that need no compiler state:
// bracket matching over template text, argument splitting, turning CAL
// expressions and references into JScript, and the string literals the
// generated program carries. Pure functions; any thread.

// The three escape characters of the file being read.
struct CCALEscapes {
    QChar escape = u'\\';
    QChar command = u'#';
    QChar variable = u'$';
};

// The data prefixes of references.
inline constexpr char16_t CalDataPrefix[] = u"gContext.data.";
inline constexpr char16_t CalGlobalPrefix[] = u"gContext.data.__global.";
inline constexpr char16_t CalThisPrefix[] = u"gContext.data.__this.";

// The position of the bracket that closes the one just before `start`
// (depth 1), or -1. Quoted strings, block comments and a line comment (which
// ends the search) are skipped.
qsizetype MatchBracket(
    const QString& text, qsizetype start, QChar open, QChar close, const CCALEscapes& escapes);

// The pieces of an argument list split at unescaped commas, trimmed, empty
// pieces dropped.
QStringList SplitArguments(const QString& list, const CCALEscapes& escapes);

// A translated expression and whether it was one reference and nothing else.
struct CCALExpression {
    QString code;
    bool isVariable = false;
};

// Receives the warning for a command escape inside an expression.
using CalWarning = std::function<void(const QString&)>;

// Thrown for a reference with unbalanced parts; carries the message.
struct CCALError {
    QString message;
};

CCALExpression TranslateExpression(
    const QString& text, const CCALEscapes& escapes, const CalWarning& warn = {});
// A data reference turned into the name path string of `setValueEx`.
QString CalNamePath(const QString& translated);
// Literal text of an expression as a JScript string literal. Quotes and line
// ends that would end the literal are escaped; backslash escapes the author
// wrote are kept as they stand.
QString CalExpressionLiteral(const QString& literal);
// Output text as it goes between the quotes of an emitted call: every
// backslash doubled and every double quote escaped.
QString CalQuotedText(QString text);
// The line and paragraph separators written as their escapes: both end a
// line in JavaScript, inside a line comment as anywhere.
QString CalEscapeLineSeparators(QString text);
// Appends to `program` the call that writes output text, already quoted,
// with its code: `<indentation>gContext.appendOutput("<text>", <code>);`.
void AppendCalOutputCall(QString& program, QStringView indentation, QStringView quotedText, int code);
// Where a reference in output text ends (the reference starts at `start`,
// on the variable escape); throws CCALError for unbalanced parts.
qsizetype CalReferenceEnd(const QString& text, qsizetype start, const CCALEscapes& escapes);
bool IsCalNameChar(QChar c) noexcept;
