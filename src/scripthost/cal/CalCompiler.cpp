#include "scripthost/cal/CalCompiler.h"

#include "base/OutputWriter.h"
#include "platform/LargePages.h"
#include "scripthost/cal/CalMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Deeper blocks than this are emitted without indentation.
constexpr int MaxIndentationTabs = 49;

// The program of a template is several times the template's size: each line
// of text becomes an output call, and position comments stand between them.
constexpr qsizetype ProgramCharsPerTemplateChar = 8;

// The indentation of emitted code at a depth of open blocks.
QStringView CalTabs(int depth)
{
    static const QString tabs(MaxIndentationTabs, u'\t');
    return depth > MaxIndentationTabs || depth < 0 ? QStringView() : QStringView(tabs).first(depth);
}

bool IsLineBreak(QChar c) noexcept
{
    return c == u'\r' || c == u'\n';
}

std::optional<QString> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// A companion template (".properties-template", or any template kept in a
// folder named "resources") is a template whatever its path contains.
bool IsResourcePath(const QString& path)
{
    if (QFileInfo(path).fileName().endsWith(u"-template"_s))
        return false;
    return path.contains(u"properties"_s) || path.contains(u"resource"_s);
}

} // namespace

QString CalProgramPath(const QString& templatePath)
{
    const QFileInfo info(templatePath);
    return info.path() + u"/Scripts/"_s + info.fileName() + u".script"_s;
}

CCALCompiler::CCALCompiler(int flags, std::unique_ptr<CCALCompiler> parent)
    : m_parent(std::move(parent))
    , m_flags(flags)
{
}

CCALCompiler::~CCALCompiler()
{
    // The parents go first, as the chain was built.
    m_parent.reset();
}

// ---- Messages.

void CCALCompiler::Report(const QString& message)
{
    m_messages << message;
    WriteOutputText(message);
}

void CCALCompiler::Warn(const QString& message)
{
    const int line = m_sources.empty() ? -1 : Source().line;
    const QString path = m_sources.empty() ? m_compiledPath : Source().path;
    Report(FormatFileLineMessage(message, line, path.isEmpty() ? CalCodeSegmentName.toString() : path));
}

void CCALCompiler::Stop(const QString& message)
{
    throw StopCompilation { message };
}

// ---- Reading.

void CCALCompiler::MoveTo(qsizetype position)
{
    CCALSource& source = Source();
    for (qsizetype at = source.position; at < position && at < source.text.size(); ++at) {
        const QChar c = source.text[at];
        if (c == u'\n' || (c == u'\r' && (at + 1 >= source.text.size() || source.text[at + 1] != u'\n'))) {
            ++source.line;
            source.lineStart = at + 1;
        }
    }
    source.position = position;
}

int CCALCompiler::KeywordAt(qsizetype at) const
{
    struct Keyword {
        QStringView word;
        int code;
        bool anyCase;
        bool needsBlank;
    };
    static const Keyword keywords[] = {
        { u"define", CalToken::Define, false, false },
        { u"parser", CalToken::Parser, false, true },
        { u"script", CalToken::Script, false, true },
        { u"parse", CalToken::Parse, true, false },
        { u"depends", CalToken::Depends, true, false },
        { u"end", CalToken::EndBlock, true, false },
        { u"foreach", CalToken::Foreach, false, false },
        { u"if", CalToken::If, false, false },
        { u"elseif", CalToken::ElseIf, false, false },
        { u"else", CalToken::Else, false, true },
        { u"open", CalToken::Open, false, false },
        { u"close", CalToken::Close, false, false },
        { u"function", CalToken::Function, false, true },
        { u"set", CalToken::Set, false, false },
        { u"include", CalToken::Include, false, false },
        { u"load", CalToken::Load, false, false },
        { u"indent", CalToken::Indent, false, false },
    };
    const QString& text = m_sources.back().text;
    for (const Keyword& keyword : keywords) {
        const QStringView here = QStringView(text).mid(at, keyword.word.size());
        if (here.compare(keyword.word, keyword.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
            continue;
        const qsizetype after = at + keyword.word.size();
        const QChar follow = after < text.size() ? text[after] : QChar();
        const bool blank = follow.isSpace();
        const bool ends = after >= text.size();
        const bool follows = keyword.code == CalToken::EndBlock ? blank || ends
            : keyword.needsBlank                                ? blank
                                                                : blank || follow == u'(';
        if (follows)
            return keyword.code;
    }
    return 0;
}

int CCALCompiler::NextToken()
{
    for (;;) {
        CCALSource& source = Source();
        const QString& text = source.text;
        const qsizetype s = source.position;
        const QChar c = s < text.size() ? text[s] : QChar();
        const QChar r = s + 1 < text.size() ? text[s + 1] : QChar();
        qsizetype t = s;
        if (c == m_escapes.escape && (r == m_escapes.command || r == m_escapes.variable)) {
            source.position = s + 1;
            source.firstToken = false;
            return CalToken::EscapedCharacter;
        }
        if (s < text.size() && c == m_escapes.command) {
            source.firstToken = false;
            if (r == m_escapes.command) {
                source.position = s + 2;
                return CalToken::LineComment;
            }
            if (r == u'*') {
                source.position = s + 2;
                return CalToken::BlockComment;
            }
            if (r == u'{') {
                source.position = s + 1;
                return CalToken::Statement;
            }
            const qsizetype n = !m_namespace.isNull() && r == m_namespace ? s + 3 : s + 1;
            if (const int code = KeywordAt(n)) {
                static const QHash<int, int> lengths = { { CalToken::Define, 6 }, { CalToken::Parser, 6 },
                    { CalToken::Script, 6 }, { CalToken::Parse, 5 }, { CalToken::Depends, 7 },
                    { CalToken::EndBlock, 3 }, { CalToken::Foreach, 7 }, { CalToken::If, 2 },
                    { CalToken::ElseIf, 6 }, { CalToken::Else, 4 }, { CalToken::Open, 4 },
                    { CalToken::Close, 5 }, { CalToken::Function, 8 }, { CalToken::Set, 3 },
                    { CalToken::Include, 7 }, { CalToken::Load, 4 }, { CalToken::Indent, 6 } };
                source.position = n + lengths.value(code);
                return code;
            }
            if (r.isLetter()) {
                source.position = s + 1;
                return CalToken::CallByName;
            }
            t = s + 1;
        } else if (c == m_escapes.variable
            && (r.isLetter() || r == u'_' || r == u'.' || r == u'(' || r == u'[' || r == u'{')) {
            source.firstToken = false;
            return CalToken::Reference;
        }
        const QChar at = t < text.size() ? text[t] : QChar();
        const QChar after = t + 1 < text.size() ? text[t + 1] : QChar();
        if (at == m_escapes.escape && t < text.size() && IsLineBreak(after)) {
            FlushHook(CalToken::Flush);
            const qsizetype breakLength
                = after == u'\r' && t + 2 < text.size() && text[t + 2] == u'\n' ? 2 : 1;
            source.position = t + 1;
            MoveTo(t + 1 + breakLength);
            source.firstToken = false;
            continue;
        }
        if (t < text.size() && IsLineBreak(at)) {
            m_pending += u'\n';
            FlushText(*m_openSections.back(), CalToken::LineBreak);
            const qsizetype breakLength = at == u'\r' && after == u'\n' ? 2 : 1;
            source.position = t;
            MoveTo(t + breakLength);
            source.firstToken = false;
            return CalToken::LineStart;
        }
        if (t >= text.size()) {
            FlushHook(CalToken::Flush);
            if (EndSource())
                continue;
            return CalToken::End;
        }
        if (source.firstToken && t == 0) {
            source.firstToken = false;
            return CalToken::LineStart;
        }
        source.firstToken = false;
        source.position = t + 1;
        return at.unicode();
    }
}

QString CCALCompiler::ResolvePath(const QString& path, const QString& commandName, bool stop)
{
    if (QFileInfo(path).isFile())
        return path;
    if (!m_sources.empty() && !Source().path.isEmpty()) {
        const QString beside = QFileInfo(Source().path).dir().filePath(path);
        if (QFileInfo(beside).isFile())
            return beside;
    }
    if (m_site) {
        for (const QString& folder : m_site->SearchFolders()) {
            const QString candidate = QDir(folder).filePath(path);
            if (!folder.isEmpty() && QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    const QString message = commandName.isEmpty()
        ? CalPathNotValid.toString().arg(path)
        : CalPathNotValidIn.toString().arg(path, QString(m_escapes.command) + commandName);
    if (stop)
        Stop(message);
    Warn(message);
    return path;
}

void CCALCompiler::PushSource(const QString& writtenPath, const QString& commandName, bool stop)
{
    const QString path = ResolvePath(writtenPath, commandName, stop);
    for (const CCALSource& open : m_sources) {
        if (!open.path.isEmpty() && QFileInfo(open.path) == QFileInfo(path))
            Stop(CalRecursiveInclude.toString().arg(path));
    }
    std::optional<QString> text = ReadWholeFile(path);
    if (!text) {
        Report(path != writtenPath ? CalCannotFindIncludeExpanded.toString().arg(path, writtenPath)
                                   : CalCannotFindInclude.toString().arg(path));
    }
    PushText(text.value_or(QString()), path);
}

void CCALCompiler::PushText(const QString& text, const QString& path)
{
    CCALSource source;
    source.text = text;
    source.path = path;
    source.savedEscapes = m_escapes;
    source.savedNamespace = m_namespace;
    m_sources.push_back(std::move(source));
    if (!path.isEmpty())
        Emit(Indentation() + u"gContext.setSourcePath(\""_s + CalQuotedText(path) + u"\");\r\n"_s);
}

bool CCALCompiler::EndSource()
{
    CCALSource ended = std::move(m_sources.back());
    m_sources.pop_back();
    if (!ended.path.isEmpty())
        Emit(u"\tgContext.clearSourcePath();\r\n"_s);
    if (m_sources.empty())
        return false;
    m_escapes = ended.savedEscapes;
    m_namespace = ended.savedNamespace;
    return true;
}

void CCALCompiler::CheckMoved(qsizetype before, std::size_t sourceCount, int token)
{
    if (token == CalToken::LineStart || m_sources.size() != sourceCount || m_sources.empty())
        return;
    if (Source().position == before)
        Stop(CalSyntaxError.toString().arg(CalTokenName(token)));
}

void CCALCompiler::ParseTemplate()
{
    EmitPositionComment();
    for (;;) {
        const std::size_t sourceCount = m_sources.size();
        const qsizetype before = Source().position;
        const int token = NextToken();
        if (token == CalToken::End)
            return;
        if (token > 0) {
            m_pending += QChar(static_cast<char16_t>(token));
        } else if (token == CalToken::EscapedCharacter) {
            m_pending += Source().text[Source().position];
            ++Source().position;
        } else if (token == CalToken::LineStart || token == CalToken::CallByName) {
            const qsizetype at = Source().position;
            if (CCALParser* parser = FindParser(at)) {
                FlushHook(token);
                if (parser->kind == CCALParser::Kind::Parser)
                    InvokeParser(*parser, token == CalToken::LineStart);
                else
                    InvokeFunction(token == CalToken::LineStart);
            } else if (token == CalToken::CallByName) {
                m_pending += m_escapes.command;
            }
        } else {
            FlushHook(token == CalToken::Indent ? CalToken::FlushBeforeIndent : token);
            TranslateCommand(token);
        }
        CheckMoved(before, sourceCount, token);
    }
}

// ---- Emitting.

QString CCALCompiler::Indentation(int less) const
{
    return CalTabs(static_cast<int>(m_openSections.back()->blocks.size()) - less).toString();
}

void CCALCompiler::Emit(const QString& code)
{
    m_openSections.back()->code += code;
}

void CCALCompiler::FlushHook(int code)
{
    FlushText(*m_openSections.back(), code);
    EmitPositionComment();
}

void CCALCompiler::FlushText(CCALSection& section, int code)
{
    if (m_resourceMode) {
        m_pending.clear();
        return;
    }
    const QStringView indentation = CalTabs(static_cast<int>(section.blocks.size()));
    if (m_pending.isEmpty()) {
        if (code < CalToken::FlushBeforeIndent)
            AppendCalOutputCall(section.code, indentation, QStringView(), code);
        return;
    }
    // Each line of the text goes out in a call of its own, its line feed
    // written as the escape "\n".
    const QString quoted = CalQuotedText(m_pending).replace(u'\n', u"\\n\n"_s);
    m_pending.clear();
    for (const QStringView line : QStringView(quoted).split(u'\n', Qt::SkipEmptyParts))
        AppendCalOutputCall(section.code, indentation, line, code);
}

// The comment is written only when it would differ from the last one, which
// is known by its parts without composing it.
void CCALCompiler::EmitPositionComment()
{
    CCALPositionComment comment { static_cast<int>(
                                      CalTabs(static_cast<int>(m_openSections.back()->blocks.size())).size()),
        m_sources.empty() ? QString() : Source().path, m_sources.empty() ? -1 : Source().line };
    if (comment == m_lastPositionComment)
        return;
    Emit(CalTabs(comment.tabs).toString() + u"// File: \""_s + comment.path + u"\" line "_s
        + QString::number(comment.line) + u"\r\n"_s);
    m_lastPositionComment = std::move(comment);
}

void CCALCompiler::StartSection(int code)
{
    FlushText(*m_openSections.back(), code);
    m_sections.push_back(std::make_unique<CCALSection>());
    m_openSections.push_back(m_sections.back().get());
}

void CCALCompiler::EndSection(int code)
{
    CCALSection* section = m_openSections.back();
    m_openSections.pop_back();
    if (!m_pending.isEmpty())
        FlushText(*section, code);
}

void CCALCompiler::OpenBlock(int kind)
{
    if (kind == CalToken::Function)
        StartSection(kind);
    m_openSections.back()->blocks.push_back({ kind });
}

void CCALCompiler::CloseBlock()
{
    std::vector<CCALBlock>& blocks = m_openSections.back()->blocks;
    const int kind = blocks.back().kind;
    blocks.pop_back();
    if (kind == CalToken::Function) {
        Emit(u"}\r\n"_s);
        EndSection(kind);
    } else {
        Emit(Indentation() + u"}\r\n"_s);
    }
}

void CCALCompiler::CloseOpenBlocks()
{
    bool closed = false;
    for (;;) {
        const std::vector<CCALBlock>& blocks = m_openSections.back()->blocks;
        if (blocks.empty() && m_openSections.size() > 1) {
            EndSection(CalToken::Ordinary);
            continue;
        }
        if (blocks.empty() || blocks.back().kind == CalToken::BaseBlock)
            break;
        CloseBlock();
        closed = true;
    }
    if (closed)
        Warn(CalBlocksLeftOpen.toString().arg(QString(m_escapes.command) + u"end"_s));
}

void CCALCompiler::RegisterFunctions(const QString& jscript)
{
    static const QRegularExpression function(u"function[ \\t\\r\\n]+([A-Z|a-z|0-9|_]+)"_s);
    QRegularExpressionMatchIterator it = function.globalMatch(jscript);
    while (it.hasNext()) {
        CCALParser record;
        record.pattern = it.next().captured(1);
        record.generatedName = u"function_"_s + record.pattern;
        record.match = QRegularExpression(
            u"\\A"_s + QRegularExpression::escape(record.pattern), QRegularExpression::CaseInsensitiveOption);
        m_parsers.insert(m_parsers.begin(), std::move(record));
    }
}

void CCALCompiler::AddDependency(const QString& path)
{
    m_needsCompiling->code += u"\tvar file = newFile(\""_s + CalQuotedText(path) + u"\");\r\n"_s
        + u"\tif (file == null || file.lastModified > time) return true;\r\n"_s;
}

void CCALCompiler::BeginProgram(const QString& header)
{
    m_sections.clear();
    m_openSections.clear();
    m_sources.clear();
    m_messages.clear();
    m_pending.clear();
    m_lastPositionComment = {};
    m_sections.push_back(std::make_unique<CCALSection>());
    m_sections.back()->code = header;
    m_openSections.push_back(m_sections.back().get());
    const QString logLine = u"\tgContext.log(\"%1() called in \" + getScriptPath() + \"\\r\\n\");\r\n"_s;
    m_sections.push_back(std::make_unique<CCALSection>());
    m_needsCompiling = m_sections.back().get();
    m_needsCompiling->code = u"function NeedsCompiling(context, time)\r\n{\r\n"_s
        + u"\t//Calling program only calls to check dependent resources\r\n"_s
        + u"\tgContext = context;\r\n"_s;
    if (m_flags & 2)
        m_needsCompiling->code += logLine.arg(u"NeedsCompiling"_s);
    m_sections.push_back(std::make_unique<CCALSection>());
    m_dependsOn = m_sections.back().get();
    m_dependsOn->code = u"function DependsOn()\r\n{\r\n"_s;
    if (m_flags & 2)
        m_dependsOn->code += logLine.arg(u"DependsOn"_s);
    m_openSections.back()->blocks.push_back({ CalToken::BaseBlock });
}

// A program may run to megabytes, nearly all of it in the first section,
// which holds the header too: the program takes that section's text over and
// grows it once to the size of the rest.
QString CCALCompiler::WriteProgram(const QString& trailer)
{
    std::vector<const QString*> rest;
    for (std::size_t index = 1; index < m_sections.size(); ++index)
        rest.push_back(&m_sections[index]->code);
    // Libraries loaded before this compilation go into it once.
    for (const CCALCompiler* library = m_parent.get(); library; library = library->m_parent.get()) {
        for (const auto& section : library->m_sections)
            rest.push_back(&section->code);
    }
    rest.push_back(&trailer);
    QString program = std::move(m_sections.front()->code);
    qsizetype size = program.size();
    for (const QString* piece : rest)
        size += piece->size();
    program.reserve(size);
    for (const QString* piece : rest)
        program += *piece;
    for (CCALCompiler* library = m_parent.get(); library; library = library->m_parent.get())
        library->m_sections.clear();
    return program;
}

// ---- Entry points.

QString CCALCompiler::CompileTemplateText(const QString& templatePath, const QString& standardFunctionsPath)
{
    m_compiledPath = templatePath;
    BeginProgram(u"!!Script\r\n\r\nvar gContext;\r\n"_s);
    const bool resource = IsResourcePath(templatePath);
    QString standardFunctions;
    if (!resource && !standardFunctionsPath.isEmpty()) {
        if (std::optional<QString> text = ReadWholeFile(standardFunctionsPath)) {
            standardFunctions = *text;
            RegisterFunctions(standardFunctions);
            AddDependency(standardFunctionsPath);
        }
    }
    m_resourceMode = resource;
    Emit(u"function Generate(context)\r\n{\r\n"_s + u"\tgContext = context;\r\n"_s + u"\tDependsOn();\r\n"_s);
    if (m_flags & 2)
        Emit(u"\tgContext.log(\"Generate() called in \" + getScriptPath() + \"\\r\\n\");\r\n"_s);
    try {
        PushSource(templatePath, QString(), true);
        // Nearly all of the program goes into the first section. Grown step by
        // step, a program of megabytes is copied again at every step; one
        // allocation up front, in large pages, writes it once.
        QString& program = m_sections.front()->code;
        program.reserve(Source().text.size() * ProgramCharsPerTemplateChar);
        platform::AdviseLargePages(program.data(), std::size_t(program.capacity()) * sizeof(QChar));
        if (resource)
            ParseResourceFile();
        else
            ParseTemplate();
    } catch (const StopCompilation& error) {
        const int line = m_sources.empty() ? -1 : Source().line;
        Report(FormatFileLineMessage(error.message, line, templatePath));
    }
    m_sources.clear();
    FlushText(*m_openSections.back(), CalToken::Ordinary);
    CloseOpenBlocks();
    Emit(u"}\r\n\r\n"_s);
    m_needsCompiling->code += u"\treturn false;\r\n}\r\n\r\n"_s;
    m_dependsOn->code += u"}\r\n\r\n"_s;
    m_resourceMode = false;
    return WriteProgram(standardFunctions + u"\r\n!!/Script\r\n"_s);
}

bool CCALCompiler::CompileTemplate(
    const QString& templatePath, const QString& programPath, const QString& standardFunctionsPath)
{
    const QString program = CompileTemplateText(templatePath, standardFunctionsPath);
    if (m_site && m_site->WriteProgramIntoOpenEditor(programPath, program))
        return true;
    QDir().mkpath(QFileInfo(programPath).path());
    // Written whole or not at all, so a failed write never leaves half a program.
    QSaveFile file(programPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(program.toUtf8()) < 0 || !file.commit()) {
        Report(CalCannotWriteProgram.toString().arg(programPath));
        return false;
    }
    return true;
}

QString CCALCompiler::CompileCodeText(const QString& text)
{
    m_compiledPath.clear();
    BeginProgram(QString());
    Emit(u"Run();\r\nfunction Run()\r\n{\r\n"_s);
    try {
        PushText(text, QString());
        ParseTemplate();
    } catch (const StopCompilation& error) {
        const int line = m_sources.empty() ? -1 : Source().line;
        Report(FormatFileLineMessage(error.message, line, CalCodeSegmentName.toString()));
    }
    m_sources.clear();
    FlushText(*m_openSections.back(), CalToken::Ordinary);
    CloseOpenBlocks();
    Emit(u"}\r\n\r\n"_s);
    m_needsCompiling->code += u"\treturn false;\r\n}\r\n\r\n"_s;
    m_dependsOn->code += u"}\r\n\r\n"_s;
    return WriteProgram(QString());
}
