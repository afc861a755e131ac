#include "mainframe/MainFrameProtocol.h"

#include "base/DocumentRequestRecords.h"
#include "base/FileChoosers.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MessagePumps.h"
#include "base/OutputWriter.h"
#include "base/ScriptCallback.h"
#include "documents/DocManager.h"
#include "documents/DocumentLayerRequests.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SlateFrame.h"
#include "documents/TemplateKinds.h"
#include "editor/EditorContextMenu.h"
#include "mainframe/KindMenus.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MenuModel.h"
#include "platform/Sync.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "stores/MapFileStore.h"
#include "tools/OutputCopyList.h"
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
    , m_registration(&frame, *this, &DispatchDocumentLayerRequest)
{
}

CMainFrameProtocol::~CMainFrameProtocol() = default;

// ---- the output panel ----

void CMainFrameProtocol::WriteOutput(bool forward, const COutputTextRecord& record)
{
    if (m_frame.IsShuttingDown())
        return;
    COutputTabPanel* panel = m_frame.OutputPanel();
    COutputSink* sink = panel->Sink();
    const bool panelVisible = panel->isVisible();
    if (record.target) {
        // A target that is no longer one of the panel's texts gets nothing.
        if (!panel->HasPage(record.target))
            return;
        COutputEdit* target = record.target;
        target->AppendText(record.text, record.appendMode, false, record.commandFolder);
        if ((forward || record.show || target->m_autoActivate) && (target->m_autoShow || panelVisible))
            panel->ActivateOutputWindow(false, target);
        if (target->m_mirror)
            sink->Write(record.text, record.appendMode, record.commandFolder);
        if (!panel->isVisible() || !panel->IsActiveTabWindow(target))
            EchoHiddenOutput(record.text);
        return;
    }
    // Output windows that asked for a copy of all output get theirs first.
    const std::vector<COutputEdit*> copies = OutputCopyList();
    for (COutputEdit* copy : copies)
        copy->AppendText(record.text, record.appendMode, false, record.commandFolder);
    if (copies.empty() && (forward || record.show || sink->GetAutoActivate())
        && (sink->GetAutoShow() || panelVisible))
        panel->ActivateOutputWindow(false, sink->GetEdit());
    sink->Write(record.text, record.appendMode, record.commandFolder);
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

void CMainFrameProtocol::WriteOutputPiece(const COutputTextRecord& first)
{
    if (m_frame.IsShuttingDown())
        return;
    // Posted pieces of one line arrive as several messages: join queued
    // pieces for the same output text and mode up to and including a lone
    // line break; a piece for another text or with another mode starts a
    // group of its own, and so does each piece of a mode that ends its text
    // with a line break (each is a line already). A group shows its tab or
    // beeps when any piece asks.
    std::vector<COutputTextRecord> pieces { first };
    for (platform::PostedMessage& message :
        platform::MessageHub::Instance().TakePosted(Handle(), WM_IDE_OUTPUT_TEXT_POSTED)) {
        if (COutputTextRecord* piece = platform::RecordValue<COutputTextRecord>(message.record))
            pieces.push_back(std::move(*piece));
    }

    std::optional<COutputTextRecord> group;
    bool beep = false;
    const auto flush = [&] {
        if (group)
            WriteOutput(false, *group);
        if (beep)
            QApplication::beep();
        group.reset();
        beep = false;
    };
    for (const COutputTextRecord& piece : pieces) {
        if (group
            && (piece.target != group->target || piece.appendMode != group->appendMode
                || piece.commandFolder != group->commandFolder
                || (AppendModeEndsLine(group->appendMode) && piece.text != u"\r\n"_s)))
            flush();
        if (!group) {
            group = piece;
            beep = piece.beep;
        } else {
            group->text += piece.text;
            group->show |= piece.show;
            beep = beep || piece.beep;
        }
        if (piece.text == u"\r\n"_s)
            flush();
    }
    flush();
}

void CMainFrameProtocol::ClearOutput(bool activate, const COutputTextRecord* record)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    if (record && record->target) {
        if (!panel->HasPage(record->target))
            return;
        record->target->ClearOutput();
        record->target->m_clickHandler.clear();
        if (activate)
            panel->ActivateOutputWindow(false, record->target);
        return;
    }
    panel->Sink()->Clear();
    if (activate)
        panel->ActivateOutputWindow(false, panel->Sink()->GetEdit());
}

int CMainFrameProtocol::OutputCount(COutputEdit* edit)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    if (edit)
        return panel->HasPage(edit) ? edit->LineCount() : -1;
    return panel->Sink()->GetWriteCount();
}

COutputEdit* CMainFrameProtocol::FindOutputTab(const QString* name)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    return name ? panel->FindOrCreateTab(*name) : panel->Sink()->GetEdit();
}

void CMainFrameProtocol::ActivateOutputWindow(bool focus, COutputEdit* edit)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    panel->ActivateOutputWindow(focus, panel->HasPage(edit) ? edit : nullptr);
}

bool CMainFrameProtocol::ActivateOutput(const void* window)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    auto* edit = static_cast<COutputEdit*>(const_cast<void*>(window));
    // A window that is no output text is a view to bring forward.
    if (edit && !panel->HasPage(edit)) {
        ActivateView(static_cast<CDocumentView*>(const_cast<void*>(window)));
        return false;
    }
    m_frame.ShowOutputPanel(true);
    panel->ActivateOutputWindow(true, edit ? edit : panel->Sink()->GetEdit());
    return true;
}

bool CMainFrameProtocol::GoToOutputError(bool next, COutputEdit* edit)
{
    COutputTabPanel* panel = m_frame.OutputPanel();
    if (edit && !panel->HasPage(edit))
        return false;
    if (edit)
        panel->ActivateOutputWindow(false, edit);
    COutputEdit* target = edit ? edit : panel->Sink()->GetEdit();
    return !target || target->GoToError(next);
}

void CMainFrameProtocol::SetOutputClickHandler(const QString& script)
{
    m_frame.OutputPanel()->Sink()->SetClickHandler(script);
}

bool CMainFrameProtocol::ShowOutputPanel(bool show)
{
    m_frame.ShowOutputPanel(show);
    return m_frame.OutputPanel()->isVisible();
}

// ---- status bar, title and panels ----

void CMainFrameProtocol::SetStatusText(const QString& text)
{
    m_frame.SetStatusText(text);
}

void CMainFrameProtocol::SetStatusPane2(const QString& text)
{
    if (!m_frame.IsShuttingDown())
        m_frame.SetStatusPaneText(2, text);
}

void CMainFrameProtocol::ShowCaretPosition(int column, int line)
{
    m_frame.SetStatusPaneText(
        1, column == 0 && line == 0 ? QString() : u"Ln %1, Col %2"_s.arg(line).arg(column));
}

void CMainFrameProtocol::SetTitleText(int index, const QString& text)
{
    m_frame.SetStateText(text, index);
}

void CMainFrameProtocol::ShowMacroRecording(bool on)
{
    m_frame.SetMacroRecordPane(on);
}

bool CMainFrameProtocol::ShowWorkspacePanel(bool show)
{
    m_frame.ShowWorkspacePanel(show);
    return true;
}

void CMainFrameProtocol::UpdateMainToolBar()
{
    m_frame.UpdateToolBarStates();
}

void CMainFrameProtocol::UpdateCommandStates()
{
    m_frame.UpdateToolBarStates();
    m_frame.UpdateShownMenus();
}

// ---- waiting, start-up and shutdown ----

void CMainFrameProtocol::PumpMessages(bool noIdle)
{
    ::PumpMessages(noIdle);
}

void CMainFrameProtocol::WaitPumping(bool dropInput, platform::LParam milliseconds)
{
    WaitPumpingMessages(int(std::clamp<platform::LParam>(milliseconds, 0, std::numeric_limits<int>::max())),
        dropInput ? UserInput::Drop : UserInput::Keep);
}

void CMainFrameProtocol::SignalWaitEvent()
{
    if (m_frame.IsStartupComplete() && m_frame.OpenWaitEvent())
        m_frame.OpenWaitEvent()->Set();
}

void CMainFrameProtocol::ReleaseInstanceLock()
{
    m_frame.ReleaseInstanceLock();
}

void CMainFrameProtocol::DeleteFileLater(const QString& path)
{
    m_frame.DeleteFileLater(path);
}

void CMainFrameProtocol::RunFrameEventScript(const CPostedEventScript& script)
{
    // A frame's activation script: posted, so that it runs once the
    // activation has settled; the script need not exist.
    if (!m_frame.IsShuttingDown())
        NotifyScriptFileText(script.path, script.argument);
}

void CMainFrameProtocol::FinalShutdown()
{
    m_frame.FinalShutdown();
}

QToolBar* CMainFrameProtocol::CreateToolBar(const CToolBarRequest& request)
{
    return m_frame.CreateScriptToolBar(request);
}

void CMainFrameProtocol::DestroyToolBar(QToolBar* bar)
{
    m_frame.DestroyScriptToolBar(bar);
}

bool CMainFrameProtocol::ShowControlBar(QWidget* bar)
{
    return m_frame.ShowControlBar(bar);
}

CInfoPanelBar* CMainFrameProtocol::NewInfoPanel(const QString& name)
{
    return m_frame.NewInfoPanel(name);
}

CInfoPanelBar* CMainFrameProtocol::FindInfoPanel(const QString& name)
{
    return m_frame.FindInfoPanel(name);
}

void CMainFrameProtocol::ShowInfoPanelBar(CInfoPanelBar* panel)
{
    m_frame.ShowInfoPanelBar(panel);
}

bool CMainFrameProtocol::HideControlBar(QWidget* bar)
{
    return m_frame.HideControlBar(bar);
}

QToolBar* CMainFrameProtocol::MainToolBar()
{
    return m_frame.MainToolBar();
}

void CMainFrameProtocol::InvokeScriptCallback(const CScriptCallbackRecord& record)
{
    // While the window closes the record is only let go.
    if (!m_frame.IsShuttingDown())
        RunScriptCallback(record);
}

// ---- dialogs that scripts ask for ----

bool CMainFrameProtocol::ChooseDirectory(CChooseDirectoryRequest& request)
{
    return ::ChooseDirectory(&m_frame, request);
}

void CMainFrameProtocol::Alert(const QString& text)
{
    ShowScriptAlert(text);
}

bool CMainFrameProtocol::Confirm(const QString& text)
{
    return ShowScriptConfirm(text);
}

bool CMainFrameProtocol::Prompt(CPromptRequest& request)
{
    return ShowScriptPrompt(&m_frame, request);
}

platform::Dispatch* CMainFrameProtocol::ChooseFile(const CChooseFileRequest& request)
{
    return ChooseScriptFile(&m_frame, request);
}

bool CMainFrameProtocol::OpenMapFile(COpenMapFileRequest& request)
{
    return OpenMapFileObject(request);
}

void CMainFrameProtocol::ShowWaitCursor(bool on)
{
    ShowScriptWaitCursor(on);
}

// ---- script commands and menus ----
// The result of a look-up is the table's CXCommand (the table keeps its
// reference; a caller that keeps the command adds its own); registering hands
// the table a reference of its own. Contexts other than ".main" are the
// command tables of document templates; a name no template answers to finds
// and registers nothing.

bool CMainFrameProtocol::GetCommandAccelerator(const QString& name, QString* text)
{
    CXCommand* command = m_frame.ScriptCommands().FindCommand(name);
    if (!command || command->GetAccelerator().isEmpty())
        return false;
    if (text)
        *text = command->GetAccelerator();
    return true;
}

CXCommand* CMainFrameProtocol::LookupCommand(const QString& context, const QString& path)
{
    if (IsMainContext(context))
        return m_frame.ScriptCommands().FindCommand(path);
    CEditorMultiDocTemplate* docTemplate = CommandTemplate(context);
    return docTemplate ? dynamic_cast<CXCommand*>(docTemplate->FindCommand(path)) : nullptr;
}

CXCommand* CMainFrameProtocol::LookupCommandById(const QString& context, int id)
{
    if (IsMainContext(context))
        return m_frame.ScriptCommands().FindCommandById(id);
    CEditorMultiDocTemplate* docTemplate = CommandTemplate(context);
    return docTemplate ? dynamic_cast<CXCommand*>(docTemplate->FindCommandById(id)) : nullptr;
}

bool CMainFrameProtocol::RegisterCommand(const QString& context, CXCommand* command)
{
    if (!command)
        return false;
    const platform::DispatchRef<CXCommand> reference(command);
    if (IsMainContext(context))
        return m_frame.ScriptCommands().RegisterScriptCommand(reference);
    CEditorMultiDocTemplate* docTemplate = CommandTemplate(context);
    return docTemplate && docTemplate->AddCommand(platform::DispatchPtr(reference));
}

bool CMainFrameProtocol::InvalidateAccelerators(const QString& context)
{
    if (IsMainContext(context)) {
        m_frame.ScriptCommands().InvalidateAccelerators();
        return true;
    }
    // A name no template answers to marks every template.
    if (CEditorMultiDocTemplate* docTemplate = CommandTemplate(context)) {
        docTemplate->InvalidateAccelerators();
    } else if (CLanternDocManager* manager = CLanternDocManager::Instance()) {
        for (CMultiDocTemplate* each : manager->Templates()) {
            if (auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(each))
                editor->InvalidateAccelerators();
        }
    }
    return true;
}

bool CMainFrameProtocol::RunCommand(int id)
{
    // The active view first, then the main window, as for a menu item; a disabled command does not run.
    return m_frame.Router().Execute(id);
}

int CMainFrameProtocol::GetMenu(const QString& context)
{
    if (IsMainContext(context))
        return m_frame.Menus().HandleOf(m_frame.menuBar());
    CEditorMultiDocTemplate* kind = CommandTemplate(context);
    return kind ? m_frame.Menus().HandleOf(m_frame.KindMenus().MenuOf(*kind)) : 0;
}

int CMainFrameProtocol::GetTemplateContextMenu(const QString& type)
{
    CEditorMultiDocTemplate* kind = IsMainContext(type) ? nullptr : CommandTemplate(type);
    return kind ? m_frame.Menus().HandleOf(TemplateContextMenu(kind, false)) : 0;
}
