// The Application members that show and hide the panels, reach the
// workspace panel's tabs, measure and move windows, show a note, change the
// colour classes, and reach the window tabs and the status bar. Most are
// requests to the main window on the user-interface thread.

#include "base/DocumentRequestRecords.h"
#include "base/FileOperations.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/PanelRequestRecords.h"
#include "base/ScriptArguments.h"
#include "controls/ShapedTipWindow.h"
#include "documents/Document.h"
#include "editor/SourceEdit.h"
#include "languages/ColorClassTable.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/documents/Window.h"
#include "scripting/objects/documents/WorkspaceTab.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/WindowHolder.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "workspace/tree/BuilderSignals.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

using Part = CMainFrameRequests::FramePart;

// The callers here run this inside RunOnUiThread, since Qt widgets may be used only on that
// thread. The widget may be null, for which PartVisible and ScreenRect both have an answer.
QWidget* FramePart(Part part)
{
    return MainFrameRequests().FramePartWidget(part);
}

bool PartVisible(Part part)
{
    bool visible = false;
    // The lambda fills a local by reference, so the code counts on RunOnUiThread returning only
    // after the lambda has run. The other members that read through it do the same.
    RunOnUiThread([&] {
        const QWidget* widget = FramePart(part);
        // Qt's isVisible also looks at the ancestors: a panel that is switched on inside a hidden
        // main window reports false.
        visible = widget && widget->isVisible();
    });
    return visible;
}

QRect ScreenRect(const QWidget* widget)
{
    // The origin is the top left corner inside any window frame, and size() leaves the frame out
    // as well. A null widget gives a null rectangle, which RectValue turns into four zeros.
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

// The window that the program object a script global holds stands for: the
// global the text names, else the one under which the program keeps a script
// toolbar of that name ("ToolBar." and the name; globals compare exactly).
QWidget* WindowOfGlobal(const QString& name)
{
    // GetWindowRect comes here only with names that start with "toolbar.", which is 8 characters
    // long, so "toolbar.Build" is looked up as it stands and then as "ToolBar.Build".
    for (const QString& global : { name, u"ToolBar."_s + name.mid(8) }) {
        const DispatchPtr object = GetGlobalDispatch(global);
        // A global that exists but holds no window does not end the search; the second name is
        // still tried.
        if (const auto* holder = dynamic_cast<const IWindowHolder*>(object.get()))
            return holder->HeldWindow();
    }
    return nullptr;
}

Variant RectValue(const QRect& rect)
{
    // QRect's right() and bottom() are the last pixels inside, while the script's rectangle ends
    // one past them. A window at left 10 with width 100 has right() 109 and is reported as 110.
    // SetWindowRect takes the 1 off again.
    return Variant(DispatchPtr(rect.isNull()
            ? new CXRect(0, 0, 0, 0)
            : new CXRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1)));
}

QString ColorText(ColorRef color)
{
    // Red is the lowest byte of a ColorRef and blue the third, the reverse of the text's order:
    // 0x00C08040 becomes "#4080C0". Each part is padded to two digits, so the text is 7 characters
    // long, as SetColorStyle demands.
    return u"#%1%2%3"_s.arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A workspace-tab argument: an index (0 or more), else a name.
std::optional<int> TabIndex(const Variant& tab)
{
    // Negative numbers are refused because the tab messages use -1 for "no index given". They and
    // values that do not convert are left for the callers to try as a name.
    const Converted<std::int32_t> index = tab.Resolved().ToInt32();
    return index && index.value >= 0 ? std::optional<int>(index.value) : std::nullopt;
}

} // namespace

// ---- panels ----

bool CXApplication::GetOutputPanelVisible() const
{
    return PartVisible(Part::OutputPanel);
}

void CXApplication::SetOutputPanelVisible(bool visible)
{
    ShowOutputPanel(visible);
}

bool CXApplication::GetWorkspacePanelVisible() const
{
    return PartVisible(Part::WorkspacePanel);
}

void CXApplication::SetWorkspacePanelVisible(bool visible)
{
    ShowWorkspacePanel(visible);
}

bool CXApplication::ShowOutputPanel(bool show)
{
    // The result is the main window's reply to the request, not the panel's state;
    // GetOutputPanelVisible reads that from the widget.
    return SendMainFrameMessage(WM_IDE_SHOW_OUTPUT_PANEL, 0, show ? 1 : 0) != 0;
}

bool CXApplication::ShowWorkspacePanel(bool show)
{
    return SendMainFrameMessage(WM_IDE_SHOW_WORKSPACE_PANEL, 0, show ? 1 : 0) != 0;
}

// ---- workspace tabs ----

bool CXApplication::AddWorkspaceTab(
    QString name, QString text, QString path, Variant imagePath, Variant number, Variant kind)
{
    // Tested before the paths, so that without a main window the call fails without writing an
    // error.
    if (!HasMainFrame())
        return false;
    // The definition lives on this stack and is passed by address. That works because the message
    // is sent and not posted; a receiver must copy what it keeps.
    CWorkspaceTabDefinition definition { name, text, path, VariantToString(imagePath),
        VariantToInt(number, 0), VariantToInt(kind, 0) };
    // Kind 4 alone is accepted with a path that does not exist.
    if (definition.kind != 4 && !PathEntryExists(path)) {
        WriteOutputText(
            u"Error: Workspace path \"%1\" is not valid in call to addWorkspaceTab\r\n"_s.arg(path),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    if (!definition.imagePath.isEmpty() && !PathEntryExists(definition.imagePath)) {
        WriteOutputText(
            u"Error: Workspace image path \"%1\" is not valid in call to addWorkspaceTab\r\n"_s.arg(
                definition.imagePath),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    return SendMainFrameMessage(WM_IDE_ADD_WORKSPACE_TAB, 0, LParam(&definition)) != 0;
}

Variant CXApplication::ActivateCurrentTab()
{
    // Neither a name nor an index is given here, which sets this request apart from the ones
    // SelectWorkspaceTab sends.
    SendMainFrameMessage(WM_IDE_SELECT_WORKSPACE_TAB, 0, -1);
    return {};
}

std::int32_t CXApplication::GetWorkspaceTabIndex()
{
    // A hidden panel alone does not give -1: as long as there is a main window, it is asked for
    // the index.
    if (!PartVisible(Part::WorkspacePanel) && !HasMainFrame())
        return -1;
    // GetWorkspaceTab sends this same message with the address of a name; the zero in its place
    // makes the reply an index.
    return std::int32_t(SendMainFrameMessage(WM_IDE_GET_WORKSPACE_TAB, 0, 0));
}

bool CXApplication::SelectWorkspaceTab(Variant tab)
{
    // An index settles the matter: 2 is sent as (0, 2), and its reply is final even when it is a
    // failure. A name is sent as (address, -1), and an empty one is not sent at all.
    if (const std::optional<int> index = TabIndex(tab))
        return SendMainFrameMessage(WM_IDE_SELECT_WORKSPACE_TAB, 0, *index) != 0;
    const QString name = VariantToString(tab);
    return !name.isEmpty() && SendMainFrameMessage(WM_IDE_SELECT_WORKSPACE_TAB, WParam(&name), -1) != 0;
}

void CXApplication::UpdateWorkspaceTab(Variant tab)
{
    if (const std::optional<int> index = TabIndex(tab))
        SendMainFrameMessage(WM_IDE_REFRESH_WORKSPACE_TAB, 0, *index);
    // A number is tried as a tab's name too.
    if (const QString name = VariantToString(tab); !name.isEmpty())
        SendMainFrameMessage(WM_IDE_REFRESH_WORKSPACE_TAB, WParam(&name), -1);
}

Variant CXApplication::GetWorkspaceTab(Variant name)
{
    const QString text = VariantToString(name);
    // Only a reply of exactly 1 counts as found.
    if (!HasMainFrame() || SendMainFrameMessage(WM_IDE_GET_WORKSPACE_TAB, 0, LParam(&text)) != 1)
        return {};
    DispatchRef<CXWorkspaceTab> tab(new CXWorkspaceTab(text));
    return Variant(DispatchPtr(tab));
}

// The lock is the workspace builders' pause gate: a flag, not a count.
void CXApplication::LockWorkspacePanelUpdate(bool lock)
{
    SetBuildersPaused(lock);
}

void WaitWhileWorkspacePanelLocked()
{
    WaitWhileBuildersPaused(nullptr);
}

// ---- windows ----

Variant CXApplication::GetScreenSize()
{
    QSize size;
    RunOnUiThread([&] {
        // Only the primary screen counts, less the space the desktop reserves, such as a task bar.
        // Without a screen the size keeps Qt's invalid default and the script gets -1, -1.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = screen->availableGeometry().size();
    });
    return MakePointValue(QPoint(size.width(), size.height()));
}

Variant CXApplication::GetWindowRect(Variant window)
{
    QRect rect;
    if (auto* editor = VariantToObjectOf<CXEditor>(window, CXEditor::classCXEditor)) {
        // If the editor has no view to run the lambda on, the rectangle stays null and the script
        // gets four zeros.
        editor->OnView(0, [&](CSourceEdit& view) {
            rect = ScreenRect(&view);
            return 0;
        });
        return RectValue(rect);
    }
    const QString name = VariantToString(window);
    RunOnUiThread([&] {
        // An empty name means the main window. The three fixed names match in any case, the
        // "toolbar." prefix only in lower case, and an unknown name leaves four zeros.
        if (name.isEmpty() || name.compare(u"main"_s, Qt::CaseInsensitive) == 0)
            rect = ScreenRect(FramePart(Part::Main));
        else if (name.compare(u"output"_s, Qt::CaseInsensitive) == 0)
            rect = ScreenRect(FramePart(Part::OutputPanel));
        else if (name.compare(u"workspace"_s, Qt::CaseInsensitive) == 0)
            rect = ScreenRect(FramePart(Part::WorkspacePanel));
        else if (name.startsWith(u"toolbar."_s))
            rect = ScreenRect(WindowOfGlobal(name));
    });
    return RectValue(rect);
}

void CXApplication::SetWindowRect(Variant rectValue)
{
    const auto* rect = VariantToObjectOf<CXRect>(rectValue, CXRect::classCXRect);
    if (!rect)
        return;
    // This constructor takes the last pixels inside, so left 10 and right 110 become 10 to 109, a
    // width of 100. It undoes the step in RectValue, so a rectangle from GetWindowRect can be
    // passed back unchanged.
    const QRect target(
        QPoint(rect->GetLeft(), rect->GetTop()), QPoint(rect->GetRight() - 1, rect->GetBottom() - 1));
    SendMainFrameMessage(WM_IDE_SET_WINDOW_RECT, 0, LParam(&target));
}

std::int32_t CXApplication::GetWindowID()
{
    std::int32_t id = 0;
    RunOnUiThread([&] {
        // Asking for winId can make Qt create the native window, which is one more reason to do it
        // on the user-interface thread. Without a main window the result is 0.
        if (QWidget* main = FramePart(Part::Main))
            id = std::int32_t(main->winId());
    });
    return id;
}

Variant CXApplication::ShowNoteWindow(QString text, Variant pointValue, Variant, Variant)
{
    // Without a point object no note appears. The last two arguments are accepted but not read.
    const auto* point = VariantToObjectOf<CXPoint>(pointValue, CXPoint::classCXPoint);
    if (!point)
        return {};
    const QPoint at(point->GetX(), point->GetY());
    RunOnUiThread([&] { CShapedTipWindow::Create(FramePart(Part::Main), text, at); });
    return {};
}

QString CXApplication::GetColorStyle(QString className)
{
    QString text;
    RunOnUiThread([&] {
        // An unknown class leaves the text empty.
        if (const CColorClass* colorClass = ColorClassTable().FindColorClass(className))
            text = ColorText(colorClass->m_color);
    });
    return text;
}

QString CXApplication::SetColorStyle(QString className, QString color)
{
    QString old;
    // Only "#" and six more characters pass. An empty result therefore means either a malformed
    // colour or an unknown class, and in both cases nothing has changed.
    if (color.size() != 7 || !color.startsWith(u'#'))
        return old;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // The pairs start at characters 1, 3 and 5: "#4080C0" gives 64, 128 and 192. A pair that
        // is not hexadecimal counts as 0 and does not stop the change, so "#GG8000" sets 0, 128,
        // 0.
        parts[i] = color.mid(1 + 2 * i, 2).toInt(&ok, 16);
        if (!ok)
            parts[i] = 0;
    }
    RunOnUiThread([&] {
        CColorClass* colorClass = ColorClassTable().FindColorClass(className);
        if (!colorClass)
            return;
        // Read before the next line overwrites it, in the same call, so no other user-interface
        // work can come between.
        old = ColorText(colorClass->m_color);
        colorClass->m_color = colorClass->m_pendingColor = MakeColorRef(parts[0], parts[1], parts[2]);
    });
    return old;
}

// ---- window tabs, menu bar and status bar ----

Variant CXApplication::GetWindowAtMDITabIndex(std::int32_t index)
{
    auto* window = reinterpret_cast<Dispatch*>(SendMainFrameMessage(WM_IDE_GET_WINDOW_AT_MDI_TAB, 0, index));
    if (!window)
        return {};
    // The main window's reference is taken over.
    DispatchPtr object = DispatchPtr::Adopt(window);
    return Variant(object);
}

void CXApplication::MoveWindowToMDITabIndex(Variant window, std::int32_t index)
{
    // The cast to Dispatch comes before the one to an integer, because the integer loses the type
    // and a base class may sit at another address than the object. The caller's variant keeps the
    // object alive during the send.
    if (auto* object = VariantToObjectOf<CXWindow>(window, CXWindow::classCXWindow))
        SendMainFrameMessage(WM_IDE_MOVE_WINDOW_TO_MDI_TAB, WParam(static_cast<Dispatch*>(object)), index);
}

QString CXApplication::GetActiveMDIWindow()
{
    QString path;
    RunOnUiThread([&] {
        if (CDocument* document = MainFrameRequests().ActiveDocument())
            path = document->GetPathName();
    });
    return path;
}

void CXApplication::SetActiveMDIWindow(QString path)
{
    // A path that does not exist is ignored, so this cannot be used to make a new file.
    if (path.isEmpty() || !PathEntryExists(path))
        return;
    COpenOptions options;
    options.makeVisible = true;
    options.activate = true;
    // Each reply is the argument of the next request: the document gives its first view, and that
    // view is activated. A zero ends the chain quietly.
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path));
    if (!document)
        return;
    const MessageResult view = SendMainFrameMessage(WM_IDE_GET_FIRST_VIEW, 0, document);
    if (view)
        SendMainFrameMessage(WM_IDE_ACTIVATE_VIEW, 0, view);
}

void CXApplication::DrawMenuBar()
{
    RunOnUiThread([] {
        // update() only schedules a repaint; the bar is drawn when the event loop gets to it.
        if (QWidget* bar = FramePart(Part::MenuBar))
            bar->update();
    });
}

void CXApplication::PostStatusMessage(QString text)
{
    if (IsScriptingStopped() || !HasMainFrame())
        return;
    // Posted, so the script does not wait. The text travels in a record, since this function's own
    // string is gone by the time the message is handled.
    PostMainFrameMessage(WM_IDE_POST_STATUS_TEXT, 0, 0, MakeRecord(text));
}
