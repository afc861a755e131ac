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
using platform::ScriptState;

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

namespace {

QString LineOfText(const QString& text, int line)
{
    const QStringList lines = text.split(u'\n');
    if (line < 1 || line > lines.size())
        return {};
    QString s = lines[line - 1];
    if (s.endsWith(u'\r'))
        s.chop(1);
    return s;
}

} // namespace

VBScriptEngine::VBScriptEngine()
    : m_host(std::make_unique<Host>(*this))
    , m_interp(std::make_unique<Interpreter>(m_host.get()))
{
}

VBScriptEngine::~VBScriptEngine()
{
    // The site may be going away itself; it hears nothing from a destructor.
    m_site = nullptr;
    Close();
}

QString VBScriptEngine::Language() const
{
    return u"VBScript"_s;
}

void VBScriptEngine::SetScriptSite(platform::ScriptSiteCallbacks* site)
{
    m_site = site;
    if (m_state == ScriptState::Uninitialized)
        m_state = ScriptState::Initialized;
}

bool VBScriptEngine::AddNamedItem(const QString& name, unsigned flags)
{
    if (!m_site || name.isEmpty() || m_state == ScriptState::Closed)
        return false;
    for (const QString& known : m_itemNames)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    platform::Dispatch* object = m_site->GetItemObject(name);
    m_itemNames.push_back(name);
    m_interp->AddNamedItem(name,
        object ? FromVariant(platform::Variant(platform::DispatchPtr(object))) : Value::FromObject(nullptr),
        (flags & platform::ScriptItemGlobalMembers) != 0);
    return true;
}

template <class F> VBScriptEngine::Outcome VBScriptEngine::Guarded(F&& work)
{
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
        return Outcome::Interrupted;
    } catch (const std::bad_alloc&) {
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

bool VBScriptEngine::ParseScriptText(
    const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
{
    if (m_state == ScriptState::Closed || m_state == ScriptState::Uninitialized)
        return false;
    if (m_running == 0)
        m_interp->ClearInterrupt();
    SourceUnit* unit = nullptr;
    try {
        unit = m_interp->Compile(text, sourceContext, startingLine);
    } catch (const ParseError& e) {
        if (m_site) {
            platform::ScriptError error;
            error.number = static_cast<std::int32_t>(0x800A0000u | static_cast<std::uint32_t>(e.number));
            error.description = ErrorText(e.number);
            error.source = CompilationErrorSource();
            error.sourceContext = sourceContext;
            error.line = startingLine + static_cast<std::uint32_t>(std::max(0, e.line - 1));
            error.column = e.column;
            error.lineText = LineOfText(text, e.line);
            m_site->OnScriptError(error);
        }
        return false;
    } catch (const std::exception&) {
        Report(ScriptException(ErrOutOfMemory, ErrorText(ErrOutOfMemory)), true);
        return false;
    }
    if (m_state == ScriptState::Initialized) {
        m_pending.push_back(unit);
        return true;
    }
    return Guarded([&] { m_interp->Run(*unit); }) == Outcome::Ok;
}

void VBScriptEngine::RunPending()
{
    std::vector<SourceUnit*> pending;
    pending.swap(m_pending);
    for (SourceUnit* unit : pending)
        if (Guarded([&] { m_interp->Run(*unit); }) == Outcome::Interrupted)
            break;
}

void VBScriptEngine::SetScriptState(ScriptState state)
{
    if (state == ScriptState::Closed) {
        Close();
        return;
    }
    if (m_state == ScriptState::Closed || m_state == ScriptState::Uninitialized)
        return;
    if (state != ScriptState::Started && state != ScriptState::Connected)
        return;
    if (m_state == ScriptState::Initialized) {
        m_state = state;
        RunPending();
    }
    m_state = state;
    if (m_site)
        m_site->OnStateChange(state);
}

ScriptState VBScriptEngine::GetScriptState() const
{
    return m_state;
}

bool VBScriptEngine::IsRunningOnCurrentThread() const
{
    return m_running > 0 && std::this_thread::get_id() == m_thread;
}

void VBScriptEngine::Interrupt()
{
    m_interp->RequestInterrupt();
}

std::optional<platform::ScriptFunctionId> VBScriptEngine::GetFunctionId(const QString& name)
{
    if (m_state == ScriptState::Closed)
        return std::nullopt;
    if (!m_interp->FindProcedure(name))
        return std::nullopt;
    const QString lower = name.toLower();
    for (std::size_t i = 0; i < m_functions.size(); ++i)
        if (m_functions[i] == lower)
            return static_cast<platform::ScriptFunctionId>(i);
    m_functions.push_back(lower);
    return static_cast<platform::ScriptFunctionId>(m_functions.size() - 1);
}

platform::ScriptCallStatus VBScriptEngine::CallFunction(
    platform::ScriptFunctionId id, const std::vector<platform::Variant>& args, platform::Variant* result)
{
    if (m_state != ScriptState::Connected && m_state != ScriptState::Started)
        return platform::ScriptCallStatus::NotConnected;
    if (id < 0 || static_cast<std::size_t>(id) >= m_functions.size())
        return platform::ScriptCallStatus::UnknownName;
    if (m_running == 0)
        m_interp->ClearInterrupt();
    const Procedure* found = m_interp->FindProcedure(m_functions[static_cast<std::size_t>(id)]);
    if (!found)
        return platform::ScriptCallStatus::UnknownName;
    const Procedure& proc = *found;
    Value returned;
    const Outcome outcome = Guarded([&] {
        // Arguments the program passes by reference are bound to copies that
        // are written back when the function returns.
        std::vector<Value> copies(args.size());
        ArgBuffer values;
        for (std::size_t i = 0; i < args.size(); ++i) {
            copies[i] = FromVariant(args[i]);
            values.push_back(args[i].IsByRef() && args[i].RefTarget() ? Value::RefTo(&copies[i]) : copies[i]);
        }
        // A host calling with fewer arguments leaves the rest omitted.
        while (values.size() < proc.params.size())
            values.push_back(Value::Missing());
        returned = m_interp->Call(proc, nullptr, values);
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i].IsByRef() && args[i].RefTarget())
                *args[i].RefTarget() = ToVariant(copies[i]);
        if (result)
            *result = ToVariant(returned);
    });
    switch (outcome) {
    case Outcome::Ok:
        return platform::ScriptCallStatus::Ok;
    case Outcome::Interrupted:
        return platform::ScriptCallStatus::Interrupted;
    case Outcome::Error:
        break;
    }
    return platform::ScriptCallStatus::Exception;
}

void VBScriptEngine::Close()
{
    if (m_state == ScriptState::Closed)
        return;
    m_state = ScriptState::Closed;
    m_pending.clear();
    m_functions.clear();
    m_interp->Shutdown();
    if (m_site) {
        m_site->OnStateChange(ScriptState::Closed);
        m_site = nullptr;
    }
}

void RegisterVBScriptEngine()
{
    platform::ScriptEngineRegistry::Register(
        { u"VBScript"_s }, [] { return std::make_unique<VBScriptEngine>(); });
}

} // namespace engines
