#include "base/OutputWriter.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripthost/cal/CalMessages.h"

#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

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

QString WithControlEscapes(QString text)
{
    return text.replace(u"\\n"_s, u"\n"_s).replace(u"\\r"_s, u"\r"_s).replace(u"\\t"_s, u"\t"_s);
}

QString StripQuotes(QString text)
{
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

qsizetype LeadingBlanks(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return n;
}

} // namespace

CCALParser* CCALCompiler::FindParser(qsizetype at)
{
    const QString& text = Source().text;
    qsizetype lineEnd = at;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
        ++lineEnd;
    const QString line = text.mid(at, lineEnd - at);
    for (CCALCompiler* compiler = this; compiler; compiler = compiler->m_parent.get()) {
        for (CCALParser& parser : compiler->m_parsers) {
            const QRegularExpressionMatch match = parser.isRegex
                ? parser.match.match(
                    text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                : parser.match.match(line);
            if (match.hasMatch() && match.capturedLength() > 0) {
                parser.matched = match.captured();
                return &parser;
            }
        }
    }
    return nullptr;
}

std::optional<QString> CCALCompiler::FindDefinition(const QString& name) const
{
    for (const CCALCompiler* compiler = this; compiler; compiler = compiler->m_parent.get()) {
        const auto found = compiler->m_definitions.constFind(name);
        if (found != compiler->m_definitions.constEnd())
            return *found;
    }
    return std::nullopt;
}

// The text of the call's line before the call: empty at a line start,
// else the line up to the command escape.
QString CCALCompiler::TextBeforeCall(bool atLineStart) const
{
    if (atLineStart)
        return {};
    const CCALSource& source = m_sources.back();
    return source.text.mid(source.lineStart, source.position - 1 - source.lineStart);
}

// A call with text before it on its line indents the lines it writes by
// that text: the start passes the text, the end takes the indentation back.
void CCALCompiler::EmitInvocation(const QString& before, int code)
{
    if (!before.isEmpty()) {
        const QString text = code == CalToken::InvocationStart ? CalQuotedText(before) : QString();
        AppendCalOutputCall(m_openSections.back()->code, Indentation(), text, code);
    }
}

void CCALCompiler::InvokeFunction(bool atLineStart)
{
    const QString before = TextBeforeCall(atLineStart);
    EmitInvocation(before, CalToken::InvocationStart);
    qsizetype open = 0, close = 0;
    if (!ArgumentAfter(Source().position, open, close))
        return;
    const QString& text = Source().text;
    QStringList arguments;
    for (const QString& argument : SplitArguments(text.mid(open + 1, close - open - 1), m_escapes))
        arguments << Translate(argument).code;
    Emit(Indentation() + text.mid(Source().position, open - Source().position).trimmed() + u'('
        + arguments.join(u", "_s) + u");\r\n"_s);
    MoveTo(close + 1);
    EmitInvocation(before, CalToken::InvocationEnd);
}

qsizetype CCALCompiler::BlockEnd(CCALParser& parser, qsizetype from, qsizetype& resume) const
{
    const QString& text = m_sources.back().text;
    resume = text.size();
    if (parser.endNumber == -1) {
        // The lines indented more than the invocation line, blank ones included.
        const qsizetype invocationStart = m_sources.back().lineStart;
        const qsizetype indent = LeadingBlanks(QStringView(text).mid(invocationStart));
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
    resume = match.lastCapturedIndex() >= 1 ? match.capturedEnd(1) : match.capturedEnd();
    return match.capturedStart();
}

void CCALCompiler::InvokeParser(CCALParser& parser, bool atLineStart)
{
    const QString& text = Source().text;
    if (atLineStart) {
        MoveTo(Source().position + parser.matched.size());
    } else {
        qsizetype end = Source().position;
        while (end < text.size() && (IsCalNameChar(text[end]) || text[end] == u':' || text[end] == u'-'))
            ++end;
        MoveTo(end);
    }
    if (Source().position < text.size() && text[Source().position] == u']')
        MoveTo(Source().position + 1);
    const QString before = TextBeforeCall(atLineStart);
    EmitInvocation(before, CalToken::InvocationStart);
    qsizetype at = Source().position;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    QString resultVariable;
    if (at < text.size() && text[at] == u'(') {
        const qsizetype close = MatchBracket(text, at + 1, u'(', u')', m_escapes);
        if (close >= 0) {
            const QStringList arguments = SplitArguments(text.mid(at + 1, close - at - 1), m_escapes);
            if (arguments.size() == 1)
                resultVariable = arguments[0];
            at = close + 1;
            while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
                ++at;
        }
    }
    MoveTo(at);
    qsizetype resume = 0;
    const qsizetype end = BlockEnd(parser, at, resume);
    QString block = text.mid(at, end - at);
    block.remove(u'\r');
    block = CalQuotedText(block);
    if (!before.isEmpty())
        block.replace(u'\n' + CalQuotedText(before), u"\n"_s);
    QString name = u"$"_s;
    for (QChar c : parser.matched) {
        if (c.isLetter() || c == u'_' || c == u'$')
            name += c;
        else
            name += QString::number(c.unicode(), 16);
    }
    name += u"_%1"_s.arg(parser.useCount++);
    const QString indentation = Indentation();
    QString line;
    if (block.contains(u'\n')) {
        QStringList lines = block.split(u'\n');
        line = lines.takeFirst();
        Emit(indentation + u"var "_s + name + u" =\r\n"_s);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = i + 1 == lines.size();
            Emit(indentation + u'\t' + u'"' + lines[i] + (last ? u"\";\r\n"_s : u"\\n\" +\r\n"_s));
        }
    } else {
        Emit(indentation + u"var "_s + name + u" = \""_s + block + u"\";\r\n"_s);
    }
    const QString call = parser.generatedName + u"(\""_s + CalQuotedText(parser.matched) + u"\",\""_s + line
        + u"\","_s + name + u");\r\n"_s;
    Emit(indentation + (resultVariable.isEmpty() ? call : resultVariable + u" = "_s + call));
    EmitInvocation(before, CalToken::InvocationEnd);
    MoveTo(resume);
}

void CCALCompiler::ParserCommand()
{
    const QString& text = Source().text;
    const qsizetype open = text.indexOf(u'(', Source().position);
    const QString name
        = open < 0 ? QString() : text.mid(Source().position, open - Source().position).trimmed();
    if (name.isEmpty())
        Stop(CalParserNoName.toString().arg(m_escapes.command));
    static const QStringList reserved = { u"define"_s, u"if"_s, u"elseif"_s, u"else"_s, u"foreach"_s,
        u"for"_s, u"while"_s, u"try"_s, u"catch"_s, u"set"_s };
    if (reserved.contains(name))
        Stop(CalParserReserved.toString().arg(name));
    const qsizetype close = MatchBracket(text, open + 1, u'(', u')', m_escapes);
    if (close < 0)
        return;
    const QStringList arguments = SplitArguments(text.mid(open + 1, close - open - 1), m_escapes);
    OpenBlock(CalToken::Function);
    MoveTo(close + 1);
    if (arguments.isEmpty())
        return;
    CCALParser record;
    record.kind = CCALParser::Kind::Parser;
    record.generatedName = u"parser_"_s + name;
    QString match = arguments[0];
    if (arguments.size() >= 2) {
        const QString end = arguments[1];
        bool number = false;
        const int value = end.toInt(&number);
        if (number && value != 0) {
            record.endNumber = value;
        } else if (end.startsWith(m_escapes.variable)) {
            const std::optional<QString> definition = FindDefinition(end);
            if (!definition)
                Stop(CalNotDefined.toString().arg(end));
            record.endExpression = WithControlEscapes(StripQuotes(*definition));
        } else {
            record.endExpression = WithControlEscapes(end);
        }
    }
    record.isRegex
        = record.endNumber == 0 && match.size() >= 2 && match.startsWith(u'/') && match.endsWith(u'/');
    if (record.isRegex)
        match = match.mid(1, match.size() - 2);
    record.pattern = WithControlEscapes(match);
    record.match = record.isRegex
        ? QRegularExpression(record.pattern)
        : QRegularExpression(WildcardRegex(record.pattern), QRegularExpression::CaseInsensitiveOption);
    m_parsers.insert(m_parsers.begin(), record);
    Emit(u"function "_s + record.generatedName + u"(name, line, text)\r\n{\r\n"_s);
}

void CCALCompiler::ParseResourceFile()
{
    static const QRegularExpression propertyStart(u"([A-Z]|[a-z]|[0-9]|_|\\$|\\.|\\[|\\])+[ \\t]*="_s);
    static const QRegularExpression continuation(u"(#)|([A-Z]|[a-z]|[0-9]|_|\\$|\\.|\\[|\\]+[ \\t]*=)"_s);
    static const QSet<int> allowed = { CalToken::Load, CalToken::Statement, CalToken::Include, CalToken::If,
        CalToken::Foreach, CalToken::EndBlock, CalToken::ElseIf, CalToken::Else, CalToken::BlockComment,
        CalToken::LineComment };
    for (;;) {
        const std::size_t sourceCount = m_sources.size();
        const qsizetype before = Source().position;
        const int token = NextToken();
        if (token == CalToken::End)
            return;
        if (token == CalToken::LineStart) {
            const QString& text = Source().text;
            qsizetype start = Source().position;
            while (start < text.size() && (text[start] == u' ' || text[start].unicode() < 0x20))
                ++start;
            qsizetype lineEnd = start;
            while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
                ++lineEnd;
            if (propertyStart.match(text.mid(start, lineEnd - start)).hasMatch()) {
                qsizetype end = lineEnd;
                while (end < text.size()) {
                    qsizetype next = end;
                    if (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n')
                        ++next;
                    ++next;
                    qsizetype nextEnd = next;
                    while (nextEnd < text.size() && text[nextEnd] != u'\r' && text[nextEnd] != u'\n')
                        ++nextEnd;
                    if (next >= text.size() || continuation.match(text.mid(next, nextEnd - next)).hasMatch())
                        break;
                    end = nextEnd;
                }
                MoveTo(start);
                EmitAssignment(text.mid(start, end - start).trimmed(), true);
                MoveTo(end);
                continue;
            }
            if (Source().position == before)
                Stop(CalSyntaxError.toString().arg(CalTokenName(token)));
            continue;
        }
        if (token > 0)
            continue;
        if (!allowed.contains(token))
            Stop(CalNotInResource.toString().arg(CalTokenName(token)));
        FlushHook(token);
        TranslateCommand(token);
        CheckMoved(before, sourceCount, token);
    }
}

void CCALCompiler::LoadCALLibrary(const QString& path, const QString& name)
{
    // A library's dependencies have no NeedsCompiling of their own to go to.
    m_sections.push_back(std::make_unique<CCALSection>());
    m_openSections = { m_sections.back().get() };
    m_needsCompiling = &m_libraryDependencies;
    m_dependsOn = &m_libraryDependencies;
    try {
        const QString resolved = ResolvePath(path, QString(), false);
        if (!name.isEmpty() || !path.contains(u".js"_s)) {
            m_openSections.back()->blocks.push_back({ CalToken::BaseBlock });
            Emit(name + u"();\r\n{\r\n"_s);
            PushSource(resolved, QString(), true);
            ParseTemplate();
            m_sources.clear();
            FlushText(*m_openSections.back(), CalToken::Ordinary);
            CloseOpenBlocks();
            Emit(u"}\r\n\r\n"_s);
            return;
        }
        QFile file(resolved);
        if (!file.open(QIODevice::ReadOnly))
            Stop(CalPathNotValid.toString().arg(path));
        const QString jscript = QString::fromUtf8(file.readAll());
        StartSection(CalToken::Include);
        RegisterFunctions(jscript);
        Emit(jscript);
        EndSection(CalToken::Include);
    } catch (const StopCompilation& error) {
        Report(FormatFileLineMessage(error.message, m_sources.empty() ? -1 : Source().line, path));
    }
}
