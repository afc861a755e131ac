// The Application members that reach the program's commands: sending a
// menu command to the main window or an editor, binding keys to command
// scripts, reading the hot keys back, registering smart-key handlers, and
// the document-wide commands (back up, save, file locks) and help.
// Each member prepares its request and hands it to the main window, which
// does the work on the user-interface thread.

#include "base/AliasFileCalls.h"
#include "base/FileUtilities.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/SmartKeyRegistration.h"
#include "documents/TemplateKinds.h"
#include "editor/SourceEdit.h"
#include "platform/VirtualKeys.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectLinks.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr QStringView MainContext = u".main";

void WriteError(const QString& text)
{
    WriteOutputText(text + u"\r\n"_s, OUTPUT_APPEND_TEXT);
}

// The accelerator part of a text: after its tab when it is a whole menu label.
QString AcceleratorPart(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.mid(tab + 1);
}

} // namespace

void CXApplication::SendCommand(Variant target, std::int32_t commandId, Variant post)
{
    const bool posted = VariantToBool(post, false);
    if (posted && IsScriptingStopped())
        return;
    // An editor bound to a window takes the command itself; an unbound one
    // leaves it to the main window, which gives it to the active view first.
    if (const auto* editor = VariantToObjectOf<CXEditor>(target, CXEditor::classCXEditor)) {
        TargetHandle view;
        editor->RunOnView([&view](CSourceEdit& bound) { view = bound.MessageHandle(); });
        if (!view.IsNull()) {
            if (posted)
                MessageHub::Instance().Post(view, WM_COMMAND, WParam(commandId));
            else
                MessageHub::Instance().Send(view, WM_COMMAND, WParam(commandId));
            return;
        }
    }
    if (posted)
        PostMainFrameMessage(WM_COMMAND, WParam(commandId));
    else
        SendMainFrameMessage(WM_COMMAND, WParam(commandId));
}

bool CXApplication::RegisterAccelerator(
    QString accelerator, QString scriptPath, Variant context, Variant async)
{
    QString contextName = VariantToString(context, MainContext.toString());
    if (contextName.isEmpty())
        contextName = MainContext.toString();
    if (contextName.contains(u'*')) {
        WriteError(u"Application.registerAccelerator() does not accept a wildcard filter parameter."_s);
        return false;
    }
    if (scriptPath.isEmpty() || scriptPath.startsWith(u'-'))
        return false;
    const FileAttributes attributes = ResolveScriptPath(scriptPath);
    if (attributes == InvalidFileAttributes || (attributes & FileAttributeDirectory))
        return false;
    // A text that names no key would silently take the key the command had:
    // it is refused, and the command keeps its key. An empty text unbinds.
    const QString keyText = AcceleratorPart(accelerator);
    if (!keyText.trimmed().isEmpty() && !ParseAcceleratorText(keyText)) {
        WriteError(
            u"Error: accelerator \""_s + accelerator + u"\" is not valid in call to registerAccelerator"_s);
        return false;
    }

    DispatchRef<CXCommand> command(reinterpret_cast<CXCommand*>(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND, WParam(&contextName), LParam(&scriptPath))));
    const bool found = bool(command);
    if (!found)
        command = DispatchRef<CXCommand>(new CXCommand(scriptPath, scriptPath));
    command->SetAccelerator(accelerator);
    command->SetRunAsync(VariantToBool(async, false));
    if (!found) {
        // A context that no kind answers to takes no command.
        if (SendMainFrameMessage(WM_IDE_REGISTER_COMMAND, WParam(&contextName), LParam(command.get())) == 0)
            return false;
    } else {
        // The key of a command already in the table changed under it.
        SendMainFrameMessage(WM_IDE_INVALIDATE_ACCELERATORS, WParam(&contextName));
    }
    return true;
}

void CXApplication::UpdateAccelerators(Variant context)
{
    const QString contextName = VariantToString(context);
    SendMainFrameMessage(WM_IDE_INVALIDATE_ACCELERATORS, WParam(&contextName));
}

QString CXApplication::GetHotkey(QString name)
{
    const QString commandName = name + u":hotkey"_s;
    QString text;
    if (SendMainFrameMessage(WM_IDE_GET_COMMAND_ACCELERATOR, WParam(&commandName), LParam(&text)) == 0)
        return {};
    return text;
}

Variant CXApplication::GetHotkeyList()
{
    std::vector<DispatchRef<CXCommand>> commands;
    RunOnUiThread([&commands] {
        if (const auto& mainCommands = ObjectLinks().mainCommands)
            commands = mainCommands();
    });
    DispatchRef<CXList> list(new CXList);
    for (const DispatchRef<CXCommand>& command : commands) {
        const QString path = command->GetPath();
        const QString key = command->GetAccelerator();
        if (path.isEmpty() || key.isEmpty())
            continue;
        DispatchRef<CXAssociation> association(new CXAssociation);
        association->SetKeyAndValueText(key, path);
        list->AddTailVariant(Variant(DispatchPtr(association)));
    }
    return Variant(DispatchPtr(list));
}

bool CXApplication::RegisterSmartKeyHandler(
    QString fileType, QString eventString, QString handlerPath, QString title, Variant active, Variant number)
{
    CSmartKeyHandlerRecord record;
    record.fileType = std::move(fileType);
    record.eventString = std::move(eventString);
    record.handlerPath = std::move(handlerPath);
    record.title = std::move(title);
    record.active = VariantToBool(active, true);
    record.number = std::max(0, VariantToInt(number, 0));
    const FileAttributes attributes = AliasGetFileAttributes(record.handlerPath);
    if (record.handlerPath.isEmpty() || attributes == InvalidFileAttributes
        || (attributes & FileAttributeDirectory)) {
        WriteError(u"Error: script path \""_s + record.handlerPath
            + u"\" is not valid in call to registerOnKeyHandler"_s);
        return false;
    }
    // The kinds' handler lists belong to the user-interface thread.
    int registered = 0;
    RunOnUiThread([&] { registered = ::RegisterSmartKeyHandler(record); });
    return registered != 0;
}

bool CXApplication::ShowHelp(QString topic, Variant keyword, Variant extra)
{
    if (IsTraceScripts()) {
        WriteOutputText(u"Trace: Application::showHelp(%1,%2,%3)\r\n"_s.arg(
                            topic, VariantToString(keyword), VariantToString(extra)),
            OUTPUT_APPEND_TEXT);
    }
    const auto& show = ObjectLinks().showInHelpIndex;
    return show && show(topic, VariantToString(keyword), QString()) != 0;
}

void CXApplication::BackupAll(QString folder)
{
    // A missing folder is made with its parents.
    if (!CreateDirectoryPath(folder)) {
        WriteError(u"Error: to Folder path \""_s + folder + u"\" is not valid in call to backupAll"_s);
        return;
    }
    const QString path = AliasExpandedPath(folder);
    SendMainFrameMessage(WM_IDE_BACKUP_ALL, 0, LParam(&path));
}

void CXApplication::AutoSave()
{
    if (IsApplicationStartupComplete() && !IsMainFrameShuttingDown())
        SendMainFrameMessage(WM_IDE_SAVE_ALL, 1, 0);
}

void CXApplication::ReleaseFileLocks()
{
    SendMainFrameMessage(WM_IDE_RELEASE_FILE_LOCKS);
}

void CXApplication::AcquireFileLocks()
{
    SendMainFrameMessage(WM_IDE_ACQUIRE_FILE_LOCKS);
}

Variant CXApplication::OpenUrl(QString url)
{
    // The page and the whole address go to the main window, which shows the
    // address in the help view; false when no view could show it.
    Variant opened(false);
    if (!IEInstalled())
        return opened;
    QString page = url;
    QString full = url;
    if (!url.startsWith(u"ms-its:"_s)) {
        page = url.section(u'#', 0, 0);
        if (url.endsWith(u'#') && url.indexOf(u'#') == url.size() - 1)
            full.chop(1);
    } else {
        page = url.mid(url.startsWith(u"ms-its:file:\\\\\\"_s) ? 15 : 7);
        if (const qsizetype pair = page.indexOf(u"::"_s); pair >= 0)
            page.truncate(pair);
    }
    if (SendMainFrameMessage(WM_IDE_OPEN_URL, WParam(&page), LParam(&full)) != 0)
        opened = Variant(true);
    return opened;
}

Variant CXApplication::GetLumenItemList(QString, Variant, Variant)
{
    return {}; // the Info tab keeps no item lists that a script could be handed
}

Variant CXApplication::ShowLogonDialog(
    QString caption, QString userLabel, QString passwordLabel, Variant users, Variant password)
{
    CApplicationServices::Logon logon { caption, userLabel, passwordLabel, {}, {},
        VariantToString(password) };
    if (const auto* list = VariantToObjectOf<CXList>(users, CXList::classCXList))
        logon.users = list->GetStrings();
    else
        logon.user = VariantToString(users);
    const CApplicationServices services = Services();
    bool accepted = false;
    if (services.logon)
        RunOnUiThread([&] { accepted = services.logon(logon); });
    if (!accepted)
        return {};
    return Variant(DispatchPtr(new CXAssociation(Variant(logon.user), Variant(logon.password))));
}
