/*
 * Keeps a script breakpoint's data under one lock and reaches its marker through requests that
 * name it by path and key. Those requests wait for the user-interface thread, so the methods copy
 * path and key out first and call with the lock released. A debugger works through the link
 * object, which writes the resolved line back into the same fields. The state value, the hit count
 * and the resolved line are left out of the archive.
 */
#include "scripting/objects/markers/Breakpoint.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripthost/BreakpointTable.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/markers/LineMarkerRequests.h"
#include "scripting/objects/values/ScriptValues.h"
#include "text/LineMarker.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXBreakpoint::classCXBreakpoint { "CXBreakpoint", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXBreakpoint> };
static const RegisterRuntimeClass registerBreakpoint(CXBreakpoint::classCXBreakpoint);

namespace {

// Written first in the archive, and the highest version that loading accepts.
constexpr qint32 StoredVersion = 1;

// The table's face of a breakpoint: it keeps the object alive while the
// table lists it.
class CBreakpointLink final : public IScriptBreakpoint {
public:
    explicit CBreakpointLink(DispatchRef<CXBreakpoint> breakpoint)
        : m_breakpoint(std::move(breakpoint))
    {
    }
    // -1 stands for "not resolved", the value a new breakpoint starts with and the one
    // CountIfResolved tests for.
    void ResetBreakpoint() override { m_breakpoint->SetResolvedLine(-1); }
    void SetResolvedPosition(int position) override { m_breakpoint->SetResolvedLine(position); }
    // Adds to the caller's running total, so one counter can be passed through several links in
    // turn.
    void CountIfResolved(int& count) override { count += m_breakpoint->ResolvedLine() != -1 ? 1 : 0; }
    void RemoveMarker() override { RemoveLineMarker(m_breakpoint->GetPath(), m_breakpoint->Key()); }
    DispatchPtr BreakpointObject() override { return DispatchPtr(m_breakpoint); }

private:
    DispatchRef<CXBreakpoint> m_breakpoint;
};

} // namespace

// Records the names only. The marker is placed by the creator, as CXEditor::SetBreakpoint does.
CXBreakpoint::CXBreakpoint(QString path, QString key)
    : m_path(std::move(path))
    , m_key(std::move(key))
{
}

const MemberTable& CXBreakpoint::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXBreakpoint::GetState, &CXBreakpoint::SetState>(u"state"), // 1
        Property<&CXBreakpoint::GetScriptHandler, &CXBreakpoint::SetScriptHandler>(u"scriptHandler"), // 2
        Property<&CXBreakpoint::GetCount, &CXBreakpoint::SetCount>(u"count"), // 3
        Property<&CXBreakpoint::GetUseHandler, &CXBreakpoint::SetUseHandler>(u"useHandler"), // 4
        Property<&CXBreakpoint::GetActive, &CXBreakpoint::SetActive>(u"active"), // 5
        ReadOnlyProperty<&CXBreakpoint::GetType>(u"type"), // 6
        Method<&CXBreakpoint::GetEditor>(u"getEditor"), // 7
        Method<&CXBreakpoint::GetLineIndex>(u"getLineIndex"), // 8
        Method<&CXBreakpoint::GetPath>(u"getPath"), // 9
    };
    return table;
}

Variant CXBreakpoint::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void CXBreakpoint::SetState(Variant value)
{
    // The copy is made before the lock is taken, so the work of copying a script value is not done
    // while holding it.
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    std::swap(m_state, stored); // the old value is released after the lock
}

QString CXBreakpoint::GetScriptHandler() const
{
    std::lock_guard lock(m_mutex);
    return m_scriptHandler;
}

void CXBreakpoint::SetScriptHandler(QString path)
{
    std::lock_guard lock(m_mutex);
    m_scriptHandler = std::move(path);
}

std::int32_t CXBreakpoint::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void CXBreakpoint::SetCount(std::int32_t count)
{
    std::lock_guard lock(m_mutex);
    m_count = count;
}

bool CXBreakpoint::GetUseHandler() const
{
    std::lock_guard lock(m_mutex);
    return m_useHandler;
}

void CXBreakpoint::SetUseHandler(bool use)
{
    std::lock_guard lock(m_mutex);
    m_useHandler = use;
}

bool CXBreakpoint::GetActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void CXBreakpoint::SetActive(bool active)
{
    QString path, key;
    {
        std::lock_guard lock(m_mutex);
        if (m_active == active)
            return;
        m_active = active;
        // Path and key are copied so that the lock is free during the requests below. If it were
        // held, a user-interface thread waiting for this lock and this thread waiting for that one
        // would block each other.
        path = m_path;
        key = m_key;
    }
    // The marker's kind shows whether the breakpoint is active: it is put
    // back on its current line with the other look.
    CLineMarker marker;
    marker.m_name = key;
    const int line = QueryLineMarker(path, marker) ? marker.m_line : -1;
    RemoveLineMarker(path, key);
    AddLineMarker(path, CLineMarker(key, line, active ? ActiveKind : InactiveKind));
}

Variant CXBreakpoint::GetEditor() const
{
    const QString path = GetPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return OpenFileInEditor(path, COpenOptions());
}

Variant CXBreakpoint::GetLineIndex() const
{
    const QString key = Key();
    // A breakpoint without a key gives an empty value, while one whose key finds no marker gives
    // -1.
    if (key.isEmpty())
        return {};
    CLineMarker marker;
    marker.m_name = key;
    return Variant(std::int32_t(QueryLineMarker(GetPath(), marker) ? marker.m_line : -1));
}

QString CXBreakpoint::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString CXBreakpoint::Key() const
{
    std::lock_guard lock(m_mutex);
    return m_key;
}

std::int32_t CXBreakpoint::ResolvedLine() const
{
    std::lock_guard lock(m_mutex);
    return m_resolvedLine;
}

void CXBreakpoint::SetResolvedLine(std::int32_t line)
{
    std::lock_guard lock(m_mutex);
    m_resolvedLine = line;
}

std::shared_ptr<IScriptBreakpoint> CXBreakpoint::Link()
{
    // Each call makes a new link with a counted reference to this object. The object does not keep
    // the link, so the two form no cycle.
    return std::make_shared<CBreakpointLink>(DispatchRef<CXBreakpoint>(this));
}

void CXBreakpoint::Serialize(Archive& archive)
{
    std::lock_guard lock(m_mutex);
    m_fresh = false;
    if (archive.IsStoring()) {
        archive.WriteLong(StoredVersion);
        archive.WriteString(m_path);
        archive.WriteString(m_key);
        archive.WriteString(m_scriptHandler);
        archive.WriteLong(m_useHandler ? 1 : 0);
        archive.WriteLong(m_active ? 1 : 0);
        return;
    }
    // A higher version ends the load here, and the fields below keep the values they had.
    if (archive.ReadLong() > StoredVersion)
        return;
    // The archive carries no field names, so the reads must follow the writes above in the same
    // order and with the same types.
    m_path = archive.ReadString();
    m_key = archive.ReadString();
    m_scriptHandler = archive.ReadString();
    m_useHandler = archive.ReadLong() != 0;
    m_active = archive.ReadLong() != 0;
}
