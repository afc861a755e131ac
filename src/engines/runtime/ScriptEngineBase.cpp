/*
 * Keeps the state, item names and function ids of a script engine, and leaves the language's own
 * work to Compile, Call and Shutdown. Parsing is refused while Uninitialized, so SetScriptSite
 * comes first. Code parsed while Initialized is compiled at once but queued until SetScriptState
 * moves to Started or Connected; from then on parsed code runs straight away. Callers get an id
 * from GetFunctionId and pass it to CallFunction.
 */
#include "engines/runtime/ScriptEngineBase.h"

namespace engines {

using platform::ScriptCallStatus;
using platform::ScriptState;

void ScriptEngineBase::SetScriptSite(platform::ScriptSiteCallbacks* site)
{
    m_site = site;
    if (m_state == ScriptState::Uninitialized)
        m_state = ScriptState::Initialized;
}

bool ScriptEngineBase::AddNamedItem(const QString& name, unsigned flags)
{
    if (!m_site || name.isEmpty() || m_state == ScriptState::Closed || m_itemNames.contains(name, m_nameCase))
        return false;
    m_itemNames.push_back(name);
    DefineItem(name, m_site->GetItemObject(name), flags);
    return true;
}

bool ScriptEngineBase::ParseScriptText(
    const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
{
    if (m_state == ScriptState::Closed || m_state == ScriptState::Uninitialized)
        return false;
    // Cleared only for an outermost call; a nested one would otherwise wipe out an interrupt meant
    // for the script already running.
    if (m_running == 0)
        ClearInterrupt();
    std::optional<TopLevelRun> run = Compile(text, sourceContext, startingLine);
    if (!run)
        return false;
    if (m_state == ScriptState::Initialized) {
        m_pending.push_back(std::move(*run));
        return true;
    }
    return (*run)() == Outcome::Ok;
}

void ScriptEngineBase::RunPending()
{
    std::vector<TopLevelRun> pending;
    // The queue is moved to a local so that a run which touches m_pending cannot disturb this
    // loop. An interrupt drops the runs that remain, while an error lets the next one go ahead.
    pending.swap(m_pending);
    for (const TopLevelRun& run : pending)
        if (run() == Outcome::Interrupted)
            break;
}

void ScriptEngineBase::SetScriptState(ScriptState state)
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
        // Set before the queue runs, so that code parsed by one of those runs is executed at once
        // instead of being queued.
        m_state = state;
        RunPending();
    }
    m_state = state;
    if (m_site)
        m_site->OnStateChange(state);
}

ScriptState ScriptEngineBase::GetScriptState() const
{
    return m_state;
}

bool ScriptEngineBase::IsRunningOnCurrentThread() const
{
    return m_running > 0 && std::this_thread::get_id() == m_thread;
}

std::optional<platform::ScriptFunctionId> ScriptEngineBase::GetFunctionId(const QString& name)
{
    if (m_state == ScriptState::Closed || !HasFunction(name))
        return std::nullopt;
    // The id is this key's index in m_functions. When case does not matter, "Foo" and "FOO" both
    // become "foo" and share one id.
    const QString key = m_nameCase == Qt::CaseInsensitive ? name.toLower() : name;
    const qsizetype known = m_functions.indexOf(key);
    if (known >= 0)
        return static_cast<platform::ScriptFunctionId>(known);
    m_functions.push_back(key);
    return static_cast<platform::ScriptFunctionId>(m_functions.size() - 1);
}

QStringList ScriptEngineBase::FunctionNames()
{
    return m_state == ScriptState::Closed ? QStringList() : DefinedFunctions();
}

ScriptCallStatus ScriptEngineBase::CallFunction(
    platform::ScriptFunctionId id, const std::vector<platform::Variant>& args, platform::Variant* result)
{
    if (m_state != ScriptState::Connected && m_state != ScriptState::Started)
        return ScriptCallStatus::NotConnected;
    if (id < 0 || id >= m_functions.size())
        return ScriptCallStatus::UnknownName;
    if (m_running == 0)
        ClearInterrupt();
    const std::optional<Outcome> outcome = Call(m_functions[id], args, result);
    if (!outcome)
        return ScriptCallStatus::UnknownName;
    switch (*outcome) {
    case Outcome::Ok:
        return ScriptCallStatus::Ok;
    case Outcome::Interrupted:
        return ScriptCallStatus::Interrupted;
    case Outcome::Error:
        break;
    }
    return ScriptCallStatus::Exception;
}

void ScriptEngineBase::Close()
{
    if (m_state == ScriptState::Closed)
        return;
    // Set before Shutdown, so that a Close reached from within it returns at once.
    m_state = ScriptState::Closed;
    m_pending.clear();
    m_functions.clear();
    Shutdown();
}

void ScriptEngineBase::CloseQuietly()
{
    // With no site left, NotifyClosed does nothing, so this way of closing sends no state change.
    m_site = nullptr;
    Close();
}

// The index counts from 0: in "a\r\nb", 0 gives "a" without its "\r", and 2 gives an empty string.
QString ScriptEngineBase::SourceLine(const QString& text, int index)
{
    const QStringList lines = text.split(u'\n');
    if (index < 0 || index >= lines.size())
        return {};
    QString line = lines[index];
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

void ScriptEngineBase::NotifyClosed()
{
    if (m_site) {
        m_site->OnStateChange(ScriptState::Closed);
        m_site = nullptr;
    }
}

} // namespace engines
