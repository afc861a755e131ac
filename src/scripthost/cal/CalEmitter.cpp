#include "scripthost/cal/CalEmitter.h"

#include "platform/LargePages.h"
#include "scripthost/cal/CalExpressions.h"

using namespace Qt::StringLiterals;

namespace {

// Deeper blocks than this are emitted without indentation.
constexpr int MaxIndentationTabs = 49;

// The program of a template is several times the template's size: each line
// of text becomes an output call, and position comments stand between them.
constexpr qsizetype ProgramCharsPerTemplateChar = 8;

// The indentation of emitted code at a depth of open blocks.
QStringView CalTabs(std::size_t depth)
{
    static const QString tabs(MaxIndentationTabs, u'\t');
    return depth > MaxIndentationTabs ? QStringView() : QStringView(tabs).first(qsizetype(depth));
}

} // namespace

CCALSection& CCALEmitter::NewSection()
{
    m_sections.push_back(std::make_unique<CCALSection>());
    return *m_sections.back();
}

void CCALEmitter::BeginProgram(const QString& header, int flags)
{
    m_sections.clear();
    m_openSections.clear();
    m_pending.clear();
    m_lastPositionComment = {};
    NewSection().code = header;
    m_openSections.push_back(m_sections.back().get());
    const QString logLine = u"\tgContext.log(\"%1() called in \" + getScriptPath() + \"\\r\\n\");\r\n"_s;
    m_needsCompiling = &NewSection();
    m_needsCompiling->code = u"function NeedsCompiling(context, time)\r\n{\r\n"_s
        + u"\t//Calling program only calls to check dependent resources\r\n"_s
        + u"\tgContext = context;\r\n"_s;
    if (flags & 2)
        m_needsCompiling->code += logLine.arg(u"NeedsCompiling"_s);
    m_dependsOn = &NewSection();
    m_dependsOn->code = u"function DependsOn()\r\n{\r\n"_s;
    if (flags & 2)
        m_dependsOn->code += logLine.arg(u"DependsOn"_s);
    OpenBlock(CalBlockKind::Base);
}

void CCALEmitter::BeginLibrary()
{
    m_openSections = { &NewSection() };
    m_needsCompiling = &m_libraryDependencies;
    m_dependsOn = &m_libraryDependencies;
}

void CCALEmitter::EndProgram()
{
    m_needsCompiling->code += u"\treturn false;\r\n}\r\n\r\n"_s;
    m_dependsOn->code += u"}\r\n\r\n"_s;
}

// Grown step by step, a program of megabytes is copied again at every step;
// one allocation up front, in large pages, writes it once.
void CCALEmitter::ReserveFor(qsizetype templateSize)
{
    QString& program = m_sections.front()->code;
    program.reserve(templateSize * ProgramCharsPerTemplateChar);
    platform::AdviseLargePages(program.data(), std::size_t(program.capacity()) * sizeof(QChar));
}

QString CCALEmitter::Indentation(int less) const
{
    const std::size_t depth = OpenSection().blocks.size();
    return std::size_t(less) > depth ? QString() : CalTabs(depth - std::size_t(less)).toString();
}

void CCALEmitter::Emit(const QString& code)
{
    OpenSection().code += code;
}

void CCALEmitter::FlushText(CalToken code)
{
    FlushTextInto(OpenSection(), code);
}

void CCALEmitter::FlushTextInto(CCALSection& section, CalToken code)
{
    if (m_resourceMode) {
        m_pending.clear();
        return;
    }
    const QStringView indentation = CalTabs(section.blocks.size());
    if (m_pending.isEmpty()) {
        if (MarksCommandLine(CalCode(code)))
            AppendCalOutputCall(section.code, indentation, QStringView(), CalCode(code));
        return;
    }
    // Each line of the text goes out in a call of its own, its line feed
    // written as the escape "\n".
    const QString quoted = CalQuotedText(m_pending).replace(u'\n', u"\\n\n"_s);
    m_pending.clear();
    for (const QStringView line : QStringView(quoted).split(u'\n', Qt::SkipEmptyParts))
        AppendCalOutputCall(section.code, indentation, line, CalCode(code));
}

void CCALEmitter::EmitOutputCall(QStringView quotedText, CalToken code)
{
    AppendCalOutputCall(OpenSection().code, Indentation(), quotedText, CalCode(code));
}

// The comment is written only when it would differ from the last one, which
// is known by its parts without composing it.
void CCALEmitter::EmitPositionComment(const QString& path, int line)
{
    CCALPositionComment comment { int(CalTabs(OpenSection().blocks.size()).size()), path, line };
    if (comment == m_lastPositionComment)
        return;
    Emit(CalTabs(std::size_t(comment.tabs)).toString() + u"// File: \""_s + comment.path + u"\" line "_s
        + QString::number(comment.line) + u"\r\n"_s);
    m_lastPositionComment = std::move(comment);
}

void CCALEmitter::StartSection(CalToken code)
{
    FlushText(code);
    m_openSections.push_back(&NewSection());
}

void CCALEmitter::EndSection(CalToken code)
{
    CCALSection& section = OpenSection();
    m_openSections.pop_back();
    if (!m_pending.isEmpty())
        FlushTextInto(section, code);
}

void CCALEmitter::OpenBlock(CalBlockKind kind)
{
    if (kind == CalBlockKind::Function)
        StartSection(CalToken::Function);
    OpenSection().blocks.push_back(kind);
}

void CCALEmitter::CloseBlock()
{
    std::vector<CalBlockKind>& blocks = OpenSection().blocks;
    const CalBlockKind kind = blocks.back();
    blocks.pop_back();
    if (kind == CalBlockKind::Function) {
        Emit(u"}\r\n"_s);
        EndSection(CalToken::Function);
    } else {
        Emit(Indentation() + u"}\r\n"_s);
    }
}

CalBlockKind CCALEmitter::InnermostBlock() const
{
    const std::vector<CalBlockKind>& blocks = OpenSection().blocks;
    return blocks.empty() ? CalBlockKind::Base : blocks.back();
}

bool CCALEmitter::CloseOpenBlocks()
{
    bool closed = false;
    for (;;) {
        const std::vector<CalBlockKind>& blocks = OpenSection().blocks;
        if (blocks.empty() && m_openSections.size() > 1) {
            EndSection(CalToken::Ordinary);
            continue;
        }
        if (blocks.empty() || blocks.back() == CalBlockKind::Base)
            return closed;
        CloseBlock();
        closed = true;
    }
}

void CCALEmitter::AddDependency(const QString& path)
{
    m_needsCompiling->code += u"\tvar file = newFile(\""_s + CalQuotedText(path) + u"\");\r\n"_s
        + u"\tif (file == null || file.lastModified > time) return true;\r\n"_s;
}

void CCALEmitter::AlwaysNeedsCompiling()
{
    m_needsCompiling->code += u"\treturn true;\r\n"_s;
}

void CCALEmitter::AddToDependsOn(const QString& code)
{
    m_dependsOn->code += code;
}

// A program may run to megabytes, nearly all of it in the first section,
// which holds the header too: the program takes that section's text over and
// grows it once to the size of the rest.
QString CCALEmitter::WriteProgram(const QString& trailer, const std::vector<CCALEmitter*>& libraries)
{
    std::vector<const QString*> rest;
    for (std::size_t index = 1; index < m_sections.size(); ++index)
        rest.push_back(&m_sections[index]->code);
    for (const CCALEmitter* library : libraries) {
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
    for (CCALEmitter* library : libraries)
        library->m_sections.clear();
    return program;
}
