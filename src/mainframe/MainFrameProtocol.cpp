#include "mainframe/MainFrameProtocol.h"

#include "base/FileChoosers.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MessagePumps.h"
#include "base/OutputWriter.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SlateFrame.h"
#include "documents/TemplateKinds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MenuModel.h"
#include "mainframe/MessageParams.h"
#include "mainframe/SmartKeyRegistration.h"
#include "platform/Sync.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/Command.h"
#include "scripting/objects/HostWindowMessages.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QMenuBar>
#include <QString>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The main window's own command context; any other name is a document type.
bool IsMainContext(const QString& context)
{
    return context.compare(u".main"_s, Qt::CaseInsensitive) == 0;
}

platform::MessageResult CommandResult(CXCommand* command)
{
    return reinterpret_cast<platform::MessageResult>(command);
}

// The document template whose command table a context names ("." and an
// extension, or a kind's name).
CEditorMultiDocTemplate* CommandTemplate(const QString& context)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    return manager ? dynamic_cast<CEditorMultiDocTemplate*>(manager->FindDocTemplate(context)) : nullptr;
}

} // namespace

CMainFrameProtocol::CMainFrameProtocol(CMainFrame& frame)
    : m_frame(frame)
    , m_target(std::make_unique<platform::MessageTarget>(&frame,
          [this](platform::MessageId id, platform::WParam wParam, platform::LParam lParam,
              platform::RecordPtr record) { return Dispatch(id, wParam, lParam, std::move(record)); }))
{
}

CMainFrameProtocol::~CMainFrameProtocol() = default;

platform::TargetHandle CMainFrameProtocol::Handle() const
{
    return m_target->Handle();
}

platform::MessageResult CMainFrameProtocol::Dispatch(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr record)
{
    try {
        bool handled = false;
        platform::MessageResult result = DispatchOutput(id, wParam, lParam, record, handled);
        if (!handled)
            result = DispatchFrame(id, wParam, lParam, record, handled);
        if (!handled)
            result = DispatchCommands(id, wParam, lParam, handled);
        if (!handled)
            result = DispatchDocuments(id, wParam, lParam, record, handled);
        // Unhandled ids belong to subsystems still to come: documents and
        // views, templates and projects, script calls and callbacks, script
        // toolbars and menus, workspace and info panels, window tabs, line
        // markers and debuggers. They answer 0; a posted record is freed.
        return handled ? result : 0;
    } catch (const std::exception& error) {
        m_frame.SetStatusText(u"Error: %1"_s.arg(QString::fromLocal8Bit(error.what())));
        return 0;
    }
}

platform::MessageResult CMainFrameProtocol::DispatchOutput(platform::MessageId id, platform::WParam wParam,
    platform::LParam lParam, platform::RecordPtr& record, bool& handled)
{
    handled = true;
    COutputTabPanel* panel = m_frame.OutputPanel();
    switch (id) {
    case WM_IDE_OUTPUT_TEXT:
        if (!m_frame.IsShuttingDown() && lParam)
            WriteOutput(*PointerParam<const COutputTextRecord>(lParam));
        return 0;
    case WM_IDE_OUTPUT_TEXT_POSTED:
        if (!m_frame.IsShuttingDown())
            WritePostedOutput(std::move(record));
        return 0;
    case WM_IDE_CLEAR_OUTPUT:
        return ClearOutput(wParam, PointerParam<const COutputTextRecord>(lParam));
    case WM_IDE_GET_OUTPUT_COUNT:
        return OutputCount(lParam);
    case WM_IDE_FIND_OUTPUT_TAB:
        return lParam ? reinterpret_cast<platform::MessageResult>(panel->FindOrCreateTab(TextParam(lParam)))
                      : 0;
    case WM_IDE_ACTIVATE_OUTPUT_WINDOW: {
        COutputEdit* edit = PointerParam<COutputEdit>(lParam);
        panel->ActivateOutputWindow(wParam != 0, panel->HasPage(edit) ? edit : nullptr);
        return 0;
    }
    case WM_IDE_ACTIVATE_OUTPUT: {
        COutputEdit* edit = PointerParam<COutputEdit>(lParam);
        // A window that is no output text is a view to bring forward.
        if (edit && !panel->HasPage(edit)) {
            bool viewHandled = false;
            return DispatchDocuments(WM_IDE_ACTIVATE_VIEW, 0, lParam, record, viewHandled);
        }
        m_frame.ShowOutputPanel(true);
        panel->ActivateOutputWindow(true, edit ? edit : panel->Sink()->GetEdit());
        return 1;
    }
    case WM_IDE_OUTPUT_GO_TO_ERROR: {
        COutputEdit* edit = PointerParam<COutputEdit>(lParam);
        if (edit && !panel->HasPage(edit))
            return 0;
        if (edit)
            panel->ActivateOutputWindow(false, edit);
        COutputEdit* target = edit ? edit : panel->Sink()->GetEdit();
        if (!target)
            return 1;
        return target->GoToError(wParam != 0) ? 1 : 0;
    }
    case WM_IDE_SET_OUTPUT_CLICK_HANDLER:
        panel->Sink()->SetClickHandler(TextParam(lParam));
        return 0;
    case WM_IDE_SHOW_OUTPUT_PANEL:
        m_frame.ShowOutputPanel(lParam != 0);
        return panel->isVisible() ? 1 : 0;
    default:
        handled = false;
        return 0;
    }
}

platform::MessageResult CMainFrameProtocol::DispatchFrame(platform::MessageId id, platform::WParam wParam,
    platform::LParam lParam, platform::RecordPtr& record, bool& handled)
{
    handled = true;
    platform::MessageResult scriptResult = 0;
    if (HandleScriptObjectMessage(&m_frame, id, wParam, lParam, scriptResult))
        return scriptResult;
    switch (id) {
    case WM_IDE_PUMP_MESSAGES:
        PumpMessages(lParam != 0);
        return 0;
    case WM_IDE_WAIT_PUMPING:
        WaitPumpingMessages(int(std::clamp<platform::LParam>(lParam, 0, std::numeric_limits<int>::max())),
            wParam != 0 ? UserInput::Drop : UserInput::Keep);
        return 0;
    case WM_IDE_CHOOSE_DIRECTORY:
        return lParam && ChooseDirectory(&m_frame, *PointerParam<CChooseDirectoryRequest>(lParam)) ? 1 : 0;
    case WM_IDE_SIGNAL_WAIT_EVENT:
        if (m_frame.IsStartupComplete() && m_frame.OpenWaitEvent())
            m_frame.OpenWaitEvent()->Set();
        return 0;
    case WM_IDE_RELEASE_INSTANCE_MUTEX:
        m_frame.ReleaseInstanceLock();
        return 0;
    case WM_IDE_SET_STATUS_TEXT:
        m_frame.SetStatusText(TextParam(lParam));
        return 0;
    case WM_IDE_POST_STATUS_TEXT:
        if (const QString* text = platform::RecordValue<QString>(record))
            m_frame.SetStatusText(*text);
        return 0;
    case WM_IDE_SET_STATUS_PANE_2:
        if (!m_frame.IsShuttingDown())
            m_frame.SetStatusPaneText(2, TextParam(lParam));
        return 0;
    case WM_IDE_SHOW_CARET_POSITION:
        m_frame.SetStatusPaneText(
            1, wParam == 0 && lParam == 0 ? QString() : u"Ln %1, Col %2"_s.arg(lParam).arg(wParam));
        return 0;
    case WM_IDE_SET_TITLE_TEXT:
        m_frame.SetStateText(TextParam(lParam), int(wParam));
        return 0;
    case WM_IDE_MACRO_RECORD:
        m_frame.SetMacroRecordPane(lParam != 0);
        return 0;
    case WM_IDE_SHOW_WORKSPACE_PANEL:
        m_frame.ShowWorkspacePanel(lParam != 0);
        return 1;
    case WM_IDE_DELETE_FILE_LATER:
        if (const QString* path = platform::RecordValue<QString>(record))
            m_frame.DeleteFileLater(*path);
        return 0;
    case WM_IDE_RUN_EVENT_SCRIPT_POSTED:
        // A frame's activation script: posted, so that it runs once the
        // activation has settled; the script need not exist.
        if (const auto* posted = platform::RecordValue<CPostedEventScript>(record);
            posted && !m_frame.IsShuttingDown())
            NotifyScriptFileText(posted->path, posted->argument);
        return 0;
    case WM_IDE_LOAD_PROJECT_POSTED:
        // The project opens here through the workspace template once projects exist; the path record is
        // freed.
        return 0;
    case WM_IDE_FINAL_SHUTDOWN:
        m_frame.FinalShutdown();
        return 0;
    case WM_IDE_NOOP_1:
    case WM_IDE_NOOP_2:
    case MenuBarRestoredMessage:
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void CMainFrameProtocol::WriteOutput(const COutputTextRecord& record)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    COutputSink* sink = panel->Sink();
    const bool panelVisible = panel->isVisible();
    if (record.target) {
        // A target that is no longer one of the panel's texts gets nothing.
        if (!panel->HasPage(record.target))
            return;
        COutputEdit* target = record.target;
        target->AppendText(record.text, record.appendMode);
        if ((record.show || target->m_autoActivate) && (target->m_autoShow || panelVisible))
            panel->ActivateOutputWindow(false, target);
        if (target->m_mirror)
            sink->Write(record.text, record.appendMode);
        if (!panel->isVisible() || !panel->IsActiveTabWindow(target))
            EchoHiddenOutput(record.text);
        return;
    }
    // Output windows that asked for a copy of all output get theirs here once
    // output documents open in editor windows.
    if ((record.show || sink->GetAutoActivate()) && (sink->GetAutoShow() || panelVisible))
        panel->ActivateOutputWindow(false, sink->GetEdit());
    sink->Write(record.text, record.appendMode);
    if (sink->GetEdit() && !panel->IsActiveTabWindow(sink->GetEdit()))
        EchoHiddenOutput(record.text);
}

void CMainFrameProtocol::EchoHiddenOutput(const QString& text)
{
    // Text that lands in a tab the user cannot see shows in the status bar.
    if (!GetNamedPreference(u"Show hidden output in status bar"_s, true))
        return;
    const QString line = text.trimmed().section(u'\n', -1).trimmed();
    if (!line.isEmpty())
        m_frame.SetStatusText(line);
}

void CMainFrameProtocol::WritePostedOutput(platform::RecordPtr first)
{
    // Posted pieces of one line arrive as several messages: join queued
    // pieces for the same output text and mode up to and including a lone
    // line break; a piece for another text or with another mode starts a
    // group of its own. A group shows its tab or beeps when any piece asks.
    std::vector<platform::RecordPtr> records;
    records.push_back(std::move(first));
    for (platform::PostedMessage& message :
        platform::MessageHub::Instance().TakePosted(Handle(), WM_IDE_OUTPUT_TEXT_POSTED))
        records.push_back(std::move(message.record));

    std::optional<COutputTextRecord> group;
    bool beep = false;
    const auto flush = [&] {
        if (group)
            WriteOutput(*group);
        if (beep)
            QApplication::beep();
        group.reset();
        beep = false;
    };
    for (const platform::RecordPtr& record : records) {
        const COutputTextRecord* piece = platform::RecordValue<COutputTextRecord>(record);
        if (!piece)
            continue;
        if (group && (piece->target != group->target || piece->appendMode != group->appendMode))
            flush();
        if (!group) {
            group = *piece;
            beep = piece->beep;
        } else {
            group->text += piece->text;
            group->show |= piece->show;
            beep = beep || piece->beep;
        }
        if (piece->text == u"\r\n"_s)
            flush();
    }
    flush();
}

platform::MessageResult CMainFrameProtocol::ClearOutput(
    platform::WParam wParam, const COutputTextRecord* record)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    if (record && record->target) {
        if (!panel->HasPage(record->target))
            return 0;
        record->target->ClearOutput();
        record->target->m_clickHandler.clear();
        if (wParam)
            panel->ActivateOutputWindow(false, record->target);
        return 0;
    }
    panel->Sink()->Clear();
    if (wParam)
        panel->ActivateOutputWindow(false, panel->Sink()->GetEdit());
    return 0;
}

platform::MessageResult CMainFrameProtocol::OutputCount(platform::LParam lParam) const
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    COutputEdit* edit = PointerParam<COutputEdit>(lParam);
    if (edit)
        return panel->HasPage(edit) ? edit->LineCount() : -1;
    return panel->Sink()->GetWriteCount();
}

// The script command messages: the result of a look-up is the table's
// CXCommand (the table keeps its reference; a caller that keeps the command
// adds its own); registering hands the table a reference of its own. Texts
// travel as `const QString*` in both parameters. Contexts other than ".main"
// are the command tables of document templates; a name no template answers to
// finds and registers nothing.
platform::MessageResult CMainFrameProtocol::DispatchCommands(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, bool& handled)
{
    handled = true;
    CMainScriptCommands& commands = m_frame.ScriptCommands();
    // wParam is a text for these messages only.
    const auto context = [wParam] { return TextParam(platform::LParam(wParam)); };
    switch (id) {
    case WM_IDE_GET_COMMAND_ACCELERATOR: {
        CXCommand* command = commands.FindCommand(context());
        QString* text = PointerParam<QString>(lParam);
        if (!command || command->GetAccelerator().isEmpty())
            return 0;
        if (text)
            *text = command->GetAccelerator();
        return 1;
    }
    case WM_IDE_LOOKUP_COMMAND: {
        if (IsMainContext(context()))
            return CommandResult(commands.FindCommand(TextParam(lParam)));
        CEditorMultiDocTemplate* docTemplate = CommandTemplate(context());
        return docTemplate
            ? CommandResult(dynamic_cast<CXCommand*>(docTemplate->FindCommand(TextParam(lParam))))
            : 0;
    }
    case WM_IDE_LOOKUP_COMMAND_BY_ID: {
        if (IsMainContext(context()))
            return CommandResult(commands.FindCommandById(int(lParam)));
        CEditorMultiDocTemplate* docTemplate = CommandTemplate(context());
        return docTemplate
            ? CommandResult(dynamic_cast<CXCommand*>(docTemplate->FindCommandById(int(lParam))))
            : 0;
    }
    case WM_IDE_REGISTER_COMMAND: {
        if (!lParam)
            return 0;
        const platform::DispatchRef<CXCommand> command(PointerParam<CXCommand>(lParam));
        if (IsMainContext(context()))
            return commands.RegisterScriptCommand(command) ? 1 : 0;
        CEditorMultiDocTemplate* docTemplate = CommandTemplate(context());
        return docTemplate && docTemplate->AddCommand(platform::DispatchPtr(command)) ? 1 : 0;
    }
    case WM_IDE_INVALIDATE_ACCELERATORS: {
        if (IsMainContext(context())) {
            commands.InvalidateAccelerators();
            return 1;
        }
        // A name no template answers to marks every template.
        if (CEditorMultiDocTemplate* docTemplate = CommandTemplate(context())) {
            docTemplate->InvalidateAccelerators();
        } else if (CLanternDocManager* manager = CLanternDocManager::Instance()) {
            for (CMultiDocTemplate* each : manager->Templates()) {
                if (auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(each))
                    editor->InvalidateAccelerators();
            }
        }
        return 1;
    }
    case WM_IDE_REGISTER_SMART_KEY_HANDLER: {
        const auto* record = PointerParam<CSmartKeyHandlerRecord>(lParam);
        return record ? RegisterSmartKeyHandler(*record) : 0;
    }
    case WM_COMMAND:
        // The active view first, then the main window, as for a menu item; a disabled command does not run.
        return m_frame.Router().Execute(int(wParam)) ? 1 : 0;
    case WM_IDE_GET_MENU:
        return lParam && IsMainContext(TextParam(lParam)) ? m_frame.Menus().HandleOf(m_frame.menuBar()) : 0;
    case WM_IDE_DRAIN_QUEUE:
        m_frame.UpdateToolBarStates();
        return 0;
    default:
        handled = false;
        return 0;
    }
}
