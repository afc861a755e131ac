/*
 * Compiles a template, a resource file, a piece of code or a library into JScript. An entry point
 * starts the emitter, pushes a source and runs a parse loop, which sends text to the emitter and
 * commands to the translator; FinishReading then closes what is open and WriteProgram joins the
 * parts. A CCALStop ends the reading, is logged and sets m_stopped, but the template and code
 * entry points still return a program. Compilers form a chain through m_parent: names are looked
 * up along it, and the code of its libraries goes into the finished program.
 */
#include "scripthost/cal/CalCompiler.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// A companion template (".properties-template", or any template kept in a
// folder named "resources") is a template whatever its path contains.
bool IsResourcePath(const QString& path)
{
    if (QFileInfo(path).fileName().endsWith(u"-template"_s))
        return false;
    // Folder names count too: `app/resources/a.cal` is read as a resource file.
    return path.contains(u"properties"_s) || path.contains(u"resource"_s);
}

// Covers commands only: ParseResourceFile deals with the end, line starts and plain characters
// before it asks here.
bool IsAllowedInResourceFile(CalToken token) noexcept
{
    switch (token) {
    case CalToken::Load:
    case CalToken::Statement:
    case CalToken::Include:
    case CalToken::If:
    case CalToken::Foreach:
    case CalToken::EndBlock:
    case CalToken::ElseIf:
    case CalToken::Else:
    case CalToken::BlockComment:
    case CalToken::LineComment:
        return true;
    default:
        return false;
    }
}

} // namespace

// `T/page.cal` gives `T/Scripts/page.cal.script`. The extension is kept, so templates that differ
// only in it get separate programs.
QString CalProgramPath(const QString& templatePath)
{
    const QFileInfo info(templatePath);
    return info.path() + u"/Scripts/"_s + info.fileName() + u".script"_s;
}

CCALCompiler::CCALCompiler(int flags, std::unique_ptr<CCALCompiler> parent)
    : m_parent(std::move(parent))
    , m_flags(flags)
{
    // A plain pointer is enough, because m_parent owns the parent compiler and keeps its table
    // alive.
    m_names.SetParent(m_parent ? &m_parent->m_names : nullptr);
}

CCALCompiler::~CCALCompiler()
{
    // The parents go first, as the chain was built.
    m_parent.reset();
}

void CCALCompiler::SetSite(const ICalCompilerSite* site) noexcept
{
    m_site = site;
    m_reader.SetSite(site);
}

// ---- Reading.

void CCALCompiler::CheckMoved(qsizetype before, std::size_t sourceCount, CalToken token)
{
    // Guards the parse loops against running forever: a token that leaves the reader in place
    // would be returned again and again. A line start may rightly use up nothing, and after an
    // include or the end of a source the position belongs to another text, so neither is compared.
    if (token == CalToken::LineStart || m_reader.Depth() != sourceCount || !m_reader.HasSource())
        return;
    if (m_reader.Source().position == before)
        CalStop(CalSyntaxError.toString().arg(CalTokenName(token)));
}

void CCALCompiler::ParseTemplate()
{
    m_reader.NotePosition();
    for (;;) {
        const std::size_t sourceCount = m_reader.Depth();
        const qsizetype before = m_reader.Source().position;
        const CCALToken token = m_reader.NextToken();
        switch (token.code) {
        case CalToken::End:
            return;
        case CalToken::Character:
            m_emitter.AddText(token.character);
            break;
        case CalToken::EscapedCharacter: {
            // The reader stands on the character after the escape; it is added as text and stepped
            // over here, so it is not read as a token.
            CCALSource& source = m_reader.Source();
            m_emitter.AddText(source.text[source.position]);
            ++source.position;
            break;
        }
        case CalToken::LineStart:
        case CalToken::CallByName: {
            const bool atLineStart = token.code == CalToken::LineStart;
            // At a line start without a match nothing is done, and the line's content arrives with
            // the next tokens.
            if (CCALParser* parser = m_names.FindParser(m_reader.Source().text, m_reader.Source().position)) {
                m_reader.FlushText(token.code);
                if (parser->kind == CCALParser::Kind::Parser)
                    m_commands.InvokeParser(*parser, atLineStart);
                else
                    m_commands.InvokeFunction(atLineStart);
            } else if (!atLineStart) {
                // No function or parser has this name, so the escape was ordinary text; what
                // follows it is read as usual.
                m_emitter.AddText(m_reader.Escapes().command);
            }
            break;
        }
        default:
            // An indent command gets a flush token of its own, so the emitter can tell it from
            // other commands.
            m_reader.FlushText(token.code == CalToken::Indent ? CalToken::FlushBeforeIndent : token.code);
            m_commands.TranslateCommand(token.code);
        }
        CheckMoved(before, sourceCount, token.code);
    }
}

void CCALCompiler::ParseResourceFile()
{
    for (;;) {
        const std::size_t sourceCount = m_reader.Depth();
        const qsizetype before = m_reader.Source().position;
        const CalToken token = m_reader.NextToken().code;
        if (token == CalToken::End)
            return;
        if (token == CalToken::LineStart) {
            // CheckMoved exempts line starts, so the loop needs its own guard here: a line that is
            // no property and moved nothing stops the compilation.
            if (!ReadProperty() && m_reader.Source().position == before)
                CalStop(CalSyntaxError.toString().arg(CalTokenName(token)));
            continue;
        }
        // Text outside properties is dropped, since a resource file only sets values.
        if (token == CalToken::Character)
            continue;
        if (!IsAllowedInResourceFile(token))
            CalStop(CalNotInResource.toString().arg(CalTokenName(token)));
        m_reader.FlushText(token);
        m_commands.TranslateCommand(token);
        CheckMoved(before, sourceCount, token);
    }
}

// Reads one property, whose value may run over several lines, and returns false with the reader
// unmoved when the line holds no name followed by "=". The value grows line by line until the
// continuation pattern matches the next line or the text ends.
bool CCALCompiler::ReadProperty()
{
    static const QRegularExpression propertyStart(u"([A-Z]|[a-z]|[0-9]|_|\\$|\\.|\\[|\\])+[ \\t]*="_s);
    static const QRegularExpression continuation(u"(#)|([A-Z]|[a-z]|[0-9]|_|\\$|\\.|\\[|\\]+[ \\t]*=)"_s);
    const QString& text = m_reader.Source().text;
    qsizetype start = m_reader.Source().position;
    while (start < text.size() && (text[start] == u' ' || text[start].unicode() < 0x20))
        ++start;
    qsizetype lineEnd = start;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
        ++lineEnd;
    if (!propertyStart.match(text.mid(start, lineEnd - start)).hasMatch())
        return false;
    qsizetype end = lineEnd;
    while (end < text.size()) {
        qsizetype next = end;
        // A carriage return and line feed count as one break; otherwise an empty line would seem
        // to lie between them.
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
    m_reader.MoveTo(start);
    // Its line, so that an assignment failing at run time names it.
    m_reader.NotePosition();
    m_commands.EmitAssignment(text.mid(start, end - start).trimmed(), true);
    // EmitAssignment does not move the reader for a resource, so this must. The break after the
    // value stays unread.
    m_reader.MoveTo(end);
    return true;
}

// ---- Finishing.

void CCALCompiler::FinishReading()
{
    // Also runs after a stop in a template or code segment, so that the program's braces balance.
    // The order matters: remaining text belongs inside the blocks still open, these close next
    // with just a warning, and the last brace closes the body that the entry point opened.
    m_reader.CloseSources();
    m_emitter.FlushText(CalToken::Ordinary);
    if (m_emitter.CloseOpenBlocks())
        m_reader.Warn(CalBlocksLeftOpen.toString().arg(QString(m_reader.Escapes().command) + u"end"_s));
    m_emitter.Emit(u"}\r\n\r\n"_s);
}

void CCALCompiler::ReportStop(const CCALStop& stop, const QString& path)
{
    m_stopped = true;
    // Must come before FinishReading, because the line is taken from the reader while its sources
    // are still open.
    m_log.ReportAt(stop.message, m_reader.Line(), path);
}

QString CCALCompiler::WriteProgram(const QString& trailer)
{
    // Libraries loaded before this compilation go into it once.
    std::vector<CCALEmitter*> libraries;
    // Walks from the nearest parent to the farthest, and the list keeps that order.
    for (CCALCompiler* library = m_parent.get(); library; library = library->m_parent.get())
        libraries.push_back(&library->m_emitter);
    return m_emitter.WriteProgram(trailer, libraries);
}

// ---- Entry points.

QString CCALCompiler::CompileTemplateText(const QString& templatePath, const QString& standardFunctionsPath)
{
    m_reader.SetCompiledPath(templatePath);
    m_reader.CloseSources();
    m_log.Clear();
    m_stopped = false;
    m_emitter.BeginProgram(u"!!Script\r\n\r\nvar gContext;\r\n"_s, m_flags);
    const bool resource = IsResourcePath(templatePath);
    QString standardFunctions;
    if (!resource && !standardFunctionsPath.isEmpty()) {
        // Registered before the template is read, so that it can call these functions; their text
        // itself is added behind the program as the trailer. A file that cannot be read is left
        // out without a message.
        if (std::optional<QString> text = ReadCalFile(standardFunctionsPath)) {
            standardFunctions = *text;
            m_names.RegisterFunctions(standardFunctions);
            m_emitter.AddDependency(standardFunctionsPath);
        }
    }
    m_emitter.SetResourceMode(resource);
    // gContext is set before DependsOn runs, because the calls gathered by DependsCommand use it.
    m_emitter.Emit(
        u"function Generate(context)\r\n{\r\n"_s + u"\tgContext = context;\r\n"_s + u"\tDependsOn();\r\n"_s);
    if (m_flags & 2)
        m_emitter.Emit(u"\tgContext.log(\"Generate() called in \" + getScriptPath() + \"\\r\\n\");\r\n"_s);
    try {
        m_reader.PushSource(templatePath, QString(), true);
        // The size is known only once the source has been pushed.
        m_emitter.ReserveFor(m_reader.Source().text.size());
        if (resource)
            ParseResourceFile();
        else
            ParseTemplate();
    } catch (const CCALStop& stop) {
        ReportStop(stop, templatePath);
        m_emitter.AlwaysNeedsCompiling();
    }
    FinishReading();
    m_emitter.EndProgram();
    m_emitter.SetResourceMode(false);
    return WriteProgram(standardFunctions + u"\r\n!!/Script\r\n"_s);
}

// The result tells whether the program was delivered, not whether the template compiled: after a
// stop the partial program is still written and true is returned.
bool CCALCompiler::CompileTemplate(
    const QString& templatePath, const QString& programPath, const QString& standardFunctionsPath)
{
    const QString program = CompileTemplateText(templatePath, standardFunctionsPath);
    // An open editor that takes the program ends the work here, and the file is not written.
    if (m_site && m_site->WriteProgramIntoOpenEditor(programPath, program))
        return true;
    QDir().mkpath(QFileInfo(programPath).path());
    // Written whole or not at all, so a failed write never leaves half a program.
    QSaveFile file(programPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(program.toUtf8()) < 0 || !file.commit()) {
        m_log.Report(CalCannotWriteProgram.toString().arg(programPath));
        return false;
    }
    return true;
}

QString CCALCompiler::CompileCodeText(const QString& text)
{
    m_reader.SetCompiledPath(QString());
    m_reader.CloseSources();
    m_log.Clear();
    m_stopped = false;
    m_emitter.BeginProgram(QString(), m_flags);
    // The call may stand ahead of the function, since JScript makes function declarations known
    // before it runs the code.
    m_emitter.Emit(u"Run();\r\nfunction Run()\r\n{\r\n"_s);
    try {
        m_reader.PushText(text, QString());
        ParseTemplate();
    } catch (const CCALStop& stop) {
        ReportStop(stop, CalCodeSegmentName.toString());
    }
    FinishReading();
    m_emitter.EndProgram();
    return WriteProgram(QString());
}

// The code stays in this compiler's emitter, where a compiler that has this one as parent collects
// it in WriteProgram. With a name, or a path without ".js", the file is parsed as CAL; `lib.js`
// without a name is copied as JScript.
void CCALCompiler::LoadCALLibrary(const QString& path, const QString& name)
{
    m_emitter.BeginLibrary();
    try {
        const QString resolved = m_reader.ResolvePath(path, QString(), false);
        if (!name.isEmpty() || !path.contains(u".js"_s)) {
            m_emitter.OpenBlock(CalBlockKind::Base);
            m_emitter.Emit(name + u"();\r\n{\r\n"_s);
            m_reader.PushSource(resolved, QString(), true);
            ParseTemplate();
            FinishReading();
            return;
        }
        const std::optional<QString> jscript = ReadCalFile(resolved);
        // A missing library stops with an error, unlike an included ".cal.js" file, which then
        // counts as empty.
        if (!jscript)
            CalStop(CalPathNotValid.toString().arg(path));
        m_commands.CopyJScript(*jscript);
    } catch (const CCALStop& stop) {
        ReportStop(stop, path);
    }
}
