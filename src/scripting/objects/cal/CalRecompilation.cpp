#include "base/OutputWriter.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/cal/CalMessages.h"
#include "scripting/objects/cal/CalContext.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

// A program is current when the template is not newer than it and the
// program's own NeedsCompiling, asked with the program's time, says no.
bool CXCALContext::ProgramIsCurrent(const QString& templatePath, const QString& programPath)
{
    const QFileInfo program(programPath);
    if (!program.isFile() || QFileInfo(templatePath).lastModified() > program.lastModified())
        return false;
    const Variant self(DispatchPtr(this));
    const Variant time = Variant::FromDate(OleDateFromDateTime(program.lastModified()));
    Variant answer;
    if (!RunScriptFunction(u"NeedsCompiling"_s, programPath, &answer, &self, &time))
        return false;
    const Variant& value = answer.Resolved();
    return !value.IsEmpty() && value.BaseType() != VT_ERROR && !value.ToBool().ValueOr(true);
}

std::optional<QString> CXCALContext::EnsureCompiled(const QString& templatePath, bool force)
{
    if (templatePath.isEmpty())
        return QString();
    const std::optional<QString> found = FindFile(templatePath);
    if (!found) {
        WriteOutputText(CalCannotFindToCompile.toString().arg(templatePath), OUTPUT_APPEND_LINE, nullptr, 1);
        return std::nullopt;
    }
    const QString programPath = CalProgramPath(QFileInfo(*found).absoluteFilePath());
    if (!force && ProgramIsCurrent(*found, programPath))
        return programPath;
    if (m_traceLevel != 0)
        Log(u"Compiling: %1\n"_s.arg(*found));
    const QString standardFunctions
        = SystemValue(u"standardFunctions"_s).Resolved().ToText().ValueOr(QString());
    const bool written
        = PushCompiler(m_traceLevel)
              .CompileTemplate(QFileInfo(*found).absoluteFilePath(), programPath, standardFunctions);
    InvalidateCachedScript(programPath);
    PopCompiler();
    if (!written)
        return std::nullopt;
    return programPath;
}
