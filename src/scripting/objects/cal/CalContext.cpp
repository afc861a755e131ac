/*
 * Compiles template programs, runs their Generate functions and collects what they write. Outputs,
 * scopes, source folders and library compilers are kept as stacks, so what one call opens or loads
 * needs its matching close, clear or unload. Values live in one shared data object, and ending a
 * scope puts back the values it replaced. Apply shows the whole path: it opens an output, compiles
 * every template, pushes a scope, runs the programs with this context as their argument, then
 * closes the output and ends the scope. A failed run marks the open outputs, and CloseOutput
 * reports that for files and editors.
 */
#include "scripting/objects/cal/CalContext.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "documents/Document.h"
#include "documents/DocumentKindRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/OpenDocumentRequests.h"
#include "languages/CalCompanionKinds.h"
#include "platform/MessageHub.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/cal/CalMessages.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/values/List.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXCALContext::classCXCALContext { "CXCALContext", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXCALContext> };
static const RegisterRuntimeClass registerCalContext(CXCALContext::classCXCALContext);

namespace {

// Editor output goes through the editor object, one undoable step a line.
class CEditorOutputTarget final : public ICalEditorTarget {
public:
    explicit CEditorOutputTarget(CXEditor& editor)
        : m_editor(&editor)
    {
    }
    void AppendText(const QString& text) override { m_editor->AppendText(text); }

private:
    // A counted reference, so the editor object lasts until the output is closed, even if the
    // script lets go of it earlier.
    DispatchRef<CXEditor> m_editor;
};

bool IsGiven(const Variant& value)
{
    // An optional argument may arrive empty or marked as missing, and both mean "use the default".
    // False, 0 and an empty text do count as given.
    return !value.Resolved().IsEmpty() && !value.Resolved().IsMissing();
}

bool ForceOf(const Variant& value)
{
    // A value that cannot be read as true or false does not force.
    return IsGiven(value) && value.Resolved().ToBool().ValueOr(false);
}

QStringList EnumeratedTexts(Dispatch& collection)
{
    QStringList texts;
    // An object that offers no enumerator yields an empty list. An item with no text form becomes
    // an empty string, so the others keep their positions.
    if (DispatchRef<EnumVariant> items = GetEnumerator(collection)) {
        while (std::optional<Variant> item = items->Next())
            texts << item->Resolved().ToText().ValueOr(QString());
    }
    return texts;
}

} // namespace

QStringList CalPathList(const Variant& value)
{
    // Only collections are lists here. A plain text gives an empty list, which is why
    // SearchFolders and GetProperties handle a single text themselves.
    Dispatch* object = value.DispatchValue();
    if (!object)
        return {};
    if (auto* list = dynamic_cast<CXList*>(object))
        return list->GetStrings();
    if (dynamic_cast<ScriptObjectDispatch*>(object))
        return EnumeratedTexts(*object);
    return {};
}

CXCALContext::CXCALContext()
    : CXCALContext(QString())
{
}

CXCALContext::CXCALContext(const QString& sourcePath)
    : m_data(CCALDataObject::Create())
    , m_site(new CScriptSite)
{
    // The root scope has no parent. EndScope does not remove it, so the uses of m_scopes.back()
    // can rely on there being a scope.
    m_scopes.push_back(std::make_shared<CCALScope>(nullptr));
    m_data->SetValue(u"__global", Variant(DispatchPtr(CCALDataObject::Create())));
    // Empty until a resource program runs; LoadResource puts the resource here for the length of
    // that run.
    m_data->SetValue(u"__this", Variant());
    // One folder is added even when there is no source path. FindFile skips it when it is empty.
    m_folders << (sourcePath.isEmpty() ? QString() : QFileInfo(sourcePath).absolutePath());
}

CXCALContext::~CXCALContext()
{
    // The compilers have this context as their site, so they go while the context is still whole.
    m_compiler.reset();
    m_site->CloseEngine();
    // Editor destinations still get their text; file and text ones are dropped.
    m_outputs.clear();
}

const MemberTable& CXCALContext::DispatchMembers() const
{
    using C = CXCALContext;
    static const MemberTable table {
        Method<&C::OpenOutput>(u"openOutput"),
        Method<&C::CloseOutput>(u"closeOutput"),
        Method<&C::AppendOutput>(u"appendOutput"),
        Method<&C::Parse>(u"parse"),
        Method<&C::LoadLibrary>(u"loadLibrary"),
        Method<&C::UnloadLibrary>(u"unloadLibrary"),
        Method<&C::Apply>(u"apply"),
        Method<&C::SetSourcePath>(u"setSourcePath"),
        Method<&C::ClearSourcePath>(u"clearSourcePath"),
        Method<&C::GetSourcePath>(u"getSourcePath"),
        Method<&C::SetSourceLineNumber>(u"setSourceLineNumber"),
        ReadOnlyProperty<&C::Data>(u"data"),
        Method<&C::Compile>(u"compile"),
        Method<&C::Trace>(u"trace"),
        Method<&C::LoadRuntime>(u"loadRuntime"),
        Method<&C::UnloadRuntime>(u"unloadRuntime"),
        Method<&C::SetValueEx>(u"setValueEx"),
        Method<&C::GetProperties>(u"getProperties"),
        Method<&C::DependsOn>(u"dependsOn"),
        Method<&C::Log>(u"log"),
        Method<&C::NewTemplateFile>(u"newTemplateFile"),
        Method<&C::LoadResource>(u"loadResource"),
    };
    return table;
}

// ---- Data and folders.

Variant CXCALContext::SystemValue(const QString& name) const
{
    // Settings are members of the "system" object in the data. If the object or the member is
    // missing, the answer is empty and the callers fall back on their defaults.
    const Variant system = m_data->Value(u"system");
    Dispatch* object = system.DispatchValue();
    if (!object)
        return {};
    const InvokeOutcome outcome = InvokeMember(*object, name, DISPATCH_PROPERTYGET);
    return outcome.Succeeded() ? outcome.value : Variant();
}

QStringList CXCALContext::SearchFolders() const
{
    const Variant directories = SystemValue(u"directories"_s);
    // The setting may be one folder as text or a collection of them.
    if (directories.Resolved().BaseType() == VT_BSTR)
        return { directories.Resolved().StringValue() };
    return CalPathList(directories);
}

std::optional<QString> CXCALContext::FindFile(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    // The path is tried as given first, then in the folder of the innermost source, then in the
    // system folders in their order, and the first file found wins. With "/src" innermost, "a.txt"
    // is tried as "a.txt" and then as "/src/a.txt". Folders of outer sources are not searched, and
    // a directory does not count as a file.
    if (QFileInfo(path).isFile())
        return path;
    const QString last = m_folders.isEmpty() ? QString() : m_folders.back();
    if (!last.isEmpty() && QFileInfo(QDir(last).filePath(path)).isFile())
        return QDir(last).filePath(path);
    for (const QString& folder : SearchFolders()) {
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(path)).isFile())
            return QDir(folder).filePath(path);
    }
    return std::nullopt;
}

Variant CXCALContext::Data()
{
    // This is the live object, not a copy.
    return Variant(DispatchPtr(m_data));
}

void CXCALContext::SetValueEx(QString name, Variant value)
{
    // Held: a resource program that runs when the path looks into its
    // object may end this very scope meanwhile.
    const std::shared_ptr<CCALScope> scope = m_scopes.back();
    // Storing goes through the innermost scope, which is what lets EndScope put the former value
    // back. A path that cannot be stored to becomes a script error.
    if (const std::optional<QString> error = scope->Store(*m_data, name, value.Resolved()))
        ThrowScriptError(*error);
}

void CXCALContext::PushScope(DispatchRef<CCALDataObject> target)
{
    // The new scope gets a plain pointer to the one below it. The stack keeps that one alive, as
    // scopes are taken off only from the top.
    m_scopes.push_back(std::make_shared<CCALScope>(m_scopes.back().get(), std::move(target)));
}

void CXCALContext::EndScope()
{
    // The root scope stays, so one call too many does nothing.
    if (m_scopes.size() <= 1)
        return;
    // Taken off first: what a resource program does while the values go
    // back (ending scopes, storing) meets the scopes that remain.
    const std::shared_ptr<CCALScope> scope = std::move(m_scopes.back());
    m_scopes.pop_back();
    scope->Restore(*m_data);
}

// ---- Source paths.

void CXCALContext::SetSourcePath(QString path)
{
    // The folder is worked out first, because the next line moves the path away.
    m_folders << QFileInfo(path).absolutePath();
    m_sourcePaths.emplace_back(std::move(path), 0);
}

void CXCALContext::ClearSourcePath()
{
    // The two stacks are tested separately because the folder stack starts with one entry more,
    // the constructor's. A call without a matching SetSourcePath removes that one too, and
    // FindFile then has no source folder to try.
    if (!m_sourcePaths.empty())
        m_sourcePaths.pop_back();
    if (!m_folders.isEmpty())
        m_folders.removeLast();
}

Variant CXCALContext::GetSourcePath()
{
    return m_sourcePaths.empty() ? Variant() : Variant(m_sourcePaths.back().first);
}

void CXCALContext::SetSourceLineNumber(std::int32_t line)
{
    if (!m_sourcePaths.empty())
        m_sourcePaths.back().second = line;
}

std::int32_t CXCALContext::Trace(std::int32_t level)
{
    // The former level is returned so that a caller can put it back: with level 1 set, Trace(3)
    // answers 1, and Trace(1) later restores it.
    return std::exchange(m_traceLevel, level);
}

void CXCALContext::Log(QString text)
{
    WriteOutputText(text, OUTPUT_APPEND_TEXT);
}

// ---- Output.

void CXCALContext::PushOutput(const Variant& target, int flags)
{
    const Variant& value = target.Resolved();
    // An editor object must be recognised before the general case, which would take its text form
    // as a name. A target that was not given makes a nameless output that collects text.
    if (auto* editor = dynamic_cast<CXEditor*>(value.DispatchValue())) {
        PushEditorOutput(*editor, flags);
        return;
    }
    if (IsGiven(value)) {
        m_outputs.push_back(std::make_unique<CCALOutput>(value.ToText().ValueOr(QString()), flags));
        return;
    }
    m_outputs.push_back(std::make_unique<CCALOutput>(QString(), flags | CalOutputFlag::Text));
}

void CXCALContext::PushEditorOutput(CXEditor& editor, int flags)
{
    // The editor is emptied on opening, not on closing, so its old text is gone even if the
    // programs fail later.
    if (!(flags & CalOutputFlag::Append))
        editor.RemoveAll();
    // The Variable flag is removed because an editor output has no name under which a value could
    // be stored.
    m_outputs.push_back(std::make_unique<CCALOutput>(
        QString(), flags & ~CalOutputFlag::Variable, std::make_unique<CEditorOutputTarget>(editor)));
}

Variant CXCALContext::OpenOutput(Variant target, Variant flags)
{
    int value = IsGiven(flags) ? flags.Resolved().ToInt32().ValueOr(0) : 0;
    // A caller who names any line ending keeps it. Otherwise the default from the data is added
    // whole, so other flag bits it contains take effect too.
    if (!(value & (CalOutputFlag::CrLf | CalOutputFlag::Lf | CalOutputFlag::Cr)))
        value |= SystemValue(u"defaultEOL"_s).Resolved().ToInt32().ValueOr(0);
    PushOutput(target, value);
    return {};
}

void CXCALContext::AppendOutput(QString text, std::int32_t code)
{
    // Text written while no output is open is dropped without an error.
    if (m_outputs.empty())
        return;
    if (const std::optional<QString> error = m_outputs.back()->Append(text, code))
        ThrowScriptError(*error);
}

// A destination that a failed run wrote into answers false: a file keeps
// its old text (the output panel says why), an editor shows the part made.
Variant CXCALContext::CloseOutput()
{
    if (m_outputs.empty())
        return {};
    // Taken off the stack before anything is written or stored, so an error thrown below still
    // leaves the caller's own output on top.
    const std::unique_ptr<CCALOutput> output = std::move(m_outputs.back());
    m_outputs.pop_back();
    if (output->IsEditor())
        return output->Failed() ? Variant(false) : Variant();
    if (output->IsVariable()) {
        const QString text = output->Render(u"\r\n"_s);
        if (output->Name().isEmpty())
            return text;
        // The walk gives the object that is to take the value and the last part of the path. The
        // value is set on that object directly, not through a scope as in SetValueEx. A path that
        // is blocked on the way has no such object and ends in a script error.
        const CCALPathEnd end = WalkCalPath(*m_data, output->Name(), true);
        if (!end.holder)
            ThrowScriptError(CalPathBlockedMessage(output->Name(), end));
        end.holder->SetValue(end.last, text);
        return {};
    }
    // A file that cannot be written is reported and answered with false, not thrown.
    if (!output->Name().isEmpty()) {
        if (const std::optional<QString> error = output->WriteFile()) {
            WriteOutputText(*error);
            return Variant(false);
        }
    }
    return {};
}

// ---- Compilers and libraries.

CCALCompiler& CXCALContext::PushCompiler(int flags)
{
    // The new compiler takes ownership of the former one as its parent, so the libraries form a
    // chain with the latest in front.
    m_compiler = std::make_unique<CCALCompiler>(flags, std::move(m_compiler));
    m_compiler->SetSite(this);
    return *m_compiler;
}

void CXCALContext::PopCompiler()
{
    if (m_compiler)
        m_compiler = m_compiler->TakeParent();
}

Variant CXCALContext::Parse(QString text)
{
    // A compiler of its own, with no parent: this text is not linked to the chain that LoadLibrary
    // builds.
    CCALCompiler compiler(0, nullptr);
    compiler.SetSite(this);
    const QString program = compiler.CompileCodeText(text);
    // Without a connected engine the program is compiled but goes nowhere.
    if (!program.isEmpty() && m_site->ConnectedEngine())
        m_site->ParseText(program);
    return {};
}

Variant CXCALContext::LoadLibrary(QString path, QString name)
{
    CCALCompiler& library = PushCompiler(m_traceLevel);
    library.LoadCALLibrary(path, name);
    // A library that stopped early stays on the chain and the answer is still 1, so UnloadLibrary
    // is due in either case. The failure shows when the outputs are closed.
    if (library.Stopped())
        NoteFailure();
    return Variant(std::int32_t(1));
}

void CXCALContext::UnloadLibrary(Variant)
{
    PopCompiler();
}

// ---- Running programs.

bool CXCALContext::RunGenerate(const QString& programPath, Variant* result)
{
    // Passed as Generate's argument, and also a counted reference that keeps this context alive
    // while the program runs.
    const Variant self(DispatchPtr(this));
    // The program's error is reported by its script site as it happens.
    const bool ran = RunScriptFunction(u"Generate"_s, programPath, result, &self);
    if (!ran)
        NoteFailure();
    return ran;
}

void CXCALContext::NoteFailure() noexcept
{
    // All open outputs are marked, not only the innermost, because the failed program may have
    // written to an outer one before opening others.
    for (const std::unique_ptr<CCALOutput>& output : m_outputs)
        output->MarkFailed();
}

bool CXCALContext::Compile(QString path, Variant force)
{
    // Any number but 0 forces, even 0.5. The result tells only whether there is a program; nothing
    // is run.
    return EnsureCompiled(path, IsGiven(force) && force.Resolved().ToDouble().ValueOr(0) != 0).has_value();
}

Variant CXCALContext::LoadRuntime(QString path, Variant force)
{
    const std::optional<QString> found = FindFile(path);
    if (!found) {
        WriteOutputText(u"Cannot find the path \"%1\" in loadRuntime\r\n"_s.arg(path), OUTPUT_APPEND_TEXT);
        return {};
    }
    const std::optional<QString> program = EnsureCompiled(*found, ForceOf(force));
    if (!program)
        return {};
    // The scope is pushed even when there is nothing to run, so each load that answers 1 is
    // matched by one UnloadRuntime. The failures above return before this point and need none.
    PushScope();
    if (!program->isEmpty())
        RunGenerate(*program);
    return Variant(std::int32_t(1));
}

void CXCALContext::UnloadRuntime(Variant)
{
    EndScope();
}

bool CXCALContext::Apply(Variant templates, Variant output, Variant force)
{
    // Without an output name nothing is opened, and the programs write to whatever output the
    // caller has open.
    const QString outputName = IsGiven(output) ? output.Resolved().ToText().ValueOr(QString()) : QString();
    if (!outputName.isEmpty())
        OpenOutput(output, Variant());
    std::vector<QString> programs;
    // All templates are compiled before one is run, so a template that fails to compile leaves the
    // data untouched by the others.
    for (const QString& path : CalPathList(templates)) {
        const std::optional<QString> program = EnsureCompiled(path, ForceOf(force));
        if (!program) {
            // The destination opened here goes, unwritten, so that the next
            // closeOutput of the caller closes the caller's own.
            if (!outputName.isEmpty())
                m_outputs.pop_back();
            return false;
        }
        programs.push_back(*program);
    }
    // One scope serves all the programs, so a later one sees the values an earlier one set.
    PushScope();
    // The scope ends, and the output closes, however the programs end.
    struct Finish {
        CXCALContext& context;
        bool closeOutput;
        ~Finish()
        {
            // A destination the data's settings turned into a stored text
            // may fail to store; its error goes to the output panel, as
            // nothing may be thrown from here.
            if (closeOutput) {
                // The output closes before the scope ends, while the values the programs set are
                // still in place.
                try {
                    context.CloseOutput();
                } catch (const DispatchException& error) {
                    WriteOutputText(error.Description() + u"\r\n"_s, OUTPUT_APPEND_TEXT);
                }
            }
            context.EndScope();
        }
    } finish { *this, !outputName.isEmpty() };
    // A program that fails does not stop the next, and Apply still answers true; the failure is
    // kept in the marks on the outputs.
    for (const QString& program : programs)
        RunGenerate(program);
    return true;
}

Variant CXCALContext::GetProperties(Variant templates, Variant force)
{
    QStringList paths;
    const Variant& value = templates.Resolved();
    if (value.BaseType() == VT_DISPATCH) {
        // An object counts only if it is one of the script engine's own; other objects give no
        // paths. Without paths the result is an object with no properties set by a program.
        if (dynamic_cast<ScriptObjectDispatch*>(value.DispatchValue()))
            paths = CalPathList(value);
    } else if (const QString path = value.ToText().ValueOr(QString()); !path.isEmpty()) {
        paths << path;
    }
    std::vector<QString> programs;
    for (const QString& path : paths) {
        const std::optional<QString> program = EnsureCompiled(path, ForceOf(force));
        if (!program)
            return {};
        programs.push_back(*program);
    }
    auto properties = CCALDataObject::Create();
    // The new object is the target of the scope, and it is what the caller gets back after the
    // scope has ended.
    PushScope(properties);
    struct Finish {
        CXCALContext& context;
        ~Finish() { context.EndScope(); }
    } finish { *this };
    for (const QString& program : programs)
        RunGenerate(program);
    return Variant(DispatchPtr(properties));
}

bool CXCALContext::DependsOn(QString path, Variant force)
{
    const std::optional<QString> program = EnsureCompiled(path, ForceOf(force));
    if (!program)
        return false;
    Variant result;
    // No scope is pushed here, so values the program sets stay in the caller's scope.
    RunGenerate(*program, &result);
    // Doubt counts as yes: a program that returns nothing, or something that is neither true nor
    // false, is taken to depend. Only a clear false, or a template that did not compile, gives
    // false.
    return !IsGiven(result) || result.Resolved().ToBool().ValueOr(true);
}

Variant CXCALContext::LoadResource(QString path, Variant)
{
    // "menu" becomes "menu.cal-resource", while a path that already contains ".cal-" is left
    // alone.
    if (!path.contains(u".cal-"_s))
        path += u".cal-resource"_s;
    const std::optional<QString> found = FindFile(path);
    if (!found) {
        WriteOutputText(u"Cannot find the path \"%1\"\r\n"_s.arg(path), OUTPUT_APPEND_TEXT, nullptr, 1);
        return {};
    }
    // Held by the function below, so the context lasts as long as the resource may still need it.
    const DispatchRef<CXCALContext> context(this);
    const QString resourcePath = *found;
    // Only the path is looked up now. Compiling and running wait until the resource calls this
    // function, so a compile error shows up then and not in LoadResource.
    auto resource = CCALResource::Create([context, resourcePath](CCALResource& self) {
        const std::optional<QString> program = context->EnsureCompiled(resourcePath, false);
        if (!program)
            return;
        CCALDataObject& data = context->DataObject();
        // Saved and put back because one resource program may set off another, and the outer one
        // must find its own object again. Compiling comes before this, so its early return leaves
        // the value alone.
        const Variant saved = data.Value(u"__this");
        data.SetValue(u"__this", Variant(DispatchPtr(&self)));
        context->RunGenerate(*program);
        data.SetValue(u"__this", saved);
    });
    return Variant(DispatchPtr(resource));
}

// Opens (creating it when missing) a template of the file type's companion
// kind in the folder, and answers the editor of its first view.
Variant CXCALContext::NewTemplateFile(QString fileType, Variant folder, Variant name)
{
    const QString folderText = IsGiven(folder) ? folder.Resolved().ToText().ValueOr(QString()) : QString();
    const QString nameText = IsGiven(name) ? name.Resolved().ToText().ValueOr(QString()) : QString();
    Variant editor;
    MessageHub::Instance().RunOnUiThread([&] {
        // A file type with no editor template leaves the result empty.
        CMultiDocTemplate* kind = FindEditorTemplate(0, &fileType);
        if (!kind)
            return;
        QString path = CalCompanionTemplate(kind)->FilterExtension();
        // Both texts are needed to name a file: "/t" and "page" with the extension ".ext" give
        // "/t/page.ext". Otherwise the path stays the bare extension and no file is created.
        if (!folderText.isEmpty() && !nameText.isEmpty()) {
            const bool separated = folderText.endsWith(u'/') || folderText.endsWith(u'\\');
            path.prepend(folderText + (separated ? QString() : u"/"_s) + nameText);
            // A new template starts empty; an existing file is opened as it is.
            QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
        CDocument* document = MainFrameRequests().OpenDocument(true, path);
        if (!document)
            return;
        // Only a document without a folder is given a title; the file type loses its first
        // character, so ".abc" becomes "abc Template".
        if (folderText.isEmpty())
            document->SetTitle(fileType.mid(1) + u" Template"_s);
        if (DispatchRef<CXEditor> object = EditorObjectOfView(FirstViewOfDocument(document)))
            editor = Variant(DispatchPtr(object));
    });
    return editor;
}
