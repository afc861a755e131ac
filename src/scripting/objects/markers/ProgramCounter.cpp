/*
 * Shows a debugger's current position as one named marker that moves between lines and files. The
 * name is made on the first move and reused, while the path tells which file holds the marker and
 * is empty when none is placed. Methods copy both out under the lock and make their requests
 * without it. Remove clears both fields, and the destructor takes away a marker that is still
 * there.
 */
#include "scripting/objects/markers/ProgramCounter.h"

#include "base/DocumentRequestRecords.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "debuggers/ProgramCounterMarker.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/editor/Editor.h"
#include "text/LineMarker.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXProgramCounter::classCXProgramCounter { "CXProgramCounter",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXProgramCounter> };
static const RegisterRuntimeClass registerProgramCounter(CXProgramCounter::classCXProgramCounter);

CXProgramCounter::~CXProgramCounter()
{
    // No lock is needed, since nobody else may use the object while it is being destroyed.
    RemoveNamedMarker(m_path, m_name);
}

const MemberTable& CXProgramCounter::DispatchMembers() const
{
    using T = CXProgramCounter;
    static const MemberTable table {
        ReadOnlyProperty<&T::GetType>(u"type"), // 1
        ReadOnlyProperty<&T::GetPath>(u"path"), // 2
        ReadOnlyProperty<&T::GetLineIndex>(u"lineIndex"), // 3
        Method<&T::GetEditor>(u"getEditor"), // 4
        Method<&T::Remove>(u"remove"), // 5
        Method<&T::MoveTo>(u"moveTo"), // 6
    };
    return table;
}

QString CXProgramCounter::GetType() const
{
    return u"ProgramCounter"_s;
}

QString CXProgramCounter::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

std::int32_t CXProgramCounter::GetLineIndex() const
{
    QString path, name;
    {
        std::lock_guard lock(m_mutex);
        path = m_path;
        name = m_name;
    }
    // -1 stands for a marker that is not found.
    return NamedMarkerLine(path, name).value_or(-1);
}

Variant CXProgramCounter::GetEditor() const
{
    const QString path = GetPath();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !HasMainFrame())
        return {};
    return OpenFileInEditor(path, COpenOptions());
}

void CXProgramCounter::Remove()
{
    QString path, name;
    {
        std::lock_guard lock(m_mutex);
        // Taking and clearing happen under one lock, so of two calls at the same time only one
        // gets the path and name.
        path = std::exchange(m_path, QString());
        name = std::exchange(m_name, QString());
    }
    RemoveNamedMarker(path, name);
}

bool CXProgramCounter::MoveTo(Variant editorValue, std::int32_t lineIndex)
{
    // The static cast relies on the class check made by this call.
    auto* editor = static_cast<CXEditor*>(
        RequireObjectParameter(u"1"_s, editorValue, CXEditor::classCXEditor, u"ProgramCounter.moveTo"_s));
    // The fields are copied out: the requests wait for the user-interface
    // thread, and no lock is held while they do.
    QString oldPath, name;
    {
        std::lock_guard lock(m_mutex);
        if (m_name.isEmpty())
            m_name = MakeMarkerKey(MarkerKeyCounter::Hexadecimal);
        oldPath = m_path;
        name = m_name;
    }
    QString path;
    // Tested before the old marker is touched, so a failure here leaves it in place.
    if (!editor->TryGetPath(path) || !HasMainFrame())
        return false;
    if (!oldPath.isEmpty()) {
        if (oldPath == path && NamedMarkerLine(oldPath, name) == lineIndex)
            return false;
        RemoveNamedMarker(oldPath, name);
    }
    const bool placed = PlaceProgramCounter(path, name, lineIndex, ProgramCounterReveal::Scroll);
    std::lock_guard lock(m_mutex);
    // After a failed placement the path is empty, so the next move has no old marker to remove;
    // the name is kept for it.
    m_path = placed ? path : QString();
    return placed;
}
