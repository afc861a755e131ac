#include "base/OutputWriter.h"
#include "documents/EditorsDoc.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/cal/CalMessages.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/links/HostWindowMessages.h"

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
        NoteFailure();
        return std::nullopt;
    }
    const QString programPath = CalProgramPath(QFileInfo(*found).absoluteFilePath());
    if (!force && ProgramIsCurrent(*found, programPath))
        return programPath;
    if (m_traceLevel != 0)
        Log(u"Compiling: %1\n"_s.arg(*found));
    const QString standardFunctions
        = SystemValue(u"standardFunctions"_s).Resolved().ToText().ValueOr(QString());
    CCALCompiler& compiler = PushCompiler(m_traceLevel);
    const bool written
        = compiler.CompileTemplate(QFileInfo(*found).absoluteFilePath(), programPath, standardFunctions);
    // The program of a template that stopped at an error still runs, and
    // writes the text before the error; what it writes is no whole text.
    if (!written || compiler.Stopped())
        NoteFailure();
    InvalidateCachedScript(programPath);
    PopCompiler();
    if (!written)
        return std::nullopt;
    return programPath;
}

// The program replaces the editor's text as one new text (its undo records
// no longer fit it) and is saved, so that the script host loads from the
// file what the editor shows. A read-only editor keeps its text and the
// file is written as if none were open.
bool CXCALContext::WriteProgramIntoOpenEditor(const QString& programPath, const QString& program) const
{
    bool saved = false;
    RunOnUiThread([&] {
        CEditorsDoc* document = FindOpenEditorsDocument(programPath);
        auto* view = document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
        if (!view || view->IsEditingDisabledForEdit())
            return;
        CEditorRequests requests(*view);
        requests.AppendText(AppendMode::ReplaceAll, program);
        saved = document->Save(SaveKind::User);
    });
    return saved;
}
