#include "MsjTestSupport.h"

#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "platform/MessageHub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace fakevm;

namespace msjtest {

bool CDebugFrame::AddLineMarker(const QString& path, const CLineMarker& marker)
{
    markers.append(u"add %1 %2"_s.arg(QFileInfo(path).fileName()).arg(marker.m_line));
    return true;
}

void CDebugFrame::RemoveLineMarker(const QString& path, const QString&)
{
    markers.append(u"remove "_s + QFileInfo(path).fileName());
}

bool CDebugFrame::QueryLineMarker(const QString&, CLineMarker& marker)
{
    const auto found = markerLines.find(marker.m_name);
    if (found == markerLines.end())
        return false;
    marker.m_line = found->second;
    return true;
}

bool CDebugFrame::GoToLineMarker(const QString& path, const QString&)
{
    markers.append(u"goto "_s + QFileInfo(path).fileName());
    return true;
}

QWidget* CDebugFrame::OpenMSJDebuggerWindow(CXMSJDebugProcess* session)
{
    window = new CMSJDebuggerDialog(*session, nullptr);
    return window;
}

CMSJDebuggerDialog* CDebugFrame::Window() const
{
    return qobject_cast<CMSJDebuggerDialog*>(window.data());
}

CHelloProgram::CHelloProgram()
    : hello(std::make_shared<CClass>(u"pkg.Hello"_s))
    , group(std::make_shared<CGroup>(u"main"_s))
{
    QDir(folder.path()).mkpath(u"pkg"_s);
    QFile source(SourcePath());
    if (source.open(QIODevice::WriteOnly))
        source.write("package pkg;\n");
    main = hello->Add(std::make_shared<CMethod>(
        u"main"_s, std::vector<CVmLineEntry> { { 0, 3 }, { 4, 4 }, { 9, 5 } }, log));
    helper = hello->Add(
        std::make_shared<CMethod>(u"helper"_s, std::vector<CVmLineEntry> { { 0, 8 }, { 3, 9 } }, log));
    auto count = std::make_shared<CField>(
        u"count"_s, VmFieldKind::Primitive | VmFieldKind::Local, PrimitiveType(u"int"_s));
    main->variables.push_back(count);
    auto frameObject = std::make_shared<CInstance>(main);
    frameObject->values[count.get()] = std::make_shared<CValue>(PrimitiveType(u"int"_s), std::int32_t(7));
    thread = std::make_shared<CThread>(u"main"_s, log);
    thread->frame = std::make_shared<CFrame>(frameObject, 4, nullptr);
    thread->group = group;
    group->threads.push_back(thread);
}

QString CHelloProgram::SourcePath() const
{
    return folder.filePath(u"pkg/Hello.java"_s);
}

std::shared_ptr<CProcess> CHelloProgram::Process(pid_t pid)
{
    auto process = std::make_shared<CProcess>(pid, log);
    process->groups.push_back(group);
    return process;
}

CServedProgram::CServedProgram()
    : m_override(CVmDebugServer { [manager = manager] { return manager; } })
{
}

bool PumpUntil(const std::function<bool()>& condition)
{
    // Windows that closed themselves go with the deferred deletions, which
    // a nested wait does not run on its own.
    return platform::MessageHub::WaitPumping(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        std::chrono::minutes(1));
}

bool Alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return nameEnd < 0 || fields.mid(nameEnd + 2, 1) != "Z";
}

} // namespace msjtest
