// Scripts run through the program's own objects. Bytes that begin with
// 0xFF, which no UTF-8 text does, make a JScript program of statements over
// the objects (ScriptObjectsGenerator.h). Other bytes (UTF-8) are run three
// ways: as JScript, as VBScript (each with its Main called when it has one),
// and as a CAL template whose program writes into a text destination of a
// generator context. Scripts reach "Host" and "Application" for their
// reads and their value factories (lists, maps, arrays, associations,
// points, rectangles, ranges, tokens, globals) and the generator contexts
// these make, with the contexts' data, scopes, outputs and libraries. The
// members of a context that go to files work on fixed files of a scratch
// folder whatever the script names, and nothing that writes elsewhere,
// starts a process, opens a window or reaches the network is reachable:
// what the fuzzer writes changes nothing outside that folder. A watchdog
// interrupts a run that takes too long.
//
// Program objects are reference counted: objects that hold one another (a
// list holding itself) are never freed, in the program as here, so leaks are
// not what this target looks for; memory errors and ends of the program are.

#include "FuzzTarget.h"
#include "ScriptObjectsGenerator.h"
#include "ScriptRunFuzz.h"
#include "base/FolderLayout.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/vbscript/InputBox.h"
#include "platform/MessageBox.h"
#include "platform/automation/MemberTable.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TAVELIN_FUZZ_LSAN 1
#endif
#endif

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr std::uint8_t GeneratedProgramMark = 0xFF;

// The files a context's file members are given, in a folder of their own
// that is also the current folder while an input runs.
struct CFixedFiles {
    QString folder;
    QString runtimeTemplate;
    QString properties;
    QString resource;
    QString library;
    QString input; // the input as a template
};

const CFixedFiles& FixedFiles()
{
    static const CFixedFiles files = [] {
        CFixedFiles made;
        made.folder = FuzzScratchFolder().filePath(u"objects"_s);
        QDir().mkpath(made.folder);
        const auto write = [&](const QString& name, const char* text) {
            const QString path = made.folder + u'/' + name;
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(text);
            return path;
        };
        made.runtimeTemplate = write(u"runtime.html-template"_s,
            "#set($.a.b = runtime)\n#set($.t = $.a)\n#set($..g = global)\n#set($...th = this)\n"
            "#set($.n = ${1 + 1})\n#foreach ($k in $.a)\n$k\n#end\nruntime $.a.b\n");
        made.properties
            = write(u"values.properties"_s, ".title = Properties\n.a.b = property\n..g = global\n");
        made.resource = write(u"page.cal-resource"_s, "...title = Resource\n.seen = 1\n");
        made.library = write(u"library.cal.js"_s, "function fuzzLibrary(x) { return x; }\n");
        made.input = made.folder + u"/input.html-template"_s;
        return made;
    }();
    return files;
}

// What a gate lets through: the reads and value factories of the Host and
// of the Application, and every member of a generator context but the one
// that opens documents.
enum class GateKind { Host, Application, Context };

bool Reachable(GateKind kind, const MemberEntry& entry)
{
    static const QSet<QString> hostMethods = { u"newMap"_s, u"newList"_s, u"newArray"_s, u"newAssociation"_s,
        u"newRange"_s, u"newPoint"_s, u"newRect"_s, u"newToken"_s, u"getGlobal"_s, u"setGlobal"_s,
        u"removeGlobal"_s, u"getVariableType"_s, u"encodeHex"_s, u"replaceInString"_s, u"searchInString"_s,
        u"getTickCount"_s, u"getRelativePath"_s, u"getParameter"_s, u"getData"_s, u"getScriptPath"_s };
    static const QSet<QString> applicationMethods = { u"newCALContext"_s, u"newGeneratorContext"_s, u"hash"_s,
        u"getJScriptVersion"_s, u"getReleaseDate"_s, u"getEnvironmentVariable"_s };
    switch (kind) {
    case GateKind::Host:
        return entry.kind != MemberKind::Method || hostMethods.contains(entry.name);
    case GateKind::Application:
        return entry.kind != MemberKind::Method || applicationMethods.contains(entry.name);
    case GateKind::Context:
        return entry.name != u"newTemplateFile"_s;
    }
    return false;
}

bool IsGivenText(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    return !resolved.IsMissing() && !(resolved.Type() == VT_BSTR && resolved.StringValue().isEmpty());
}

// A context's arguments with every file it would reach replaced by a fixed
// one (arguments in script order).
std::vector<Variant> WithFixedFiles(const QString& member, std::vector<Variant> arguments)
{
    const CFixedFiles& files = FixedFiles();
    const auto replace = [&](std::size_t position, Variant value) {
        if (position < arguments.size())
            arguments[position] = std::move(value);
    };
    if (member == u"openOutput"_s && !arguments.empty() && IsGivenText(arguments[0])) {
        replace(0, Variant(u"out.o"_s));
    } else if (member == u"apply"_s) {
        DispatchRef<CXList> templates(new CXList);
        templates->AddTailString(files.runtimeTemplate);
        replace(0, Variant(DispatchPtr(templates)));
        if (arguments.size() > 1 && IsGivenText(arguments[1]))
            replace(1, Variant(u"out.a"_s));
    } else if (member == u"getProperties"_s) {
        replace(0, Variant(files.properties));
    } else if (member == u"loadRuntime"_s || member == u"compile"_s || member == u"dependsOn"_s) {
        replace(0, Variant(files.runtimeTemplate));
    } else if (member == u"loadResource"_s) {
        replace(0, Variant(files.resource));
    } else if (member == u"loadLibrary"_s) {
        replace(0, Variant(files.library));
    }
    return arguments;
}

// Stands in front of a Host, an Application or a generator context: names
// it does not let through are unknown, puts reach only a context, and the
// Hosts, Applications and contexts its members answer come behind gates too.
class CFuzzGate final : public Dispatch {
public:
    CFuzzGate(DispatchRef<AutomationObject> inner, GateKind kind)
        : m_inner(std::move(inner))
        , m_kind(kind)
    {
    }

    static Variant Wrap(const Variant& value)
    {
        if (value.Type() != VT_DISPATCH)
            return value;
        AutomationObject* object = AutomationObject::FromDispatch(value.DispatchValue());
        if (dynamic_cast<CXHost*>(object))
            return Variant(DispatchPtr(new CFuzzGate(DispatchRef<AutomationObject>(object), GateKind::Host)));
        if (dynamic_cast<CXApplication*>(object))
            return Variant(
                DispatchPtr(new CFuzzGate(DispatchRef<AutomationObject>(object), GateKind::Application)));
        if (dynamic_cast<CXCALContext*>(object))
            return Variant(
                DispatchPtr(new CFuzzGate(DispatchRef<AutomationObject>(object), GateKind::Context)));
        return value;
    }

    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        const MemberEntry* entry = m_inner->DispatchMembers().Find(name);
        if (!entry || !Reachable(m_kind, *entry))
            return std::nullopt;
        return entry->id;
    }
    QString GetNameOfId(DispId id) override { return m_inner->GetNameOfId(id); }
    HResult Invoke(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception) override
    {
        const MemberEntry* entry = m_inner->DispatchMembers().Find(id);
        if (!entry || !Reachable(m_kind, *entry))
            return DISP_E_MEMBERNOTFOUND;
        // A plain read of a method is refused, so that JScript takes the
        // method to call it, as it does with the object itself.
        if (entry->kind == MemberKind::Method && flags == DISPATCH_PROPERTYGET)
            return DISP_E_MEMBERNOTFOUND;
        Variant answer;
        HResult code = S_OK;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (m_kind != GateKind::Context)
                return DISP_E_MEMBERNOTFOUND;
            code = m_inner->Invoke(id, flags, params, &answer, exception);
        } else if (m_kind == GateKind::Context) {
            std::vector<Variant> arguments;
            for (std::size_t position = 0; position < params.Count(); ++position)
                arguments.push_back(params.Argument(position));
            DispParams fixed = DispParams::FromArguments(WithFixedFiles(entry->name, std::move(arguments)));
            code = m_inner->Invoke(id, flags, fixed, &answer, exception);
        } else {
            code = m_inner->Invoke(id, flags, params, &answer, exception);
        }
        if (result)
            *result = Wrap(answer);
        return code;
    }

private:
    DispatchRef<AutomationObject> m_inner;
    GateKind m_kind;
};

// The site of one run: "Host" (its members global) and "Application".
class CObjectsSite final : public ScriptSiteCallbacks {
public:
    Dispatch* GetItemObject(const QString& name) override
    {
        if (name.compare(u"Host"_s, Qt::CaseInsensitive) == 0)
            return m_host.get();
        if (name.compare(u"Application"_s, Qt::CaseInsensitive) == 0)
            return m_application.get();
        return nullptr;
    }
    void OnStateChange(ScriptState) override { }
    void OnScriptError(const ScriptError&) override { }

private:
    DispatchPtr m_host { new CFuzzGate(DispatchRef<AutomationObject>(new CXHost), GateKind::Host) };
    DispatchPtr m_application { new CFuzzGate(
        DispatchRef<AutomationObject>(new CXApplication), GateKind::Application) };
};

// Runs the text in the engine and calls `function` with the arguments when
// the text defines it.
void RunIn(ScriptEngine& engine, const QString& text, const QString& function, std::vector<Variant> arguments)
{
    CObjectsSite site;
    engine.SetScriptSite(&site);
    engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
    engine.AddNamedItem(u"Application"_s, ScriptItemIsVisible);
    scriptfuzz::Watchdog().Watch(&engine);
    engine.ParseScriptText(text, 0, 1);
    engine.SetScriptState(ScriptState::Connected);
    if (const std::optional<ScriptFunctionId> id = engine.GetFunctionId(function)) {
        scriptfuzz::Watchdog().Watch(&engine);
        engine.CallFunction(*id, arguments, nullptr);
    }
    scriptfuzz::Watchdog().Watch(nullptr);
    engine.Close();
}

// The JavaScript between the program's script tags.
QString ScriptBlock(const QString& program)
{
    const qsizetype start = program.indexOf(u"!!Script\r\n"_s);
    const qsizetype end = program.lastIndexOf(u"!!/Script"_s);
    return start < 0 || end < start ? QString() : program.mid(start + 10, end - start - 10);
}

void RunAsTemplate(const std::uint8_t* data, std::size_t size)
{
    const QString& path = FixedFiles().input;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    CCALCompiler compiler(0, nullptr);
    const QString program = ScriptBlock(compiler.CompileTemplateText(path, QString()));
    DispatchRef<CXCALContext> context(new CXCALContext(path));
    context->OpenOutput(Variant(), Variant(std::int32_t(8 | 32)));
    engines::JScriptEngine engine;
    RunIn(engine, program, u"Generate"_s, { CFuzzGate::Wrap(Variant(DispatchPtr(context))) });
    try {
        context->CloseOutput();
    } catch (const DispatchException&) {
        // The template left a destination of its own open, which stored into
        // a path through a number: the script error it raises is no fault.
    }
}

void PrepareOnce()
{
    static const bool prepared = [] {
        RegisterScriptEngines();
        SetMessageBoxAnswerer([](const QString&, unsigned, const QString&) { return IDOK; });
        engines::SetInputBoxAnswerer([](const QString&, const QString&,
                                         const QString&) -> std::optional<QString> { return std::nullopt; });
        // Settings the Application reads come from a data folder of its own.
        CFolderLayout layout = CFolderLayout::Current();
        layout.data = FuzzScratchFolder().filePath(u"data"_s);
        QDir().mkpath(layout.data);
        CFolderLayout::Publish(layout);
        FixedFiles();
        return true;
    }();
    (void)prepared;
}

} // namespace

TAVELIN_FUZZ_TARGET(script_objects)
{
    PrepareOnce();
#ifdef TAVELIN_FUZZ_LSAN
    __lsan::ScopedDisabler cyclesAreNotLeaks;
#endif
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(FixedFiles().folder);
    if (size > 0 && data[0] == GeneratedProgramMark) {
        engines::JScriptEngine engine;
        RunIn(engine, CScriptObjectsGenerator(data + 1, size - 1).Program(), u"Main"_s, {});
    } else {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
        {
            engines::JScriptEngine engine;
            RunIn(engine, text, u"Main"_s, {});
        }
        if (std::unique_ptr<ScriptEngine> engine = ScriptEngineRegistry::Create(u"VBScript"_s))
            RunIn(*engine, text, u"Main"_s, {});
        RunAsTemplate(data, size);
    }
    // Nothing of this input may change the next one.
    DeleteAllScriptCacheEntries();
    FreeScriptGlobalTable();
    QDir::setCurrent(previousFolder);
}
