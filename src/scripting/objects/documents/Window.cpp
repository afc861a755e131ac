/*
 * Gives scripts a read-only view of a window: path, name and type, with values fixed at
 * construction so that reading them needs no lock. The debugger class beside it publishes an empty
 * member table.
 */
#include "scripting/objects/documents/Window.h"

#include <QWidget>

using namespace platform;

const RuntimeClass CXWindow::classCXWindow { "CXWindow", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXWindow> };
static const RegisterRuntimeClass registerWindow(CXWindow::classCXWindow);

const RuntimeClass CXScriptDebugger::classCXScriptDebugger { "CXScriptDebugger",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXScriptDebugger> };
static const RegisterRuntimeClass registerScriptDebugger(CXScriptDebugger::classCXScriptDebugger);

CXWindow::CXWindow(QString path, QString name, QWidget* window)
    : m_path(std::move(path))
    , m_name(std::move(name))
    , m_window(window)
{
}

const MemberTable& CXWindow::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXWindow::GetPath>(u"path"), // 1
        ReadOnlyProperty<&CXWindow::GetName>(u"name"), // 2
        ReadOnlyProperty<&CXWindow::GetType>(u"type"), // 3
    };
    return table;
}

int CXWindow::ListCompare(const AutomationObject& other) const
{
    // The cast is unchecked, so a list sorted this way must hold CXWindow objects only. Case is
    // ignored: "Main" and "main" compare as equal (0).
    return m_name.compare(static_cast<const CXWindow&>(other).m_name, Qt::CaseInsensitive);
}

const MemberTable& CXScriptDebugger::DispatchMembers() const
{
    static const MemberTable table {};
    return table;
}
