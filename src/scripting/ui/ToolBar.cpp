/*
 * Lets scripts change a Qt toolbar and tie its buttons to script commands. A call enters through
 * the member table, reads its arguments on the calling thread and then does the widget work inside
 * OnUi. SetButton and AppendButton either hand a button object to its Place method or reach
 * BindButtonCommand, which finds or registers a command and writes its id on the action. That id
 * is what EnableButton, PressButton and IsButtonPressed later search for. The pinned ids and the
 * positions of built-in buttons are shared by all toolbar objects.
 */
#include "scripting/ui/ToolBar.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/application/Command.h"
#include "scripting/ui/ScriptMenuHost.h"
#include "scripting/ui/ToolBarButtons.h"
#include "scripting/ui/UiThread.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <atomic>
#include <mutex>
#include <unordered_set>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXToolBar::classCXToolBar { "CXToolBar", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXToolBar> };
static const RegisterRuntimeClass registerToolBar(CXToolBar::classCXToolBar);

namespace {

// The link between a button and its command is this dynamic property on the QAction. Reading and
// writing both go through ItemCommandId and SetItemCommandId, so the name is needed in one place
// only.
constexpr const char* CommandIdProperty = "commandId";

struct PinnedIds {
    std::mutex lock;
    std::unordered_set<int> ids; // guarded by lock
};

// The set is created on first use, which C++ makes thread-safe, so a caller need not care about
// the order in which static objects are initialised.
PinnedIds& Pinned()
{
    static PinnedIds pinned;
    return pinned;
}

// The main toolbar's buttons of the program's own commands that a script may
// bind by name, with the position each was found at (shared by every
// toolbar object; -1 until found).
struct BuiltinButton {
    const char16_t* name;
    int commandId;
};
constexpr std::array<BuiltinButton, 5> BuiltinButtons { {
    { u"Process", 32910 },
    { u"Run", 32915 },
    { u"RunIn", 40010 },
    { u"RunBrowser", 40091 },
    { u"Debug", 32916 },
} };
// A new entry in BuiltinButtons needs another -1 here. An entry left out would start at 0, which
// reads as a button already found at the first position.
std::array<std::atomic<int>, BuiltinButtons.size()> g_builtinPositions { -1, -1, -1, -1, -1 };

// A null bar and a position outside the list both give null, so callers can pass a script's number
// without checking it first.
QAction* ButtonAt(QToolBar* bar, int position)
{
    const QList<QAction*> actions = bar ? bar->actions() : QList<QAction*>();
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

// The first button stands for the size of all of them. An empty or missing bar gives a rectangle
// of width and height 0.
QRect FirstButtonRect(QToolBar* bar)
{
    QAction* first = ButtonAt(bar, 0);
    QWidget* widget = first ? bar->widgetForAction(first) : nullptr;
    return widget ? widget->geometry() : QRect();
}

bool IsGiven(const Variant& value)
{
    // By automation convention an omitted optional argument arrives as VT_ERROR, so it counts as
    // not given, just like an empty value. Other types, null among them, count as given.
    const VarType type = value.Resolved().Type();
    return type != VT_EMPTY && type != VT_ERROR;
}

} // namespace

void PinCommandId(int id)
{
    std::lock_guard lock(Pinned().lock);
    Pinned().ids.insert(id);
}

bool IsPinnedCommandId(int id)
{
    std::lock_guard lock(Pinned().lock);
    return Pinned().ids.count(id) != 0;
}

int ItemCommandId(const QAction* action)
{
    // An action whose property was never set gives an invalid QVariant, which toInt turns into 0.
    // That is why 0 can stand for "no command".
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

void SetItemCommandId(QAction* action, int id)
{
    action->setProperty(CommandIdProperty, id);
}

QAction* FindToolBarButton(QToolBar* bar, int commandId)
{
    // Items without a command report 0, so searching for 0 would return the first separator or
    // unbound button. If several buttons share an id, the first one on the bar is returned.
    if (!bar || commandId == 0)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (ItemCommandId(action) == commandId)
            return action;
    }
    return nullptr;
}

CXToolBar::CXToolBar()
{
    // The bar is fetched on the user-interface thread even when a script creates the object
    // elsewhere. The QPointer turns null by itself when Qt destroys the bar, so later methods test
    // it instead of trusting an old address.
    OnUi([this] { m_bar = MainFrameRequests().MainToolBar(); });
}

CXToolBar::CXToolBar(QString name, QToolBar* bar)
    : m_bar(bar)
    , m_name(std::move(name))
{
}

QToolBar* CXToolBar::Bar() const
{
    return m_bar.data();
}

QWidget* CXToolBar::HeldWindow() const
{
    return Bar();
}

void CXToolBar::FinalRelease() noexcept
{
    // The last reference may be dropped on any thread, but widgets may be destroyed only on the
    // user-interface thread. The deletion of the object is therefore part of the same call, and
    // nothing after it may touch a member.
    const bool done = MessageHub::Instance().RunOnUiThread([this] {
        // The placed button objects are released first, while the bar that holds their windows
        // still exists.
        m_buttons.clear();
        // A bar a script made goes with its object; the main toolbar stays.
        if (m_name != u"Main"_s && m_bar && HasMainFrame())
            MainFrameRequests().DestroyToolBar(m_bar.data());
        delete this;
    });
    if (!done)
        qWarning("A toolbar object outlived the user-interface thread");
}

const MemberTable& CXToolBar::DispatchMembers() const
{
    // The table is built once and shared by all objects of the class. The two explicit ids, 15 and
    // 16, match the places of those entries in the list counted from 1.
    static const MemberTable table {
        ReadOnlyProperty<&CXToolBar::GetType>(u"type"),
        ReadOnlyProperty<&CXToolBar::GetVisible>(u"visible"),
        ReadOnlyProperty<&CXToolBar::GetName>(u"name"),
        ReadOnlyProperty<&CXToolBar::GetCount>(u"count"),
        Property<&CXToolBar::GetButtonWidth, &CXToolBar::SetButtonWidth>(u"buttonWidth"),
        Property<&CXToolBar::GetButtonHeight, &CXToolBar::SetButtonHeight>(u"buttonHeight"),
        Method<&CXToolBar::Show>(u"show"),
        Method<&CXToolBar::Hide>(u"hide"),
        Method<&CXToolBar::SaveState>(u"saveState"),
        Method<&CXToolBar::RestoreState>(u"restoreState"),
        Method<&CXToolBar::GetButtonText>(u"getButtonText"),
        Method<&CXToolBar::SetButton>(u"setButton"),
        Method<&CXToolBar::EnableButton>(u"enableButton"),
        Method<&CXToolBar::AppendButton>(u"appendButton"),
        Method<&CXToolBar::PressButton>(u"pressButton").Id(15),
        Method<&CXToolBar::IsButtonPressed>(u"isButtonPressed").Id(16),
    };
    return table;
}

bool CXToolBar::GetVisible()
{
    bool visible = false;
    OnUi([&] { visible = m_bar && m_bar->isVisible(); });
    return visible;
}

std::int32_t CXToolBar::GetCount()
{
    std::int32_t count = 0;
    OnUi([&] { count = m_bar ? std::int32_t(m_bar->actions().size()) : 0; });
    return count;
}

std::int32_t CXToolBar::GetButtonWidth()
{
    std::int32_t width = 0;
    OnUi([&] { width = FirstButtonRect(m_bar).width(); });
    return width;
}

std::int32_t CXToolBar::GetButtonHeight()
{
    std::int32_t height = 0;
    OnUi([&] { height = FirstButtonRect(m_bar).height(); });
    return height;
}

void CXToolBar::ResizeButtons(int width, int height)
{
    // Zero and negative sizes are ignored. This also covers an empty bar: setting only the width
    // there takes height 0 from FirstButtonRect, so nothing happens.
    if (!m_bar || width <= 0 || height <= 0)
        return;
    for (QAction* action : m_bar->actions()) {
        // Only real tool buttons are resized. Edit boxes, labels and other embedded widgets fail
        // the cast and keep their own width.
        if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(action)))
            button->setFixedSize(width, height);
    }
    m_bar->adjustSize();
    m_bar->update();
}

void CXToolBar::SetButtonWidth(std::int32_t width)
{
    // The other dimension comes from the first button. If that one is 20 by 22, setting width 24
    // makes the tool buttons 24 by 22.
    OnUi([&] { ResizeButtons(width, FirstButtonRect(m_bar).height()); });
}

void CXToolBar::SetButtonHeight(std::int32_t height)
{
    OnUi([&] { ResizeButtons(FirstButtonRect(m_bar).width(), height); });
}

bool CXToolBar::Show()
{
    OnUi([&] {
        if (m_bar)
            MainFrameRequests().ShowControlBar(m_bar.data());
    });
    // Waiting messages are handled between the request to show the bar and the event, so the event
    // is posted after them. The result is false whether or not a bar exists.
    PumpUiMessages();
    PostAppEventDispatch(DispatchPtr(this), u"toolbar.show"_s);
    return false;
}

bool CXToolBar::Hide()
{
    OnUi([&] {
        if (m_bar)
            MainFrameRequests().HideControlBar(m_bar.data());
    });
    PumpUiMessages();
    PostAppEventDispatch(DispatchPtr(this), u"toolbar.hide"_s);
    return false;
}

Variant CXToolBar::GetButtonText(std::int32_t position)
{
    // A position with no button leaves the Variant empty, which differs from the empty string of a
    // button without text.
    Variant text;
    OnUi([&] {
        if (QAction* action = ButtonAt(m_bar, position))
            text = Variant(action->text());
    });
    return text;
}

int CXToolBar::BindButtonCommand(int position, const QString& path, const QString& description,
    const QString& toolTip, bool runAsync, const Variant* data)
{
    // One command per bar object, position and script.
    const QString key = path + u":toolbar"_s + QString::number(position) + QString::number(quintptr(this));
    QString resolved = path;
    ResolveScriptPath(resolved);
    DispatchRef<CXCommand> command(LookupContextCommand(u".main"_s, key));
    if (command) {
        // A command found under the key keeps its first description, async flag and data. Only the
        // tool tip is renewed.
        command->SetToolTip(toolTip);
    } else {
        command = DispatchRef<CXCommand>(new CXCommand(key, resolved, description, toolTip, runAsync, data));
        if (!RegisterContextCommand(u".main"_s, command.get()))
            return -1;
    }
    const int id = command->CommandId();
    // Only ids in the script command range may be written on a button, because other ids belong to
    // the program's own commands.
    if (id < FirstScriptCommandId || id > LastScriptCommandId)
        return -1;
    QAction* action = ButtonAt(m_bar, position);
    if (!action)
        return -1;
    SetItemCommandId(action, id);
    // With no tool tip, the button's text is shown instead, so a caller that creates a button
    // should set its text before binding it.
    action->setToolTip(command->GetToolTip().isEmpty() ? action->text() : command->GetToolTip());
    action->setStatusTip(command->GetDescription());
    return id;
}

int CXToolBar::BindBuiltinButton(
    const QString& name, const QString& path, const QString& description, const QString& toolTip, bool async)
{
    // Runs on the user-interface thread with a bar that exists; SetButton checks both before
    // calling.
    for (std::size_t i = 0; i < BuiltinButtons.size(); ++i) {
        if (name.compare(QStringView(BuiltinButtons[i].name), Qt::CaseInsensitive) != 0)
            continue;
        // Say "run" is found at position 3 through id 32915. Binding then overwrites that id with
        // a script command's, so a second search for 32915 would fail; the stored 3 still leads to
        // the button.
        int position = g_builtinPositions[i].load();
        if (position < 0) {
            // Found by the program's command id the first time; that place is
            // kept, also once binding has given the button another id.
            const QList<QAction*> actions = m_bar->actions();
            for (int at = 0; at < actions.size(); ++at) {
                if (ItemCommandId(actions[at]) == BuiltinButtons[i].commandId) {
                    position = at;
                    break;
                }
            }
            if (position < 0)
                return -1;
            g_builtinPositions[i].store(position);
        }
        return BindButtonCommand(position, path, description, toolTip, async, nullptr);
    }
    return -1;
}

std::int32_t CXToolBar::PlaceObject(AutomationObject& button, int position)
{
    // An object that is not a toolbar button gives 0 and leaves the bar unchanged.
    auto* placeable = dynamic_cast<CXToolBarButton*>(&button);
    if (!placeable)
        return 0;
    const int result = placeable->Place(*this, position);
    // Results of 1 and above are command or control ids, and the object must then live as long as
    // its button. Separators return 0 or -1 and so are not kept.
    if (result >= 1)
        m_buttons.emplace_back(&button);
    return result;
}

std::int32_t CXToolBar::SetButton(
    Variant target, Variant script, Variant description, Variant toolTip, Variant runAsync)
{
    if (!GetValidBar())
        return -1;
    // An object in the second argument means "place this button object", and the first argument
    // must then be a position. Otherwise the second argument is a script path.
    if (AutomationObject* object = VariantToObject(script, AutomationObject::classAutomationObject)) {
        const int position = RequireIntParameter(u"ToolBar::setButton()"_s, u"1"_s, target);
        std::int32_t result = -1;
        OnUi([&] { result = PlaceObject(*object, position); });
        return result;
    }
    QString path = RequireStringParameter(u"2"_s, script, u"ToolBar::setButton()"_s);
    if (ResolveScriptPath(path) == InvalidFileAttributes)
        return -1;
    const QString descriptionText = RequireStringParameter(u"3"_s, description, u"ToolBar::setButton()"_s);
    const QString toolTipText = RequireStringParameter(u"4"_s, toolTip, u"ToolBar::setButton()"_s);
    const bool async = VariantToBool(runAsync, false);
    const QString name = VariantBstrToString(target);
    // A target without text is taken as a number. A position at or beyond the count raises a
    // script error, while a negative one passes this test, finds no button and ends as -1.
    if (name.isEmpty()) {
        const int position = RequireIntParameter(u"ToolBar::setButton()"_s, u"1"_s, target);
        if (position >= GetCount())
            ThrowScriptError(u"Button index is out of range in call to setButton()"_s);
        std::int32_t id = -1;
        OnUi([&] { id = BindButtonCommand(position, path, descriptionText, toolTipText, async, nullptr); });
        return id;
    }
    std::int32_t id = -1;
    OnUi([&] {
        if (!m_bar)
            return;
        // On the main toolbar a name means one of the built-in commands, never a button's text. On
        // other bars the first button with that text is used, ignoring case.
        if (m_name == u"Main"_s) {
            id = BindBuiltinButton(name, path, descriptionText, toolTipText, async);
            return;
        }
        const QList<QAction*> actions = m_bar->actions();
        for (int position = 0; position < actions.size(); ++position) {
            if (actions[position]->text().compare(name, Qt::CaseInsensitive) == 0) {
                id = BindButtonCommand(position, path, descriptionText, toolTipText, async, nullptr);
                return;
            }
        }
    });
    return id;
}

void CXToolBar::EnableButton(std::int32_t commandId, bool enable)
{
    // The id is pinned even when no button on this bar carries it at the moment.
    PinCommandId(commandId);
    OnUi([&] {
        if (QAction* action = FindToolBarButton(m_bar, commandId))
            action->setEnabled(enable);
    });
}

void CXToolBar::PressButton(std::int32_t commandId, bool pressed)
{
    PinCommandId(commandId);
    OnUi([&] {
        if (QAction* action = FindToolBarButton(m_bar, commandId)) {
            // A QAction shows a checked state only once it is checkable, so this has to come
            // before setChecked.
            action->setCheckable(true);
            action->setChecked(pressed);
        }
    });
}

std::int32_t CXToolBar::IsButtonPressed(std::int32_t commandId)
{
    std::int32_t pressed = 0;
    OnUi([&] {
        QAction* action = FindToolBarButton(m_bar, commandId);
        pressed = action && action->isChecked() ? 1 : 0;
    });
    return pressed;
}

std::int32_t CXToolBar::AppendButton(
    Variant text, Variant script, Variant description, Variant toolTip, Variant runAsync, Variant data)
{
    if (!GetValidBar())
        return -1;
    if (AutomationObject* object = VariantToObject(text, AutomationObject::classAutomationObject)) {
        std::int32_t result = -1;
        // Position -1 lies outside any bar, which the Place methods take as a request to append.
        OnUi([&] { result = PlaceObject(*object, -1); });
        return result;
    }
    const QString label = RequireStringParameter(u"1"_s, text, u"ToolBar.appendButton()"_s);
    QString path = RequireStringParameter(u"2"_s, script, u"ToolBar.appendButton()"_s);
    const QString descriptionText = RequireStringParameter(u"3"_s, description, u"ToolBar.appendButton()"_s);
    const QString toolTipText = RequireStringParameter(u"4"_s, toolTip, u"ToolBar.appendButton()"_s);
    if (ResolveScriptPath(path) == InvalidFileAttributes)
        return -1;
    const bool async = VariantToBool(runAsync, false);
    // An omitted argument becomes an empty Variant, so the command does not store the VT_ERROR
    // marker as its data.
    const Variant stored = IsGiven(data) ? data : Variant();
    std::int32_t id = -1;
    OnUi([&] {
        if (!m_bar)
            return;
        // The button is appended first because binding needs an existing action. On a bar with 4
        // items the new one is at position 4, which is the new size less one.
        AppendTextButton(*m_bar, label);
        id = BindButtonCommand(
            int(m_bar->actions().size()) - 1, path, descriptionText, toolTipText, async, &stored);
    });
    return id;
}

bool CXToolBar::GetValidBar()
{
    bool valid = false;
    // The answer can be outdated as soon as it is returned, since the bar may go before the next
    // call. The lambdas that use the bar therefore test it again.
    OnUi([&] { valid = !m_bar.isNull(); });
    return valid;
}
