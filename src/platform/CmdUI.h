#pragma once

#include <QPointer>
#include <QString>
#include <optional>

class QAction;
class QMenu;

namespace platform {

// One command's user-interface state being updated: a menu item (the action
// and the menu it sits in) or a toolbar button (the action alone). Handlers
// enable, check or relabel it; each of those marks the state as decided, so
// that the updater does not apply its default afterwards (a command nobody
// decides is disabled, as a command without a handler is). Lives for one
// update call on the user-interface thread; the action may go meanwhile, then
// the calls change nothing.
class CmdUI {
public:
    CmdUI(int id, QAction* action, QMenu* menu = nullptr, int index = -1);
    // An update of a state kept elsewhere, with no item of its own: it
    // starts from that state, and the handler's changes are read back.
    CmdUI(int id, bool enabled, int check, std::optional<QString> text);

    int Id() const noexcept { return m_id; }
    // The item's position in its menu, or the button's index; -1 when unknown.
    int Index() const noexcept { return m_index; }
    QAction* Action() const;
    // The menu that holds the item; null for a toolbar button.
    QMenu* Menu() const;
    bool IsMenuItem() const;

    void Enable(bool enable);
    // 0 no mark, 1 a check mark, 2 indeterminate (shown as checked).
    void SetCheck(int check);
    void SetText(const QString& text);

    // Set by Enable, SetCheck and SetText; a handler may also mark the state
    // decided while leaving it as it is (enabled or not as it was).
    bool IsDecided() const noexcept { return m_decided; }
    void SetDecided() noexcept
    {
        m_decided = true;
        m_enableSet = true;
    }
    bool EnableWasSet() const noexcept { return m_enableSet; }
    // The state the item has now (also for an update without an action).
    bool IsEnabled() const noexcept { return m_enabled; }
    int Check() const noexcept { return m_check; }
    // The text set last (or started from); none while nobody set one.
    const std::optional<QString>& Text() const noexcept { return m_text; }

private:
    int m_id;
    int m_index;
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
    int m_check = 0;
    std::optional<QString> m_text;
    bool m_enabled = true;
    bool m_decided = false;
    bool m_enableSet = false;
};

} // namespace platform
