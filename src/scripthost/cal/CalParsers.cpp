/*
 * Compiles function and parser definitions, and the calls to them, into script text.
 * ReadDefinitionHead reads a definition's head without moving the reader; the command then opens a
 * block, writes the generated function's first lines and moves the reader past the closing
 * bracket. ParserCommand also stores a record of the pattern and of how a block ends. InvokeParser
 * works from such a record: BlockEnd finds the block, which goes into a script variable that the
 * generated function is called with. The reader's position and line start are shared by these
 * steps, so the order of the moves matters.
 */
#include "scripthost/cal/CalCommandTranslator.h"
#include "scripthost/cal/CalEmitter.h"
#include "scripthost/cal/CalMessages.h"
#include "scripthost/cal/CalNames.h"
#include "scripthost/cal/CalReader.h"

#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Compares the whole name with its case, so `If` and `iff` pass while `if` does not.
bool IsReservedName(const QString& name)
{
    static const QSet<QString> reserved = { u"define"_s, u"if"_s, u"elseif"_s, u"else"_s, u"foreach"_s,
        u"for"_s, u"while"_s, u"try"_s, u"catch"_s, u"set"_s };
    return reserved.contains(name);
}

// Anchors the pattern at the start but not at the end, so the text may go on after the match. `*`
// and `?` become `.*` and `.`, other characters are escaped to stand for themselves: `a*b?` gives
// `\Aa.*b.`.
QString WildcardRegex(const QString& pattern)
{
    QString out = u"\\A"_s;
    for (QChar c : pattern) {
        if (c == u'*')
            out += u".*"_s;
        else if (c == u'?')
            out += u'.';
        else
            out += QRegularExpression::escape(QString(c));
    }
    return out;
}

// ParserCommand runs this before WildcardRegex, which would otherwise escape the backslash and
// look for it literally.
QString WithControlEscapes(QString text)
{
    return text.replace(u"\\n"_s, u"\n"_s).replace(u"\\r"_s, u"\r"_s).replace(u"\\t"_s, u"\t"_s);
}

// One pair comes off at most. The size test keeps a lone quote whole, which would otherwise count
// as its own closing one.
QString StripQuotes(QString text)
{
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

// A tab counts as one blank, like a space, so BlockEnd compares numbers of characters and not
// columns: a tab is less indentation than two spaces.
qsizetype LeadingBlanks(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return n;
}

// Stops at a line break, so a bracket on the next line is not taken for the call's own.
qsizetype SkipBlanks(const QString& text, qsizetype at)
{
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

// The variable that carries a parser's block: "$", the matched text with
// every character but letters, "_" and "$" written as its hexadecimal
// code, and the parser's use count.
QString BlockVariableName(CCALParser& parser)
{
    // Digits are coded too: `a:1` with use count 0 gives `$a3a31_0`. The count goes up with each
    // call of this function, so InvokeParser asks once and uses the name both for the declaration
    // and for the argument.
    QString name = u"$"_s;
    for (QChar c : parser.matched) {
        if (c.isLetter() || c == u'_' || c == u'$')
            name += c;
        else
            name += QString::number(c.unicode(), 16);
    }
    return name + u"_%1"_s.arg(parser.useCount++);
}

// A function's or parser's head where the reader stands: its name and
// what its brackets hold.
struct DefinitionHead {
    QString name;
    QString inside; // the text between the brackets
    qsizetype close = 0; // the closing bracket's position
};

// The messages of a definition's head that stops the compilation.
struct DefinitionHeadMessages {
    QStringView noName;
    QStringView reserved;
    QStringView noClose;
};

// Reads "name(...)": stops the compilation when the name is missing or
// reserved, or when the bracket never closes, with the message for each.
DefinitionHead ReadDefinitionHead(const CCALReader& reader, const DefinitionHeadMessages& messages)
{
    const QString& text = reader.Source().text;
    const qsizetype start = reader.Source().position;
    // Without a bracket the name stays empty and is reported like a missing one. For `f(a, b)`
    // read from 0, open is 1 and close 6, so the inside is the 4 characters from 2 on.
    const qsizetype open = text.indexOf(u'(', start);
    const QString name = open < 0 ? QString() : text.mid(start, open - start).trimmed();
    if (name.isEmpty())
        CalStop(messages.noName.toString().arg(reader.Escapes().command));
    if (IsReservedName(name))
        CalStop(messages.reserved.toString().arg(name));
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', reader.Escapes());
    if (close < 0)
        CalStop(messages.noClose.toString());
    return DefinitionHead { name, text.mid(open + 1, close - open - 1), close };
}

} // namespace

// ---- Definitions.

void CCALCommandTranslator::FunctionCommand()
{
    const DefinitionHead head
        = ReadDefinitionHead(m_reader, { CalFunctionNoName, CalFunctionReserved, CalFunctionNoClose });
    const CCALEscapes& escapes = m_reader.Escapes();
    const QStringList parameters = SplitArguments(head.inside, escapes);
    QStringList translated;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString& parameter = parameters[i];
        const bool last = i + 1 == parameters.size();
        if (last && parameter.startsWith(u'"'))
            CalStop(CalQuotedParameter.toString().arg(parameter));
        const bool named = parameter.startsWith(escapes.variable)
            || std::any_of(parameter.begin(), parameter.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (!last && !named) {
            m_reader.Warn(CalIllegalParameter.toString().arg(parameter));
            m_log.Report(CalParameterForm.toString().arg(escapes.variable));
        }
        translated << RequireVariable(parameter);
    }
    m_emitter.OpenBlock(CalBlockKind::Function);
    m_names.AddFunction(head.name);
    m_emitter.Emit(u"function "_s + head.name + u'(' + translated.join(u", "_s) + u")\r\n{\r\n"_s);
    // The move comes last because Warn takes its line from the reader: the warnings above name the
    // line of the head.
    m_reader.MoveTo(head.close + 1);
}

void CCALCommandTranslator::ParserCommand()
{
    const DefinitionHead head
        = ReadDefinitionHead(m_reader, { CalParserNoName, CalParserReserved, CalParserNoClose });
    const CCALEscapes& escapes = m_reader.Escapes();
    const QStringList arguments = SplitArguments(head.inside, escapes);
    const QString generatedName = u"parser_"_s + head.name;
    m_emitter.OpenBlock(CalBlockKind::Function);
    // Moved before the arguments are looked at, so that the early return also leaves the reader at
    // the body.
    m_reader.MoveTo(head.close + 1);
    // Without a pattern the parser matches nothing; its function is still
    // written, so that its body and closing brace have their opening one.
    if (arguments.isEmpty()) {
        m_emitter.Emit(u"function "_s + generatedName + u"(name, line, text)\r\n{\r\n"_s);
        return;
    }
    CCALParser record;
    record.kind = CCALParser::Kind::Parser;
    record.generatedName = generatedName;
    QString match = arguments[0];
    if (arguments.size() >= 2) {
        const QString end = arguments[1];
        // `-1` makes BlockEnd take the lines indented more than the call's; another number but 0
        // lets the block run to the end of the text. `0` and `12x` fail the test below and are
        // kept as expressions, since an endNumber of 0 means that no number was given.
        bool number = false;
        const int value = end.toInt(&number);
        if (number && value != 0) {
            record.endNumber = value;
        } else if (end.startsWith(escapes.variable)) {
            const std::optional<QString> definition = m_names.FindDefinition(end);
            if (!definition)
                CalStop(CalNotDefined.toString().arg(end));
            record.endExpression = WithControlEscapes(StripQuotes(*definition));
        } else {
            record.endExpression = WithControlEscapes(end);
        }
    }
    // Slashes mark a regular expression unless a number ends the block; then they stay in the text
    // and it is read as a wildcard pattern. The size test keeps a single `/` from counting as both
    // slashes.
    record.isRegex
        = record.endNumber == 0 && match.size() >= 2 && match.startsWith(u'/') && match.endsWith(u'/');
    if (record.isRegex)
        match = match.mid(1, match.size() - 2);
    record.pattern = WithControlEscapes(match);
    // A regular expression keeps its case and is not anchored here, while a wildcard pattern
    // ignores case and must match from the start.
    record.match = record.isRegex
        ? QRegularExpression(record.pattern)
        : QRegularExpression(WildcardRegex(record.pattern), QRegularExpression::CaseInsensitiveOption);
    // The record is moved away here, so the head below is written from the local generatedName.
    m_names.Add(std::move(record));
    m_emitter.Emit(u"function "_s + generatedName + u"(name, line, text)\r\n{\r\n"_s);
}

// ---- Calls.

// The text of the call's line before the call: empty at a line start,
// else the line up to the command escape.
QString CCALCommandTranslator::TextBeforeCall(bool atLineStart) const
{
    if (atLineStart)
        return {};
    const CCALSource& source = m_reader.Source();
    // NextToken leaves the position one past the command escape for a call by name, hence the
    // minus one: in `  ab#f()` the line starts at 0 and the position is 5, which gives the 4
    // characters `  ab`.
    return source.text.mid(source.lineStart, source.position - 1 - source.lineStart);
}

// A call with text before it on its line indents the lines it writes by
// that text: the start passes the text, the end takes the indentation back.
void CCALCommandTranslator::EmitInvocation(const QString& before, CalToken code)
{
    // Start and end must be given the same `before`. An empty one writes neither, so a call
    // without text before it has no indentation to take back.
    if (!before.isEmpty())
        m_emitter.EmitOutputCall(code == CalToken::InvocationStart ? CalQuotedText(before) : QString(), code);
}

void CCALCommandTranslator::InvokeFunction(bool atLineStart)
{
    const QString before = TextBeforeCall(atLineStart);
    EmitInvocation(before, CalToken::InvocationStart);
    // ArgumentAfter sets these to the positions of the call's brackets.
    qsizetype open = 0, close = 0;
    if (!ArgumentAfter(m_reader.Source().position, open, close))
        return;
    const QString& text = m_reader.Source().text;
    QStringList arguments;
    for (const QString& argument : SplitArguments(text.mid(open + 1, close - open - 1), m_reader.Escapes()))
        arguments << Translate(argument).code;
    // Needs the reader still on the name's first character, which is why the move past the bracket
    // comes later. The trim drops blanks before the bracket, so `f (x)` is written with `f(`.
    const qsizetype nameStart = m_reader.Source().position;
    m_emitter.Emit(m_emitter.Indentation() + text.mid(nameStart, open - nameStart).trimmed() + u'('
        + arguments.join(u", "_s) + u");\r\n"_s);
    m_reader.MoveTo(close + 1);
    EmitInvocation(before, CalToken::InvocationEnd);
}

// Returns where the block ends and sets `resume` to where reading goes on; the two differ when an
// end expression's match is to be skipped. The reader must already stand on the line the block is
// measured from. When no end is found, both are the end of the text.
qsizetype CCALCommandTranslator::BlockEnd(const CCALParser& parser, qsizetype from, qsizetype& resume) const
{
    const QString& text = m_reader.Source().text;
    resume = text.size();
    if (parser.endNumber == -1) {
        // The lines indented more than the invocation line, blank ones included.
        const qsizetype indent = LeadingBlanks(QStringView(text).mid(m_reader.Source().lineStart));
        // The scan begins after the line break that follows `from`. In `#p\n  a\nb` with `from` 2,
        // the line at 3 has 2 blanks against 0 and is taken, `b` at 7 stops the loop, and the
        // block ends at 6, before its last break.
        qsizetype lineStart = text.indexOf(u'\n', from);
        if (lineStart < 0)
            return text.size();
        ++lineStart;
        qsizetype end = lineStart;
        while (end < text.size()) {
            qsizetype next = text.indexOf(u'\n', end);
            const QStringView line = QStringView(text).mid(end, (next < 0 ? text.size() : next) - end);
            if (!line.trimmed().isEmpty() && LeadingBlanks(line) <= indent)
                break;
            end = next < 0 ? text.size() : next + 1;
        }
        // The last line break stays to be read, so the next line starts a line.
        resume = end > lineStart && text[end - 1] == u'\n' ? end - 1 : end;
        return resume;
    }
    if (parser.endNumber != 0)
        return text.size();
    // Without an end expression the block is the rest of the line, whatever
    // its line break; the break stays to be read as the next line's start.
    if (parser.endExpression.isEmpty() || parser.endExpression == u"\r\n"_s) {
        static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
        const qsizetype at = text.indexOf(lineBreak, from);
        resume = at < 0 ? text.size() : at;
        return resume;
    }
    const QRegularExpressionMatch match = QRegularExpression(parser.endExpression).match(text, from);
    if (!match.hasMatch())
        return text.size();
    // A first group limits how much of the match is skipped. With `(;)\n` on `a;\nb` the block is
    // `a` and reading goes on at 2, so the line break is still read and the next line starts a
    // line.
    resume = match.lastCapturedIndex() >= 1 ? match.capturedEnd(1) : match.capturedEnd();
    return match.capturedStart();
}

// Declares a variable with the block and calls the generated function with the arguments `(name,
// line, text)` that ParserCommand declared. `parser.matched` must hold the text of this very call:
// the variable's name and the first argument are made from it.
void CCALCommandTranslator::InvokeParser(CCALParser& parser, bool atLineStart)
{
    const QString& text = m_reader.Source().text;
    // At a line start the length of the match is passed; within a line the name is measured by its
    // characters, with colons and hyphens included.
    if (atLineStart) {
        m_reader.MoveTo(m_reader.Source().position + parser.matched.size());
    } else {
        qsizetype end = m_reader.Source().position;
        while (end < text.size() && (IsCalNameChar(text[end]) || text[end] == u':' || text[end] == u'-'))
            ++end;
        m_reader.MoveTo(end);
    }
    if (m_reader.Source().position < text.size() && text[m_reader.Source().position] == u']')
        m_reader.MoveTo(m_reader.Source().position + 1);
    const QString before = TextBeforeCall(atLineStart);
    EmitInvocation(before, CalToken::InvocationStart);
    qsizetype at = SkipBlanks(text, m_reader.Source().position);
    QString resultVariable;
    if (at < text.size() && text[at] == u'(') {
        // If the bracket does not close, `at` stays on it and it becomes part of the block.
        // Exactly one argument names the variable that receives the result; any other number of
        // them is skipped.
        const qsizetype close = MatchBracket(text, at + 1, u'(', u')', m_reader.Escapes());
        if (close >= 0) {
            const QStringList arguments
                = SplitArguments(text.mid(at + 1, close - at - 1), m_reader.Escapes());
            if (arguments.size() == 1)
                resultVariable = arguments[0];
            at = SkipBlanks(text, close + 1);
        }
    }
    // BlockEnd reads the line start that MoveTo keeps, so the move must come first: the brackets
    // may have spanned several lines.
    m_reader.MoveTo(at);
    qsizetype resume = 0;
    const qsizetype end = BlockEnd(parser, at, resume);
    QString block = text.mid(at, end - at);
    // Turns CR LF into the `\n` at which the block is split below.
    block.remove(u'\r');
    block = CalQuotedText(block);
    // The block is quoted by now, so the text to take off its later lines must be quoted as well,
    // or the two could differ where quoting changes a character.
    if (!before.isEmpty())
        block.replace(u'\n' + CalQuotedText(before), u"\n"_s);
    const QString name = BlockVariableName(parser);
    const QString indentation = m_emitter.Indentation();
    QString line;
    // The first line becomes the `line` argument and the rest the variable: `a\nb\nc` gives `a`,
    // and `b\n` and `c` joined by `+`. A block of one line goes whole into the variable and `line`
    // stays empty.
    if (block.contains(u'\n')) {
        QStringList lines = block.split(u'\n');
        line = lines.takeFirst();
        m_emitter.Emit(indentation + u"var "_s + name + u" =\r\n"_s);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = i + 1 == lines.size();
            m_emitter.Emit(indentation + u'\t' + u'"' + lines[i] + (last ? u"\";\r\n"_s : u"\\n\" +\r\n"_s));
        }
    } else {
        m_emitter.Emit(indentation + u"var "_s + name + u" = \""_s + block + u"\";\r\n"_s);
    }
    const QString call = parser.generatedName + u"(\""_s + CalQuotedText(parser.matched) + u"\",\""_s + line
        + u"\","_s + name + u");\r\n"_s;
    m_emitter.Emit(indentation + (resultVariable.isEmpty() ? call : resultVariable + u" = "_s + call));
    EmitInvocation(before, CalToken::InvocationEnd);
    m_reader.MoveTo(resume);
}
