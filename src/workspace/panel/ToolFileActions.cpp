/*
 * Picks what happens to a file by its extension and hands the work to event scripts, the script
 * host, the main frame or the active editor. RunToolFile is the dispatcher: it passes a file to a
 * script runner, the browser script, the snippet inserter or the click script. The local helpers
 * differ in how an event script takes part: it may be required, may decline, or may replace the
 * built-in action outright. Hot keys go through the callbacks of WorkspaceLinks, which may be
 * unset.
 */
#include "workspace/panel/ToolFileActions.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "controls/HotKeyDialog.h"
#include "documents/DocumentLinks.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/SourceEdit.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "workspace/project/WorkspaceLinks.h"
#include "workspace/tree/ProjectView.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

const QString TargetListScript = u"\\EventHandlers\\Help\\onProcessTargetList.script"_s;
const QString InsertFileScript = u"\\EventHandlers\\File\\onInsertFile.script"_s;
const QString ClickFileScript = u"\\EventHandlers\\File\\onClickFile.script"_s;

bool IsOneOf(const QString& extension, std::initializer_list<QStringView> kinds)
{
    for (const QStringView kind : kinds)
        if (extension.compare(kind, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ShowInBrowser(const QString& path)
{
    // There is no built-in browser to fall back on: without the event script nothing is shown.
    const QString script = ResolveEventScriptPath(TargetListScript);
    const Variant argument(path);
    Variant result;
    if (!script.isEmpty())
        InvokeScriptFunctionArgs(script, u"DisplayBrowser"_s, &result, &argument, 1);
}

void InsertSnippet(const QString& path)
{
    const Variant argument(path);
    Variant result;
    // The script takes the snippet only by running and returning true. One that fails, returns
    // false or returns nothing usable leaves the insertion to the editor.
    if (!RunScriptOnEvent(InsertFileScript, &result, &argument) || !VariantToBool(result, false))
        InsertFileIntoEditor(path);
}

void ClickFile(const QString& path)
{
    const Variant argument(path);
    // Here the mere presence of the script decides and its result is not asked for, unlike
    // InsertSnippet; the file is opened directly only when no script resolves.
    if (!ResolveEventScriptPath(ClickFileScript).isEmpty())
        RunScriptOnEvent(ClickFileScript, nullptr, &argument);
    else
        MainFrameRequests().OpenFile(nullptr, path);
}

} // namespace

QString ToolFileExtension(const QString& path)
{
    // Only the last path part is searched, so a dot in a folder name does not count:
    // "my.docs/readme" has no extension.
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(name);
    return dot < 0 ? QString() : name.mid(dot);
}

void RunToolFile(const QString& path)
{
    const QString extension = ToolFileExtension(path);
    // The order matters: OpenContent does real work, so it is asked last, for an existing file
    // with an extension, and its true means the file is already dealt with.
    if (extension.isEmpty() || !QFileInfo::exists(path) || CProjectView::OpenContent(path, 0))
        return;
    if (IsOneOf(extension, { u".script", u".dscript" }))
        RunScriptOrDialog(path);
    else if (IsOneOf(extension, { u".htm", u".html", u".url" }))
        ShowInBrowser(path);
    else if (IsOneOf(extension, { u".insert" }))
        InsertSnippet(path);
    else
        ClickFile(path);
}

void RunScriptOrDialog(const QString& path)
{
    if (ToolFileExtension(path).compare(u".dscript"_s, Qt::CaseInsensitive) != 0)
        RunDoCommand(path, 0);
    else if (DocumentLinks().openScriptDialog)
        DocumentLinks().openScriptDialog(path);
}

bool RunScriptBatch(const QString& path)
{
    const DispatchRef<CScriptSite> site(new CScriptSite);
    if (!site->LoadScriptFile(path))
        return false;
    site->RunOnThread(QString(), -1, nullptr);
    return true;
}

bool InsertFileIntoEditor(const QString& path)
{
    // The active view can be of another kind, or there may be none; the cast then gives null and
    // nothing is inserted.
    auto* editor = dynamic_cast<CSourceEdit*>(MainFrameRequests().ActiveViewOfType(QString()));
    if (!editor)
        return false;
    CEditorClipboardCommands(*editor).InsertFile(path, editor->GetSelStartLinePos());
    editor->activateWindow();
    editor->setFocus();
    return true;
}

QString ScriptHotKeyText(const QString& path)
{
    QString text;
    // The accelerator is looked up under the path with ":hotkey" appended, so "a.script" is asked
    // for as "a.script:hotkey".
    return MainFrameRequests().GetCommandAccelerator(path + u":hotkey"_s, &text) ? text : QString();
}

bool ChooseScriptHotKey(const QString& path, const QString& label, QWidget* parent)
{
    const CWorkspaceLinks& links = WorkspaceLinks();
    // With no callback, or no hot key for the path, the dialog starts from a default-made record.
    const CScriptHotKey current
        = links.scriptHotKey ? links.scriptHotKey(path).value_or(CScriptHotKey {}) : CScriptHotKey {};
    CChooseAcceleratorDialog dialog(parent);
    dialog.m_label = label;
    dialog.m_enableRunAsync = ToolFileExtension(path) == u".script"_s;
    dialog.m_keyText = current.keyText;
    dialog.m_keyCode = std::uint16_t(current.keyCode);
    dialog.m_modifiers = std::uint16_t(current.modifiers);
    dialog.m_runAsync = current.runAsync;
    // Leaving here on Cancel keeps the stored hot key as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (links.setScriptHotKey)
        links.setScriptHotKey(
            path, { dialog.m_keyText, dialog.m_keyCode, dialog.m_modifiers, dialog.m_runAsync });
    return true;
}
