/*
 * Turns one CAL command at a time into JScript. TranslateCommand picks the handler for a token;
 * the handler finds its argument from the read position, passes expressions through Translate,
 * emits the code and moves the reader past what it used. Nesting lives in the emitter's block
 * stack, which If and Foreach push and End pops, while OpenCommand and CloseCommand pair up
 * through the stack in m_outputVariables. The escape characters belong to the reader and
 * DefineCommand can change them midway, so they are read afresh at each use. Pending template text
 * must be flushed before a handler runs, or it would come out after the command's code.
 */
#include "scripthost/cal/CalCommandTranslator.h"
#include "scripthost/cal/CalEmitter.h"
#include "scripthost/cal/CalMessages.h"
#include "scripthost/cal/CalNames.h"
#include "scripthost/cal/CalReader.h"

using namespace Qt::StringLiterals;

namespace {

// Strips one pair of quotes and leaves the inside as written: `"a b"` gives a b. A lone quote
// character is kept, because the size test asks for two separate quotes.
QString Unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

CCALCommandTranslator::CCALCommandTranslator(
    CCALReader& reader, CCALEmitter& emitter, CCALNameTable& names, CCALMessageLog& log)
    : m_reader(reader)
    , m_emitter(emitter)
    , m_names(names)
    , m_log(log)
{
}

// Tokens without a case are ignored and emit nothing. Both parse loops call FlushText just before
// this, which keeps the text ahead of a command in front of its code.
void CCALCommandTranslator::TranslateCommand(CalToken token)
{
    switch (token) {
    case CalToken::LineComment:
        return LineComment();
    case CalToken::BlockComment:
        return BlockComment();
    case CalToken::If:
        return IfCommand();
    case CalToken::ElseIf:
        return ElseIfCommand();
    case CalToken::Else:
        return ElseCommand();
    case CalToken::EndBlock:
        return EndCommand();
    case CalToken::Foreach:
        return ForeachCommand();
    case CalToken::Define:
        return DefineCommand();
    case CalToken::Set:
        return SetCommand();
    case CalToken::Include:
        return IncludeCommand();
    case CalToken::Load:
        return LoadCommand();
    case CalToken::Depends:
        return DependsCommand();
    case CalToken::Parse:
        return ParseCommand();
    case CalToken::Script:
        return ScriptCommand();
    case CalToken::Function:
        return FunctionCommand();
    case CalToken::Parser:
        return ParserCommand();
    case CalToken::Open:
        return OpenCommand();
    case CalToken::Close:
        return CloseCommand();
    case CalToken::Indent:
        return IndentCommand();
    case CalToken::Statement:
        return StatementCommand();
    case CalToken::Reference:
        return ReferenceInText();
    default:
        return;
    }
}

// ---- Arguments and expressions.

bool CCALCommandTranslator::ArgumentAfter(qsizetype from, qsizetype& open, qsizetype& close) const
{
    // The two results tell the failures apart: open is -1 when there is no "(", and only close is
    // -1 when the bracket is not closed. OpenCommand and CloseCommand choose their message by
    // this. For `(a(b))` read from 0, open is 0 and close is 5, the bracket that matches the outer
    // one.
    const QString& text = m_reader.Source().text;
    open = text.indexOf(u'(', from);
    close = open < 0 ? -1 : MatchBracket(text, open + 1, u'(', u')', m_reader.Escapes());
    return open >= 0 && close >= 0;
}

// The trimmed argument of the command at the read position, which moves
// past its ")"; `found` is false (and nothing moves) without one.
QString CCALCommandTranslator::TakeArgument(bool& found)
{
    qsizetype open = 0, close = 0;
    found = ArgumentAfter(m_reader.Source().position, open, close);
    if (!found)
        return {};
    const QString argument = m_reader.Source().text.mid(open + 1, close - open - 1).trimmed();
    m_reader.MoveTo(close + 1);
    return argument;
}

// The common way from a CAL expression to JScript. A CCALError from the expression code is passed
// on through CalStop, since the compiler's entry points catch CCALStop.
CCALExpression CCALCommandTranslator::Translate(const QString& text)
{
    // A command that cannot be used inside an expression is only warned about, and translation
    // goes on.
    const auto warn = [this](const QString& name) {
        m_reader.Warn(CalIgnoredCommand.toString().arg(QString(m_reader.Escapes().command) + name));
        m_log.Report(CalRuntimeCommandOnly.toString());
    };
    try {
        return TranslateExpression(text, m_reader.Escapes(), warn);
    } catch (const CCALError& error) {
        CalStop(error.message);
    }
}

// For places where the generated code assigns to the result, such as the left side of a set or the
// loop variable of a foreach; another kind of expression there would give JScript that cannot run.
QString CCALCommandTranslator::RequireVariable(const QString& text)
{
    const CCALExpression expression = Translate(text);
    if (!expression.isVariable)
        CalStop(CalNotVariable.toString().arg(text));
    return expression.code;
}

// ---- Comments and conditions.

void CCALCommandTranslator::LineComment()
{
    const QString& text = m_reader.Source().text;
    const qsizetype start = m_reader.Source().position;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    // A line separator character also ends a // comment in JScript, so it is escaped; otherwise
    // the rest of the comment would be run as code.
    m_emitter.Emit(m_emitter.Indentation() + u"//"_s + CalEscapeLineSeparators(text.mid(start, end - start))
        + u"\r\n"_s);
    // The line break itself stays unread, so the reader meets it as the end of this line.
    m_reader.MoveTo(end);
}

// Emits nothing. The first `*` followed by the command escape ends the comment, so comments do not
// nest, and one without an end takes the rest of the source. The 2 covers those two closing
// characters.
void CCALCommandTranslator::BlockComment()
{
    const QString& text = m_reader.Source().text;
    const qsizetype end
        = text.indexOf(QString(u'*') + m_reader.Escapes().command, m_reader.Source().position);
    m_reader.MoveTo(end < 0 ? text.size() : end + 2);
}

// A block is opened only with the code that heads it, so that a mistake in
// the command leaves no closing brace without its opening one; a condition
// that is missing is the mistake.
void CCALCommandTranslator::IfCommand()
{
    bool found = false;
    const QString condition = TakeArgument(found);
    if (!found)
        CalStop(CalSyntaxError.toString().arg(CalTokenName(CalToken::If)));
    const QString code = Translate(condition).code;
    // Read before OpenBlock, so that the `if` and its brace line up with the surrounding code and
    // not with the new block's body.
    const QString indentation = m_emitter.Indentation();
    m_emitter.OpenBlock(CalBlockKind::If);
    m_emitter.Emit(indentation + u"if ("_s + code + u")\r\n"_s + indentation + u"{\r\n"_s);
}

// Closes one brace and opens the next without touching the block stack, so a single end command
// closes the whole chain. Indentation(1) steps back to the level of the `if`. The condition is
// translated while the argument of Emit is built, so a bad one stops before the closing brace is
// written.
void CCALCommandTranslator::ElseIfCommand()
{
    bool found = false;
    const QString condition = TakeArgument(found);
    if (!found)
        return;
    const QString outer = m_emitter.Indentation(1);
    m_emitter.Emit(outer + u"}\r\n"_s + outer + u"else if ("_s + Translate(condition).code + u")\r\n"_s
        + outer + u"{\r\n"_s);
}

void CCALCommandTranslator::ElseCommand()
{
    const QString outer = m_emitter.Indentation(1);
    m_emitter.Emit(outer + u"}\r\n"_s + outer + u"else\r\n"_s + outer + u"{\r\n"_s);
}

// The Base block stands for the body around all the commands, so an end that finds it innermost
// has no block of its own to close.
void CCALCommandTranslator::EndCommand()
{
    if (m_emitter.InnermostBlock() == CalBlockKind::Base)
        CalStop(CalEndWithoutBlock.toString().arg(QString(m_reader.Escapes().command) + u"end"_s));
    m_emitter.CloseBlock();
}

// ---- Values, files and statements.

void CCALCommandTranslator::SetCommand()
{
    // Leaves the reader where it is: EmitAssignment looks for the same brackets again and moves
    // past them, so the position must not change in between.
    qsizetype open = 0, close = 0;
    if (ArgumentAfter(m_reader.Source().position, open, close))
        EmitAssignment(m_reader.Source().text.mid(open + 1, close - open - 1).trimmed(), false);
}

void CCALCommandTranslator::LoadCommand()
{
    bool found = false;
    const QString path = TakeArgument(found);
    if (found)
        m_emitter.Emit(
            m_emitter.Indentation() + u"gContext.loadResource("_s + Translate(path).code + u");\r\n"_s);
}

// Unlike the path of LoadCommand, this one is literal text and is not translated as an expression.
// The call goes to AddToDependsOn and not to the current place in the code, so an `if` around the
// command does not guard it.
void CCALCommandTranslator::DependsCommand()
{
    bool found = false;
    const QString path = TakeArgument(found);
    if (found)
        m_emitter.AddToDependsOn(
            u"\tgContext.dependsOn(\""_s + CalQuotedText(Unquoted(path)) + u"\");\r\n"_s);
}

// Only one leading variable escape is removed; the rest goes into the program untranslated. With $
// as the escape, `($text)` gives `gSystem.parse(text);`.
void CCALCommandTranslator::ParseCommand()
{
    bool found = false;
    QString expression = TakeArgument(found);
    if (!found)
        return;
    if (expression.startsWith(m_reader.Escapes().variable))
        expression.remove(0, 1);
    m_emitter.Emit(m_emitter.Indentation() + u"gSystem.parse("_s + expression + u");\r\n"_s);
}

void CCALCommandTranslator::IndentCommand()
{
    bool found = false;
    const QString amount = TakeArgument(found);
    if (found)
        m_emitter.EmitOutputCall(CalQuotedText(amount), CalToken::Indent);
}

// The reader stands on the "{" itself, so the match starts one character later. Without a closing
// brace nothing is emitted and the reader stays put.
void CCALCommandTranslator::StatementCommand()
{
    const QString& text = m_reader.Source().text;
    const qsizetype open = m_reader.Source().position;
    const qsizetype close = MatchBracket(text, open + 1, u'{', u'}', m_reader.Escapes());
    if (close < 0)
        return;
    const QString code = Translate(text.mid(open + 1, close - open - 1).trimmed()).code;
    // A semicolon is added only when the code lacks one: `i++` and `i++;` both come out as `i++;`.
    m_emitter.Emit(m_emitter.Indentation() + code + (code.endsWith(u';') ? u"\r\n"_s : u";\r\n"_s));
    m_reader.MoveTo(close + 1);
}

void CCALCommandTranslator::ReferenceInText()
{
    const QString& text = m_reader.Source().text;
    const qsizetype start = m_reader.Source().position;
    qsizetype end = 0;
    // CalReferenceEnd reports a malformed reference as a CCALError, which has to become a stop
    // here, as Translate does for its own errors.
    try {
        end = CalReferenceEnd(text, start, m_reader.Escapes());
    } catch (const CCALError& error) {
        CalStop(error.message);
    }
    const QString code = Translate(text.mid(start, end - start)).code;
    m_emitter.Emit(m_emitter.Indentation() + u"gContext.appendOutput("_s + code + u", -5);\r\n"_s);
    m_reader.MoveTo(end);
}

// Serves two callers: SetCommand, whose text is still unread, and the compiler's ReadProperty,
// which moves the reader itself. The first "=" divides name and value, so `a = b == c` assigns `b
// == c` to a. An argument without "=" is left alone.
void CCALCommandTranslator::EmitAssignment(const QString& argument, bool resource)
{
    const QChar variableEscape = m_reader.Escapes().variable;
    const qsizetype equal = argument.indexOf(u'=');
    if (equal < 0)
        return;
    QString name = argument.left(equal).trimmed();
    // Resource files may write bare names; the escape is added so that RequireVariable sees a
    // variable.
    if (resource && !name.startsWith(variableEscape))
        name.prepend(variableEscape);
    // Decided on the written name, before translation changes it. A name that begins with the
    // variable escape and a dot is stored through setValueEx by its path; other names become a
    // plain assignment.
    const bool plain = !name.startsWith(QString(variableEscape) + u'.');
    const QString variable = RequireVariable(name);
    const QString value = argument.mid(equal + 1).trimmed();
    // An empty value becomes an empty JScript string, since `name = ;` would not be a valid
    // statement.
    const QString valueCode = value.isEmpty() ? u"\"\""_s : Translate(value).code;
    // Only a set command has brackets to step over. SetCommand has already found them from this
    // same position, so the result needs no test.
    if (!resource) {
        qsizetype open = 0, close = 0;
        ArgumentAfter(m_reader.Source().position, open, close);
        m_reader.MoveTo(close + 1);
    }
    if (plain)
        m_emitter.Emit(u"\t"_s + variable + u" = "_s + valueCode + u";\r\n"_s);
    else
        m_emitter.Emit(
            u"\tgContext.setValueEx("_s + CalNamePath(variable) + u", "_s + valueCode + u");\r\n"_s);
}

void CCALCommandTranslator::DefineCommand()
{
    const QString& text = m_reader.Source().text;
    const qsizetype open = text.indexOf(u'(', m_reader.Source().position);
    if (open < 0)
        CalStop(CalDefineNoOpen.toString());
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_reader.Escapes());
    // A "=" beyond the closing bracket belongs to later text and does not count. When both "=" and
    // ")" are missing, the missing "=" is the one reported.
    const qsizetype equal = text.indexOf(u'=', open);
    if (equal < 0 || (close >= 0 && equal > close))
        CalStop(CalDefineNoEqual.toString());
    if (close < 0)
        CalStop(CalDefineNoClose.toString());
    const QString name = text.mid(open + 1, equal - open - 1).trimmed();
    const QString value = text.mid(equal + 1, close - equal - 1).trimmed();
    // An escape is one character, so just the first one of the value counts. An empty value gives
    // a null character, which leaves both escapes as they were but is still handed to
    // SetNamespace.
    const QChar first = value.isEmpty() ? QChar() : value.front();
    // Takes effect for what is read after this command; its own brackets were matched with the old
    // escapes. `(@commandEscape = %)` makes % the command escape.
    if (name == u"@commandEscape"_s && !first.isNull())
        m_reader.Escapes().command = first;
    else if (name == u"@variableEscape"_s && !first.isNull())
        m_reader.Escapes().variable = first;
    else if (name == u"@commandNamespace"_s)
        m_reader.SetNamespace(first);
    else
        m_names.Define(name, value);
    m_reader.MoveTo(close + 1);
}

void CCALCommandTranslator::ForeachCommand()
{
    const QString& text = m_reader.Source().text;
    const qsizetype open = text.indexOf(u'(', m_reader.Source().position);
    if (open < 0)
        CalStop(CalForeachNoOpen.toString());
    // Four characters with the spaces, hence the `in + 4` where the list begins. The spaces keep a
    // name such as `index` from being taken for the word.
    const qsizetype in = text.indexOf(u" in "_s, open);
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_reader.Escapes());
    if (in < 0 || (close >= 0 && in > close))
        CalStop(CalForeachNoIn.toString());
    if (close < 0)
        CalStop(CalForeachNoClose.toString());
    const QString v = RequireVariable(text.mid(open + 1, in - open - 1).trimmed());
    QString list = text.mid(in + 4, close - in - 4);
    // In `($i in $list inc)` the list text is `$list inc`; inc is found at 5 and the text is cut
    // to `$list`. If both words occur, the earlier one ends the list and the loop counts upward.
    const qsizetype inc = list.indexOf(u" inc"_s);
    const qsizetype dec = list.indexOf(u" dec"_s);
    const bool counted = inc >= 0 || dec >= 0;
    if (counted)
        list.truncate(inc >= 0 && (dec < 0 || inc < dec) ? inc : dec);
    // Translated before OpenBlock, so that a mistake in the list leaves no open block behind.
    const QString l = Translate(list.trimmed()).code;
    const QString i = m_emitter.Indentation();
    m_emitter.OpenBlock(CalBlockKind::Foreach);
    // The counted loops give a list without a length the length 0, so they make no pass; going
    // down, an empty list starts at -1 and ends at once. The markers are filled in a single pass
    // by the arg overload with several values, so a %1 inside the translated code is not replaced.
    if (inc >= 0)
        m_emitter.Emit(
            u"%1if(%2.length == undefined) %2.length = 0;\r\n%1for (%3 = 0; %3 < %2.length; %3++)\r\n%1{\r\n"_s
                .arg(i, l, v));
    else if (counted)
        m_emitter.Emit(
            u"%1if(%2.length == undefined) %2.length = 0;\r\n%1for (%3 = %2.length-1; %3 >= 0; %3--)\r\n%1{\r\n"_s
                .arg(i, l, v));
    else
        m_emitter.Emit(u"%1for (%2 in %3)\r\n%1{\r\n"_s.arg(i, v, l));
    m_reader.MoveTo(close + 1);
}

// A path ending in "properties" is read past without emitting anything, one ending in ".cal.js" is
// copied as JScript, and any other is read as CAL.
void CCALCommandTranslator::IncludeCommand()
{
    bool found = false;
    const QString path = Unquoted(TakeArgument(found));
    if (!found || path.endsWith(u"properties"_s))
        return;
    if (!path.endsWith(u".cal.js"_s)) {
        // TakeArgument has already moved past the ")", so reading resumes behind the command once
        // the included source ends. The parse loop, not this method, reads the new source.
        m_reader.PushSource(path, u"include"_s, true);
        // The source on top is now the included file, so this is its path and not the including
        // one's.
        m_emitter.AddDependency(m_reader.Source().path);
        return;
    }
    const QString resolved = m_reader.ResolvePath(path, u"include"_s, true);
    // A file that cannot be read gives an empty section and no stop.
    CopyJScript(ReadCalFile(resolved).value_or(QString()));
    m_emitter.AddDependency(resolved);
}

void CCALCommandTranslator::CopyJScript(const QString& jscript)
{
    m_emitter.StartSection(CalToken::Include);
    // Registering the functions is what lets later template text call them by name.
    m_names.RegisterFunctions(jscript);
    m_emitter.Emit(jscript);
    m_emitter.EndSection(CalToken::Include);
}

void CCALCommandTranslator::ScriptCommand()
{
    const QString& text = m_reader.Source().text;
    m_emitter.StartSection(CalToken::Script);
    // The body runs to the first command escape followed by "end" in any case, so it cannot
    // contain that text itself. The 4 below is the length of the escape and the word. Without an
    // end the section stays empty and the reader does not move.
    const qsizetype end = text.indexOf(
        QString(m_reader.Escapes().command) + u"end"_s, m_reader.Source().position, Qt::CaseInsensitive);
    if (end >= 0) {
        const QString body = text.mid(m_reader.Source().position, end - m_reader.Source().position);
        m_names.RegisterFunctions(body);
        m_emitter.Emit(body);
        m_reader.MoveTo(end + 4);
    }
    m_emitter.EndSection(CalToken::Script);
}

// ---- Output redirection.

void CCALCommandTranslator::OpenCommand()
{
    bool found = false;
    qsizetype open = 0, close = 0;
    // Tested before TakeArgument, which could not say which bracket is missing.
    if (!ArgumentAfter(m_reader.Source().position, open, close))
        CalStop(open < 0 ? CalExecNoOpen.toString() : CalExecNoClose.toString());
    const QString argument = TakeArgument(found);
    const QStringList parts = SplitArguments(argument, m_reader.Escapes());
    const QString target = parts.isEmpty() ? QString() : Translate(parts[0]).code;
    const QString indentation = m_emitter.Indentation();
    if (parts.size() < 2) {
        m_emitter.Emit(indentation + u"gContext.openOutput("_s + target + u");\r\n"_s);
    } else if (parts[1].contains(u"variable"_s)) {
        // A variable target is passed as a quoted name, so an indexed element or a call result
        // cannot serve.
        if (target.contains(u'[') || target.contains(u'('))
            CalStop(CalNotSimpleName.toString());
        m_emitter.Emit(
            indentation + u"gContext.openOutput(\""_s + target + u"\", "_s + parts[1] + u");\r\n"_s);
    } else {
        m_emitter.Emit(indentation + u"gContext.openOutput("_s + target + u", "_s + parts[1] + u");\r\n"_s);
    }
    m_reader.FlushText(CalToken::Open);
    QString entry;
    // Prepares the left side for the matching close: `$out, OUTPUT.variable` gives `out = `, and
    // with OUTPUT.append also present `out += `.
    if (argument.contains(u"OUTPUT.variable"_s)) {
        entry = Unquoted(argument.left(argument.indexOf(u','))).remove(m_reader.Escapes().variable);
        entry += argument.contains(u"OUTPUT.append"_s) ? u" += "_s : u" = "_s;
    }
    // Pushed even when empty, so that each close takes the entry of its own open when they are
    // nested.
    m_outputVariables.push_back(entry);
}

void CCALCommandTranslator::CloseCommand()
{
    qsizetype open = 0, close = 0;
    if (!ArgumentAfter(m_reader.Source().position, open, close))
        CalStop(open < 0 ? CalExecNoOpen.toString() : CalExecNoClose.toString());
    bool found = false;
    const QString argument = TakeArgument(found);
    // Text still held belongs to the redirected output, so it must come out before closeOutput.
    m_reader.FlushText(CalToken::Flush);
    // The last entry is the innermost open. With none left, closeOutput is called without
    // assigning its result.
    const QString entry = m_outputVariables.isEmpty() ? QString() : m_outputVariables.takeLast();
    m_emitter.Emit(m_emitter.Indentation() + entry + u"gContext.closeOutput("_s + argument + u");\r\n"_s);
}
