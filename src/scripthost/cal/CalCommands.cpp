#include "scripthost/cal/CalCompiler.h"
#include "scripthost/cal/CalMessages.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString Unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return text.mid(1, text.size() - 2);
    return text;
}

bool IsReservedName(const QString& name)
{
    static const QSet<QString> reserved = { u"define"_s, u"if"_s, u"elseif"_s, u"else"_s, u"foreach"_s,
        u"for"_s, u"while"_s, u"try"_s, u"catch"_s, u"set"_s };
    return reserved.contains(name);
}

} // namespace

bool CCALCompiler::ArgumentAfter(qsizetype from, qsizetype& open, qsizetype& close) const
{
    const QString& text = m_sources.back().text;
    open = text.indexOf(u'(', from);
    close = open < 0 ? -1 : MatchBracket(text, open + 1, u'(', u')', m_escapes);
    return open >= 0 && close >= 0;
}

// The trimmed argument of the command at the read position, which moves
// past its ")"; `found` is false (and nothing moves) without one.
QString CCALCompiler::TakeArgument(bool& found)
{
    qsizetype open = 0, close = 0;
    found = ArgumentAfter(Source().position, open, close);
    if (!found)
        return {};
    const QString argument = Source().text.mid(open + 1, close - open - 1).trimmed();
    MoveTo(close + 1);
    return argument;
}

CCALExpression CCALCompiler::Translate(const QString& text)
{
    const auto warn = [this](const QString& name) {
        Warn(CalIgnoredCommand.toString().arg(QString(m_escapes.command) + name));
        Report(CalRuntimeCommandOnly.toString());
    };
    try {
        return TranslateExpression(text, m_escapes, warn);
    } catch (const CCALError& error) {
        Stop(error.message);
    }
}

QString CCALCompiler::RequireVariable(const QString& text)
{
    const CCALExpression expression = Translate(text);
    if (!expression.isVariable)
        Stop(CalNotVariable.toString().arg(text));
    return expression.code;
}

void CCALCompiler::TranslateCommand(int token)
{
    const QString& text = Source().text;
    bool found = false;
    switch (token) {
    case CalToken::LineComment: {
        qsizetype end = Source().position;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Emit(Indentation() + u"//"_s + text.mid(Source().position, end - Source().position) + u"\r\n"_s);
        MoveTo(end);
        return;
    }
    case CalToken::BlockComment: {
        const qsizetype end = text.indexOf(QString(u'*') + m_escapes.command, Source().position);
        MoveTo(end < 0 ? text.size() : end + 2);
        return;
    }
    case CalToken::If: {
        const QString indentation = Indentation();
        OpenBlock(CalToken::If);
        const QString condition = TakeArgument(found);
        if (found)
            Emit(indentation + u"if ("_s + Translate(condition).code + u")\r\n"_s + indentation + u"{\r\n"_s);
        return;
    }
    case CalToken::ElseIf: {
        const QString condition = TakeArgument(found);
        if (found) {
            const QString outer = Indentation(1);
            Emit(outer + u"}\r\n"_s + outer + u"else if ("_s + Translate(condition).code + u")\r\n"_s + outer
                + u"{\r\n"_s);
        }
        return;
    }
    case CalToken::Else: {
        const QString outer = Indentation(1);
        Emit(outer + u"}\r\n"_s + outer + u"else\r\n"_s + outer + u"{\r\n"_s);
        return;
    }
    case CalToken::EndBlock:
        if (m_openSections.back()->blocks.back().kind == CalToken::BaseBlock)
            Stop(CalEndWithoutBlock.toString().arg(QString(m_escapes.command) + u"end"_s));
        CloseBlock();
        return;
    case CalToken::Foreach:
        ForeachCommand(Source().position);
        return;
    case CalToken::Define:
        DefineCommand();
        return;
    case CalToken::Set: {
        qsizetype open = 0, close = 0;
        if (ArgumentAfter(Source().position, open, close))
            EmitAssignment(text.mid(open + 1, close - open - 1).trimmed(), false);
        return;
    }
    case CalToken::Include:
        IncludeCommand();
        return;
    case CalToken::Load: {
        const QString path = TakeArgument(found);
        if (found)
            Emit(Indentation() + u"gContext.loadResource("_s + Translate(path).code + u");\r\n"_s);
        return;
    }
    case CalToken::Depends: {
        const QString path = TakeArgument(found);
        if (found)
            m_dependsOn->code += u"\tgContext.dependsOn(\""_s + CalQuotedText(Unquoted(path)) + u"\");\r\n"_s;
        return;
    }
    case CalToken::Parse: {
        QString expression = TakeArgument(found);
        if (!found)
            return;
        if (expression.startsWith(m_escapes.variable))
            expression.remove(0, 1);
        Emit(Indentation() + u"gSystem.parse("_s + expression + u");\r\n"_s);
        return;
    }
    case CalToken::Script:
        ScriptCommand();
        return;
    case CalToken::Function:
        FunctionCommand();
        return;
    case CalToken::Parser:
        ParserCommand();
        return;
    case CalToken::Open:
        OpenCommand();
        return;
    case CalToken::Close:
        CloseCommand();
        return;
    case CalToken::Indent: {
        const QString amount = TakeArgument(found);
        if (found)
            Emit(Indentation() + u"gContext.appendOutput(\""_s + CalQuotedText(amount) + u"\", -8);\r\n"_s);
        return;
    }
    case CalToken::Statement: {
        const qsizetype open = Source().position;
        const qsizetype close = MatchBracket(text, open + 1, u'{', u'}', m_escapes);
        if (close < 0)
            return;
        const QString code = Translate(text.mid(open + 1, close - open - 1).trimmed()).code;
        Emit(Indentation() + code + (code.endsWith(u';') ? u"\r\n"_s : u";\r\n"_s));
        MoveTo(close + 1);
        return;
    }
    case CalToken::Reference:
        ReferenceInText();
        return;
    default:
        return;
    }
}

void CCALCompiler::ReferenceInText()
{
    const QString& text = Source().text;
    qsizetype end = 0;
    try {
        end = CalReferenceEnd(text, Source().position, m_escapes);
    } catch (const CCALError& error) {
        Stop(error.message);
    }
    const QString code = Translate(text.mid(Source().position, end - Source().position)).code;
    Emit(Indentation() + u"gContext.appendOutput("_s + code + u", -5);\r\n"_s);
    MoveTo(end);
}

void CCALCompiler::EmitAssignment(const QString& argument, bool resource)
{
    const qsizetype equal = argument.indexOf(u'=');
    if (equal < 0)
        return;
    QString name = argument.left(equal).trimmed();
    if (resource && !name.startsWith(m_escapes.variable))
        name.prepend(m_escapes.variable);
    const bool plain = !name.startsWith(QString(m_escapes.variable) + u'.');
    const QString variable = RequireVariable(name);
    const QString value = argument.mid(equal + 1).trimmed();
    const QString valueCode = value.isEmpty() ? u"\"\""_s : Translate(value).code;
    if (!resource) {
        qsizetype open = 0, close = 0;
        ArgumentAfter(Source().position, open, close);
        MoveTo(close + 1);
    }
    if (plain)
        Emit(u"\t"_s + variable + u" = "_s + valueCode + u";\r\n"_s);
    else
        Emit(u"\tgContext.setValueEx("_s + CalNamePath(variable) + u", "_s + valueCode + u");\r\n"_s);
}

void CCALCompiler::DefineCommand()
{
    const QString& text = Source().text;
    const qsizetype open = text.indexOf(u'(', Source().position);
    if (open < 0)
        Stop(CalDefineNoOpen.toString());
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_escapes);
    const qsizetype equal = text.indexOf(u'=', open);
    if (equal < 0 || (close >= 0 && equal > close))
        Stop(CalDefineNoEqual.toString());
    if (close < 0)
        Stop(CalDefineNoClose.toString());
    const QString name = text.mid(open + 1, equal - open - 1).trimmed();
    const QString value = text.mid(equal + 1, close - equal - 1).trimmed();
    const QChar first = value.isEmpty() ? QChar() : value.front();
    if (name == u"@commandEscape"_s && !first.isNull())
        m_escapes.command = first;
    else if (name == u"@variableEscape"_s && !first.isNull())
        m_escapes.variable = first;
    else if (name == u"@commandNamespace"_s)
        m_namespace = first;
    else
        m_definitions.insert(name, value);
    MoveTo(close + 1);
}

void CCALCompiler::ForeachCommand(qsizetype keywordEnd)
{
    const QString& text = Source().text;
    const qsizetype open = text.indexOf(u'(', keywordEnd);
    if (open < 0)
        Stop(CalForeachNoOpen.toString());
    const QString indentation = Indentation();
    OpenBlock(CalToken::Foreach);
    const qsizetype in = text.indexOf(u" in "_s, open);
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_escapes);
    if (in < 0 || (close >= 0 && in > close))
        Stop(CalForeachNoIn.toString());
    if (close < 0)
        Stop(CalForeachNoClose.toString());
    const QString v = RequireVariable(text.mid(open + 1, in - open - 1).trimmed());
    QString list = text.mid(in + 4, close - in - 4);
    const qsizetype inc = list.indexOf(u" inc"_s);
    const qsizetype dec = list.indexOf(u" dec"_s);
    const bool counted = inc >= 0 || dec >= 0;
    if (counted)
        list.truncate(inc >= 0 && (dec < 0 || inc < dec) ? inc : dec);
    const QString l = Translate(list.trimmed()).code;
    const QString& i = indentation;
    if (inc >= 0)
        Emit(
            u"%1if(%2.length == undefined) %2.length = 0;\r\n%1for (%3 = 0; %3 < %2.length; %3++)\r\n%1{\r\n"_s
                .arg(i, l, v));
    else if (counted)
        Emit(
            u"%1if(%2.length == undefined) %2.length = 0;\r\n%1for (%3 = %2.length-1; %3 >= 0; %3--)\r\n%1{\r\n"_s
                .arg(i, l, v));
    else
        Emit(u"%1for (%2 in %3)\r\n%1{\r\n"_s.arg(i, v, l));
    MoveTo(close + 1);
}

void CCALCompiler::IncludeCommand()
{
    bool found = false;
    const QString path = Unquoted(TakeArgument(found));
    if (!found || path.endsWith(u"properties"_s))
        return;
    if (!path.endsWith(u".cal.js"_s)) {
        PushSource(path, u"include"_s, true);
        AddDependency(Source().path);
        return;
    }
    const QString resolved = ResolvePath(path, u"include"_s, true);
    QFile file(resolved);
    const QString jscript = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    StartSection(CalToken::Include);
    RegisterFunctions(jscript);
    Emit(jscript);
    EndSection(CalToken::Include);
    AddDependency(resolved);
}

void CCALCompiler::ScriptCommand()
{
    const QString& text = Source().text;
    StartSection(CalToken::Script);
    const qsizetype end
        = text.indexOf(QString(m_escapes.command) + u"end"_s, Source().position, Qt::CaseInsensitive);
    if (end >= 0) {
        const QString body = text.mid(Source().position, end - Source().position);
        RegisterFunctions(body);
        Emit(body);
        MoveTo(end + 4);
    }
    EndSection(CalToken::Script);
}

void CCALCompiler::FunctionCommand()
{
    const QString& text = Source().text;
    const qsizetype open = text.indexOf(u'(', Source().position);
    const QString name
        = open < 0 ? QString() : text.mid(Source().position, open - Source().position).trimmed();
    if (name.isEmpty())
        Stop(CalFunctionNoName.toString().arg(m_escapes.command));
    if (IsReservedName(name))
        Stop(CalFunctionReserved.toString().arg(name));
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_escapes);
    if (close < 0)
        return;
    const QStringList parameters = SplitArguments(text.mid(open + 1, close - open - 1), m_escapes);
    QStringList translated;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString& parameter = parameters[i];
        const bool last = i + 1 == parameters.size();
        if (last && parameter.startsWith(u'"'))
            Stop(CalQuotedParameter.toString().arg(parameter));
        const bool named = parameter.startsWith(m_escapes.variable)
            || std::any_of(parameter.begin(), parameter.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (!last && !named) {
            Warn(CalIllegalParameter.toString().arg(parameter));
            Report(CalParameterForm.toString().arg(m_escapes.variable));
        }
        translated << RequireVariable(parameter);
    }
    OpenBlock(CalToken::Function);
    CCALParser record;
    record.pattern = name;
    record.generatedName = u"function_"_s + QString(name).replace(u'?', u'Q').replace(u'*', u'S');
    record.match = QRegularExpression(
        u"\\A"_s + QRegularExpression::escape(name), QRegularExpression::CaseInsensitiveOption);
    m_parsers.insert(m_parsers.begin(), std::move(record));
    Emit(u"function "_s + name + u'(' + translated.join(u", "_s) + u")\r\n{\r\n"_s);
    MoveTo(close + 1);
}

void CCALCompiler::OpenCommand()
{
    bool found = false;
    qsizetype open = 0, close = 0;
    if (!ArgumentAfter(Source().position, open, close))
        Stop(open < 0 ? CalExecNoOpen.toString() : CalExecNoClose.toString());
    const QString argument = TakeArgument(found);
    const QStringList parts = SplitArguments(argument, m_escapes);
    const QString target = parts.isEmpty() ? QString() : Translate(parts[0]).code;
    if (parts.size() < 2) {
        Emit(Indentation() + u"gContext.openOutput("_s + target + u");\r\n"_s);
    } else if (parts[1].contains(u"variable"_s)) {
        if (target.contains(u'[') || target.contains(u'('))
            Stop(CalNotSimpleName.toString());
        Emit(Indentation() + u"gContext.openOutput(\""_s + target + u"\", "_s + parts[1] + u");\r\n"_s);
    } else {
        Emit(Indentation() + u"gContext.openOutput("_s + target + u", "_s + parts[1] + u");\r\n"_s);
    }
    FlushHook(CalToken::Open);
    QString entry;
    if (argument.contains(u"OUTPUT.variable"_s)) {
        entry = Unquoted(argument.left(argument.indexOf(u','))).remove(m_escapes.variable);
        entry += argument.contains(u"OUTPUT.append"_s) ? u" += "_s : u" = "_s;
    }
    m_outputVariables.push_back(entry);
}

void CCALCompiler::CloseCommand()
{
    qsizetype open = 0, close = 0;
    if (!ArgumentAfter(Source().position, open, close))
        Stop(open < 0 ? CalExecNoOpen.toString() : CalExecNoClose.toString());
    bool found = false;
    const QString argument = TakeArgument(found);
    FlushHook(CalToken::Flush);
    const QString entry = m_outputVariables.isEmpty() ? QString() : m_outputVariables.takeLast();
    Emit(Indentation() + entry + u"gContext.closeOutput("_s + argument + u");\r\n"_s);
}
