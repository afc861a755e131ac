#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripthost/cal/CalDataObject.h"
#include "scripthost/cal/CalOutput.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CScriptSite;
class CXEditor;

// The generator context that generated CAL programs receive as `context`
// and that generator scripts make through the Application object: it
// compiles templates and runs their programs, keeps their data and scopes,
// and the stack of output destinations. Used on the thread of the script
// that holds it; not shared between threads.
class CXCALContext final : public platform::AutomationObject, public ICalCompilerSite {
public:
    static const platform::RuntimeClass classCXCALContext;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXCALContext; }
    const platform::MemberTable& DispatchMembers() const override;

    CXCALContext();
    explicit CXCALContext(const QString& sourcePath);
    ~CXCALContext() override;

    // Script members, in dispatch order.
    platform::Variant OpenOutput(platform::Variant target, platform::Variant flags);
    platform::Variant CloseOutput();
    void AppendOutput(QString text, std::int32_t code);
    platform::Variant Parse(QString text);
    platform::Variant LoadLibrary(QString path, QString name);
    void UnloadLibrary(platform::Variant handle);
    bool Apply(platform::Variant templates, platform::Variant output, platform::Variant force);
    void SetSourcePath(QString path);
    void ClearSourcePath();
    platform::Variant GetSourcePath();
    void SetSourceLineNumber(std::int32_t line);
    platform::Variant Data();
    bool Compile(QString path, platform::Variant force);
    std::int32_t Trace(std::int32_t level);
    platform::Variant LoadRuntime(QString path, platform::Variant force);
    void UnloadRuntime(platform::Variant handle);
    void SetValueEx(QString name, platform::Variant value);
    platform::Variant GetProperties(platform::Variant templates, platform::Variant force);
    bool DependsOn(QString path, platform::Variant force);
    void Log(QString text);
    platform::Variant NewTemplateFile(QString fileType, platform::Variant folder, platform::Variant name);
    platform::Variant LoadResource(QString path, platform::Variant unused);

    // For the Application object's generator members.
    // A new compiler over the current one becomes current; popping destroys
    // the current compiler and makes its parent current again.
    CCALCompiler& PushCompiler(int flags);
    void PopCompiler();
    CCALCompiler* CurrentCompiler() const noexcept { return m_compiler.get(); }
    void PushEditorOutput(CXEditor& editor, int flags);
    CScriptSite& Site() const { return *m_site; }

    // The recompilation rule: the program path of a template that is current
    // or was compiled now; none when the template cannot be found.
    std::optional<QString> EnsureCompiled(const QString& templatePath, bool force);
    QStringList SearchFolders() const override;
    bool WriteProgramIntoOpenEditor(const QString& programPath, const QString& program) const override;
    CCALDataObject& DataObject() const { return *m_data; }

private:
    QString GetType() { return QStringLiteral("CALContext"); }
    platform::Variant SystemValue(const QString& name) const;
    std::optional<QString> FindFile(const QString& path) const;
    bool RunGenerate(const QString& programPath, platform::Variant* result = nullptr);
    // A template could not be found or compiled, or its program failed: the
    // destinations open now may hold a part of their text only.
    void NoteFailure() noexcept;
    bool ProgramIsCurrent(const QString& templatePath, const QString& programPath);
    void PushScope(platform::DispatchRef<CCALDataObject> target = {});
    void EndScope();
    void PushOutput(const platform::Variant& target, int flags);

    std::unique_ptr<CCALCompiler> m_compiler; // the newest; older ones hang from its parent
    // The base scope first, never removed; shared, so that a store or an end
    // in progress keeps its scope while a resource program ends scopes.
    std::vector<std::shared_ptr<CCALScope>> m_scopes;
    std::vector<std::unique_ptr<CCALOutput>> m_outputs; // newest last
    platform::DispatchRef<CCALDataObject> m_data;
    std::int32_t m_traceLevel = 0;
    QStringList m_folders; // the last is tried first
    platform::DispatchRef<CScriptSite> m_site;
    std::vector<std::pair<QString, int>> m_sourcePaths;
};

// The texts of a list of template paths: a CXList's strings or a script
// array's items; any other value gives none.
QStringList CalPathList(const platform::Variant& value);
