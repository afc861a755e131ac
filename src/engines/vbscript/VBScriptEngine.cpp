/*
 * Connects the program's script engine interface to the VBScript interpreter. Compile parses text
 * and returns a function that runs it later, and Call invokes a named procedure with converted
 * arguments. Both execute inside Guarded, which turns exceptions into an Outcome and sends errors
 * to the site through Report. In the other direction, the nested Host serves the interpreter's
 * requests for dialogs and objects. The two sides share m_running, which tells Host whether a
 * Guarded call will report an error itself.
 */
#include "engines/vbscript/VBScriptEngine.h"

#include "engines/vbscript/HostBridge.h"
#include "engines/vbscript/InputBox.h"
#include "engines/vbscript/Interpreter.h"
#include "engines/vbscript/Parser.h"
#include "platform/MessageBox.h"
#include "platform/automation/AutomationClasses.h"

using namespace Qt::StringLiterals;

namespace engines {

using namespace vbscript;

class VBScriptEngine::Host : public HostServices {
public:
    explicit Host(VBScriptEngine& engine)
        : m_engine(engine)
    {
    }

    // While the program's call into the script is running, the error travels
    // back through that call and is reported there, once.
    void ReportUncaught(const ScriptException& error) override
    {
        // At zero no Guarded call is on the stack to catch the error, so it has to be reported
        // here.
        if (m_engine.m_running == 0)
            m_engine.Report(error, false);
    }

    int MessageBox(const QString& prompt, int buttons, const QString& title) override
    {
        return platform::ShowScriptMessageBox(prompt, static_cast<unsigned>(buttons), title);
    }

    std::optional<QString> InputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override
    {
        return ShowInputBox(prompt, title, defaultText);
    }

    Value CreateObject(const QString& className) override
    {
        const platform::DispatchPtr object = platform::CreateAutomationObject(className);
        if (!object)
            Throw(ErrCannotCreate, className);
        return FromVariant(platform::Variant(object));
    }

private:
    VBScriptEngine& m_engine;
};

// The interpreter receives a raw pointer to the host, so m_host must be declared before m_interp:
// members are initialised in declaration order, and destroyed in reverse.
VBScriptEngine::VBScriptEngine()
    : ScriptEngineBase(Qt::CaseInsensitive)
    , m_host(std::make_unique<Host>(*this))
    , m_interp(std::make_unique<Interpreter>(m_host.get()))
{
}

VBScriptEngine::~VBScriptEngine()
{
    // Done here and not left to the base destructor, because by then m_interp is destroyed and
    // virtual calls no longer reach this class.
    CloseQuietly();
}

QString VBScriptEngine::Language() const
{
    return u"VBScript"_s;
}

void VBScriptEngine::DefineItem(const QString& name, platform::Dispatch* object, unsigned flags)
{
    // A null object still defines the name, bound to an object value that holds nothing.
    m_interp->AddNamedItem(name,
        object ? FromVariant(platform::Variant(platform::DispatchPtr(object))) : Value::FromObject(nullptr),
        (flags & platform::ScriptItemGlobalMembers) != 0);
}

// Runs `work` and maps how it ends to an Outcome. An interrupt is returned without a report, while
// other caught exceptions are reported and give Error.
template <class F> VBScriptEngine::Outcome VBScriptEngine::Guarded(F&& work)
{
    // The destructor lowers the count even when an exception leaves this function. It is a count
    // and not a flag so that nested calls keep it above zero until the outermost one ends.
    struct Running {
        int& count;
        explicit Running(int& c)
            : count(c)
        {
            ++count;
        }
        ~Running() { --count; }
    } running(m_running);
    try {
        work();
        return Outcome::Ok;
    } catch (const ScriptException& e) {
        Report(e, false);
    } catch (const InterruptException&) {
        // Being stopped is not a script error, so the site hears nothing.
        return Outcome::Interrupted;
    } catch (const std::bad_alloc&) {
        // Must come before the std::exception handler, which would also match bad_alloc and report
        // it as error 51.
        Report(ScriptException(ErrOutOfMemory, ErrorText(ErrOutOfMemory)), false);
    } catch (const std::exception&) {
        Report(ScriptException(51, ErrorText(51)), false);
    }
    return Outcome::Error;
}

void VBScriptEngine::Report(const ScriptException& e, bool compilation)
{
    if (!m_site)
        return;
    platform::ScriptError error;
    error.code = e.fromHost ? (e.number & 0xFFFF) : 0;
    // The language's own numbers, 0 to 0xFFFF, are packed into an HRESULT: 13 becomes 0x800A000D.
    // Host errors and numbers outside that range pass through unchanged.
    error.number = e.fromHost || e.number < 0 || e.number > 0xFFFF
        ? e.number
        : static_cast<std::int32_t>(0x800A0000u | static_cast<std::uint32_t>(e.number));
    error.description = e.Message();
    error.source = !e.source.isEmpty() ? e.source
        : compilation                  ? CompilationErrorSource()
                                       : RuntimeErrorSource();
    if (e.unit) {
        error.sourceContext = e.unit->cookie;
        error.line = e.unit->startingLine + static_cast<std::uint32_t>(std::max(0, e.line - 1));
        error.column = std::max(0, e.column);
        error.lineText = e.unit->LineText(e.line);
    }
    m_site->OnScriptError(error);
}

// Returns nullopt after a failed parse, with the error already sent to the site if there is one.
// The returned function captures this engine and a raw unit pointer, so it must not be run after
// either is gone.
std::optional<ScriptEngineBase::TopLevelRun> VBScriptEngine::Compile(
    const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
{
    SourceUnit* unit = nullptr;
    try {
        unit = m_interp->Compile(text, sourceContext, startingLine);
    } catch (const ParseError& e) {
        // Built by hand because a ParseError carries only a number and a position, with no unit
        // from which Report could take the context and line text.
        if (m_site) {
            platform::ScriptError error;
            error.number = static_cast<std::int32_t>(0x800A0000u | static_cast<std::uint32_t>(e.number));
            error.description = ErrorText(e.number);
            error.source = CompilationErrorSource();
            error.sourceContext = sourceContext;
            error.line = startingLine + static_cast<std::uint32_t>(std::max(0, e.line - 1));
            error.column = e.column;
            error.lineText = SourceLine(text, e.line - 1);
            m_site->OnScriptError(error);
        }
        return std::nullopt;
    } catch (const std::exception&) {
        Report(ScriptException(ErrOutOfMemory, ErrorText(ErrOutOfMemory)), true);
        return std::nullopt;
    }
    return [this, unit] { return Guarded([&] { m_interp->Run(*unit); }); };
}

void VBScriptEngine::Interrupt()
{
    m_interp->RequestInterrupt();
}

bool VBScriptEngine::HasFunction(const QString& name)
{
    return m_interp->FindProcedure(name) != nullptr;
}

QStringList VBScriptEngine::DefinedFunctions()
{
    return m_interp->ProcedureNames();
}

void VBScriptEngine::ClearInterrupt()
{
    m_interp->ClearInterrupt();
}

// Returns nullopt when no such procedure exists, which is distinct from a call that ran and
// failed.
std::optional<ScriptEngineBase::Outcome> VBScriptEngine::Call(
    const QString& name, const std::vector<platform::Variant>& args, platform::Variant* result)
{
    const Procedure* found = m_interp->FindProcedure(name);
    if (!found)
        return std::nullopt;
    const Procedure& proc = *found;
    Value returned;
    return Guarded([&] {
        // Arguments the program passes by reference are bound to copies that
        // are written back when the function returns.
        std::vector<Value> copies(args.size());
        // `copies` is sized once and never grows, because the references put in `values` point at
        // its elements.
        ArgBuffer values;
        for (std::size_t i = 0; i < args.size(); ++i) {
            copies[i] = FromVariant(args[i]);
            values.push_back(args[i].IsByRef() && args[i].RefTarget() ? Value::RefTo(&copies[i]) : copies[i]);
        }
        // A host calling with fewer arguments leaves the rest omitted.
        while (values.size() < proc.params.size())
            values.push_back(Value::Missing());
        returned = m_interp->Call(proc, nullptr, values);
        // Reached only if the call returns normally. After an exception the caller's by-reference
        // variables and `result` stay as they were.
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i].IsByRef() && args[i].RefTarget())
                *args[i].RefTarget() = ToVariant(copies[i]);
        if (result)
            *result = ToVariant(returned);
    });
}

void VBScriptEngine::Shutdown()
{
    // The interpreter is shut down before the closing is announced.
    m_interp->Shutdown();
    NotifyClosed();
}

void RegisterVBScriptEngine()
{
    platform::ScriptEngineRegistry::Register(
        { u"VBScript"_s }, [] { return std::make_unique<VBScriptEngine>(); });
}

} // namespace engines
