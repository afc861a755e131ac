// The main window's side of the toolbars scripts make: the bars themselves
// (docked, or floating in a window of their own), showing and hiding them,
// running the buttons scripts place on them, the drop-down menus of menu
// buttons, and the edit commands of a toolbar text control with the focus.

#include "mainframe/ScriptToolBars.h"

#include "base/ToolBarRecords.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MenuModel.h"
#include "platform/CmdUI.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/application/Command.h"
#include "scripting/ui/FocusedCommands.h"
#include "scripting/ui/Menu.h"
#include "scripting/ui/ToolBar.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* FloatingFrameProperty = "scriptBarFrame";
constexpr int FirstDropDownCommand = 20000;
constexpr int LastDropDownCommand = 24999;

} // namespace

bool CFocusedControlCommands::OnCommand(int id)
{
    IFocusedCommandTarget* target = FocusedCommandTarget();
    return target && target->RunCommand(id);
}

bool CFocusedControlCommands::OnUpdateCommand(platform::CmdUI& ui)
{
    IFocusedCommandTarget* target = FocusedCommandTarget();
    const std::optional<bool> enabled = target ? target->CommandEnabled(ui.Id()) : std::nullopt;
    if (!enabled)
        return false;
    ui.Enable(*enabled);
    return true;
}

bool CFocusedControlCommands::HasCommandHandler(int id) const
{
    IFocusedCommandTarget* target = FocusedCommandTarget();
    return target && target->CommandEnabled(id).has_value();
}

void CMainFrame::ConnectScriptToolBars()
{
    m_focusedCommands = std::make_unique<CFocusedControlCommands>();
    m_router.AddTarget(m_focusedCommands.get());
    // Buttons a script pinned keep the state the script gave them.
    m_scriptCommands.SetManagedButtonTest(&IsPinnedCommandId);
}

void CMainFrame::ConnectToolBar(QToolBar* bar)
{
    connect(bar, &QToolBar::actionTriggered, this, [this, bar](QAction* action) {
        // The program's own buttons run through the router already.
        if (!CCommandRouter::IsBound(action))
            ToolBarButtonTriggered(bar, action);
    });
}

QWidget* CMainFrame::FloatingFrameOf(const QWidget* bar)
{
    return bar ? qvariant_cast<QWidget*>(bar->property(FloatingFrameProperty)) : nullptr;
}

QToolBar* CMainFrame::CreateScriptToolBar(const CToolBarRequest& request)
{
    auto* bar = new QToolBar(request.name);
    bar->setObjectName(request.name);
    bar->setProperty(ControlBarIdProperty, GetControlBarId(request.name));
    bar->setIconSize(QSize(16, 16));
    ConnectToolBar(bar);
    if (request.mode != CToolBarRequest::Docked) {
        // A floating bar that cannot dock lives in a small window of its own,
        // put at the top-left corner until it first shows.
        auto* frame = new QWidget(this, Qt::Tool);
        frame->setWindowTitle(request.name);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        bar->setMovable(false);
        bar->setProperty(FloatingFrameProperty, QVariant::fromValue<QWidget*>(frame));
        frame->move(0, 0);
        frame->hide();
        return bar;
    }
    QToolBar* neighbour = qobject_cast<QToolBar*>(FindControlBarById(request.neighbourBarId));
    // A bar docked beside no other starts a row of its own, so that its
    // buttons and boxes are not pushed behind the row's overflow button.
    if (!neighbour)
        addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(neighbour ? toolBarArea(neighbour) : Qt::TopToolBarArea, bar);
    PlaceBarFromRecord(bar);
    bar->hide();
    return bar;
}

void CMainFrame::DestroyScriptToolBar(QToolBar* bar)
{
    if (!bar)
        return;
    QWidget* window = FloatingFrameOf(bar);
    if (!window)
        window = bar;
    // While the window closes the bar goes with the final steps.
    if (m_shuttingDown)
        window->deleteLater();
    else
        delete window;
}

bool CMainFrame::ShowControlBar(QWidget* bar)
{
    if (!bar || bar->isVisible())
        return false;
    if (QWidget* frame = FloatingFrameOf(bar)) {
        // A floating bar at or beyond a screen edge comes to the middle of the main window.
        const QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect();
        const QRect rect = frame->frameGeometry();
        if (rect.left() <= 0 || rect.top() <= 0 || rect.right() >= area.width()
            || rect.bottom() >= area.height())
            frame->move(frameGeometry().center() - QPoint(rect.width() / 2, rect.height() / 2));
        bar->show();
        frame->adjustSize();
        frame->show();
    } else {
        bar->show();
    }
    return bar->isVisible();
}

bool CMainFrame::HideControlBar(QWidget* bar)
{
    if (!bar || !bar->isVisible())
        return false;
    if (QWidget* frame = FloatingFrameOf(bar))
        frame->hide();
    else
        bar->hide();
    return bar->isVisible();
}

void CMainFrame::ToolBarButtonTriggered(QToolBar* bar, QAction* action)
{
    if (action->property("dropDown").toBool()) {
        ShowDropDownMenu(bar, action);
        return;
    }
    if (const int id = CCommandRouter::CommandIdOf(action); id != 0)
        m_router.Execute(id);
}

void CMainFrame::ShowDropDownMenu(QToolBar* bar, QAction* action)
{
    const int id = CCommandRouter::CommandIdOf(action);
    if (id < FirstDropDownCommand || id > LastDropDownCommand)
        return;
    const CXCommand* command = m_scriptCommands.FindCommandById(id);
    if (!command || !command->GetPath().endsWith(u".script"_s))
        return;
    QWidget* button = bar->widgetForAction(action);
    const QPoint below = button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos();
    QMenu popup(this);
    m_menus->WatchPopup(&popup);
    bool show = false;
    {
        const platform::Variant menu { platform::DispatchPtr(new CXMenu(QString(), u".main"_s, &popup)) };
        const platform::Variant data = command->Data();
        show = RunScriptOnEventBool(command->GetPath(), &menu, &data);
    }
    // A chosen item runs its command as the pop-up's items do.
    if (show)
        popup.exec(below);
}
