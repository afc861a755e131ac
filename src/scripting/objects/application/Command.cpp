/*
 * Keeps the texts, accelerator, data and flags of a script command behind one lock, and gives
 * scripts a short-lived handle on a menu item or button that is being updated. Scripts reach both
 * objects through their member tables; the setters for name, id and hot-key state are left out of
 * those, for the program's own use. The command's getters return copies made under the lock, so no
 * caller holds a reference into the fields. Serialize writes and reads the lasting fields in one
 * fixed order. The update handle takes no lock and forwards to an object it does not own.
 */
#include "scripting/objects/application/Command.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/VirtualKeys.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXCommand::classCXCommand { "CXCommand", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXCommand> };
// Must stay below the class definition above: statics of one file are initialised from top to
// bottom, and the registration uses that object.
static const RegisterRuntimeClass registerCommand(CXCommand::classCXCommand);

namespace {

bool IsScriptPath(const QString& path)
{
    // The text may stand anywhere in the path, in any case: "build.SCRIPT" and "build.script.bak"
    // both count.
    return path.contains(u".script"_s, Qt::CaseInsensitive);
}

} // namespace

CXCommand::CXCommand(int builtInCommandId)
    : m_commandId(builtInCommandId)
    , m_isBuiltIn(true)
{
}

// The flag is worked out from m_path, not from the parameter, which has been moved from by then.
// This relies on m_path being declared before m_runAsync, since members are initialised in the
// order of their declaration.
CXCommand::CXCommand(
    QString name, QString path, QString description, QString toolTip, bool runAsync, const Variant* data)
    : m_name(std::move(name))
    , m_path(std::move(path))
    , m_description(std::move(description))
    , m_toolTip(std::move(toolTip))
    , m_runAsync(runAsync && IsScriptPath(m_path))
{
    if (data)
        m_data = StoredCopy(*data);
}

const MemberTable& CXCommand::DispatchMembers() const
{
    // Built once, on the first call, and shared by all instances; C++ makes that first call safe
    // between threads.
    static const MemberTable table {
        ReadOnlyProperty<&CXCommand::GetType>(u"type"),
        Property<&CXCommand::GetRunAsync, &CXCommand::SetRunAsync>(u"runAsync"),
        ReadOnlyProperty<&CXCommand::GetValid>(u"valid"),
        Property<&CXCommand::GetPath, &CXCommand::SetPath>(u"path"),
        Property<&CXCommand::GetDescription, &CXCommand::SetDescription>(u"description"),
        Property<&CXCommand::GetToolTip, &CXCommand::SetToolTip>(u"toolTip"),
        Method<&CXCommand::SetAccelerator>(u"setAccelerator"),
        Method<&CXCommand::GetAccelerator>(u"getAccelerator"),
    };
    return table;
}

bool CXCommand::GetRunAsync() const
{
    std::lock_guard lock(m_mutex);
    return m_runAsync;
}

void CXCommand::SetRunAsync(bool runAsync)
{
    std::lock_guard lock(m_mutex);
    // Asking for a worker thread with a path that is no script stores false, without an error.
    m_runAsync = runAsync && IsScriptPath(m_path);
}

QString CXCommand::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void CXCommand::SetPath(QString path)
{
    std::lock_guard lock(m_mutex);
    // The asynchronous flag is not judged again here. SetRunAsync tests it against the path of the
    // moment, so a caller that sets both should set the path first.
    m_path = std::move(path);
}

QString CXCommand::GetDescription() const
{
    std::lock_guard lock(m_mutex);
    return m_description;
}

void CXCommand::SetDescription(QString description)
{
    std::lock_guard lock(m_mutex);
    m_description = std::move(description);
}

QString CXCommand::GetToolTip() const
{
    std::lock_guard lock(m_mutex);
    return m_toolTip;
}

void CXCommand::SetToolTip(QString toolTip)
{
    std::lock_guard lock(m_mutex);
    m_toolTip = std::move(toolTip);
}

bool CXCommand::SetAccelerator(const QString& text)
{
    // "Build\tCtrl+B" gives "Ctrl+B"; a text without a tab is taken whole.
    const qsizetype tab = text.indexOf(u'\t');
    const QString accelerator = tab < 0 ? text : text.mid(tab + 1);
    const std::optional<VirtualKeyPress> press = ParseAcceleratorText(accelerator);
    std::lock_guard lock(m_mutex);
    // The blank test stands beside the parser's answer, so a blank text clears the accelerator
    // whatever the parser says of it. Text, modifiers and key are cleared together to keep them in
    // step, and the former accelerator is not kept after a failure.
    if (!press || accelerator.trimmed().isEmpty()) {
        m_accelerator.clear();
        m_modifiers = 0;
        m_keyCode = 0;
        return false;
    }
    m_accelerator = accelerator;
    m_modifiers = press->modifiers;
    m_keyCode = press->keyCode;
    return true;
}

QString CXCommand::GetAccelerator() const
{
    std::lock_guard lock(m_mutex);
    return m_accelerator;
}

QString CXCommand::Name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXCommand::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

Variant CXCommand::Data() const
{
    std::lock_guard lock(m_mutex);
    return m_data;
}

void CXCommand::SetData(const Variant& data)
{
    // Copied before the lock is taken. The mutex is not recursive, so anything that called back
    // into this command while it was held would block.
    Variant stored = StoredCopy(data);
    std::lock_guard lock(m_mutex);
    std::swap(m_data, stored); // the old value is released after the lock
}

bool CXCommand::WantsUpdate() const
{
    std::lock_guard lock(m_mutex);
    return m_wantsUpdate;
}

void CXCommand::SetWantsUpdate(bool wantsUpdate)
{
    std::lock_guard lock(m_mutex);
    m_wantsUpdate = wantsUpdate;
}

int CXCommand::Modifiers() const
{
    std::lock_guard lock(m_mutex);
    return m_modifiers;
}

int CXCommand::KeyCode() const
{
    std::lock_guard lock(m_mutex);
    return m_keyCode;
}

void CXCommand::SetStoredAccelerator(QString text, int modifiers, int keyCode)
{
    std::lock_guard lock(m_mutex);
    m_accelerator = std::move(text);
    m_modifiers = modifiers;
    m_keyCode = keyCode;
}

int CXCommand::CommandId() const
{
    std::lock_guard lock(m_mutex);
    return m_commandId;
}

void CXCommand::SetCommandId(int id)
{
    std::lock_guard lock(m_mutex);
    m_commandId = id;
}

bool CXCommand::IsHotKey() const
{
    std::lock_guard lock(m_mutex);
    return m_isHotKey;
}

void CXCommand::SetHotKey(bool hotKey)
{
    std::lock_guard lock(m_mutex);
    m_isHotKey = hotKey;
}

bool CXCommand::IsBuiltIn() const
{
    std::lock_guard lock(m_mutex);
    return m_isBuiltIn;
}

void CXCommand::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        std::lock_guard lock(m_mutex);
        // The format number, which the reading side checks first. The fields after it must keep
        // the order in which they are read below. Name, command id, hot-key, update and built-in
        // flags are not stored, so loading leaves them as they were.
        archive.WriteInt(1);
        archive.WriteString(m_path);
        archive.WriteString(m_description);
        archive.WriteString(m_toolTip);
        archive.WriteInt(m_runAsync ? 1 : 0);
        StoreVariant(archive, m_data);
        archive.WriteString(m_accelerator);
        archive.WriteInt(m_modifiers);
        archive.WriteInt(m_keyCode);
        return;
    }
    // Data of a later format is refused before a field is touched; the rest of it stays unread in
    // the archive.
    if (archive.ReadInt() > 1)
        return;
    // Everything is read into locals first. The lock is then held only for the assignments, and
    // other threads see either the old fields or the new ones, never a mixture.
    QString path = archive.ReadString();
    QString description = archive.ReadString();
    QString toolTip = archive.ReadString();
    const bool runAsync = archive.ReadInt() != 0;
    Variant data;
    LoadedObjectMap objects;
    LoadVariant(archive, data, objects);
    QString accelerator = archive.ReadString();
    const int modifiers = archive.ReadInt();
    const int keyCode = archive.ReadInt();
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_description = std::move(description);
    m_toolTip = std::move(toolTip);
    // Taken as stored, without the path test that SetRunAsync makes.
    m_runAsync = runAsync;
    // The old value ends up in the local, which was declared before the lock and so is destroyed
    // after the lock is released.
    std::swap(m_data, data);
    m_accelerator = std::move(accelerator);
    m_modifiers = modifiers;
    m_keyCode = keyCode;
}

// There is no factory and no storing, because the object is of use only with the CmdUI it was made
// for.
const RuntimeClass CXCmdUI::classCXCmdUI { "CXCmdUI", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };
static const RegisterRuntimeClass registerCmdUI(CXCmdUI::classCXCmdUI);

CXCmdUI::CXCmdUI(CmdUI* cmdUI, QString fileType, const Variant* cookie)
    : m_cmdUI(cmdUI)
    , m_fileType(std::move(fileType))
{
    if (cookie)
        m_cookie = StoredCopy(*cookie);
}

const MemberTable& CXCmdUI::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXCmdUI::GetCookie, &CXCmdUI::SetCookie>(u"cookie"),
        ReadOnlyProperty<&CXCmdUI::GetType>(u"type"),
        ReadOnlyProperty<&CXCmdUI::GetCommandId>(u"commandID"),
        ReadOnlyProperty<&CXCmdUI::GetIndex>(u"index"),
        Method<&CXCmdUI::SetText>(u"setText"),
        Method<&CXCmdUI::SetCheck>(u"setCheck"),
        Method<&CXCmdUI::Enable>(u"enable"),
        Method<&CXCmdUI::GetText>(u"getText"),
        Method<&CXCmdUI::GetCheck>(u"getCheck"),
        Method<&CXCmdUI::GetEnable>(u"getEnable"),
    };
    return table;
}

void CXCmdUI::SetCookie(Variant cookie)
{
    m_cookie = StoredCopy(cookie);
}

int CXCmdUI::GetCommandId() const
{
    // 0 stands for a detached object here and in GetIndex.
    return m_cmdUI ? m_cmdUI->Id() : 0;
}

int CXCmdUI::GetIndex() const
{
    return m_cmdUI ? m_cmdUI->Index() : 0;
}

void CXCmdUI::SetText(const QString& text)
{
    if (m_cmdUI)
        m_cmdUI->SetText(text);
}

void CXCmdUI::SetCheck(int check)
{
    if (m_cmdUI)
        m_cmdUI->SetCheck(check);
}

void CXCmdUI::Enable(bool enable)
{
    if (m_cmdUI)
        m_cmdUI->Enable(enable);
}

QString CXCmdUI::GetText() const
{
    // Text can be read back only from a menu item that has an action. A toolbar button gives an
    // empty text, although SetText is passed on to it.
    if (!m_cmdUI || !m_cmdUI->IsMenuItem() || !m_cmdUI->Action())
        return {};
    return m_cmdUI->Action()->text();
}

bool CXCmdUI::GetCheck() const
{
    // Each test guards the call after it. False can therefore also mean that there was nothing to
    // ask; GetEnable works the same way.
    return m_cmdUI && m_cmdUI->IsMenuItem() && m_cmdUI->Action() && m_cmdUI->Action()->isChecked();
}

bool CXCmdUI::GetEnable() const
{
    return m_cmdUI && m_cmdUI->IsMenuItem() && m_cmdUI->Action() && m_cmdUI->Action()->isEnabled();
}
