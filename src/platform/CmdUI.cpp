/*
 * Passes a handler's changes straight to the live action and also keeps them in members, so the
 * resulting state can be read back when there was no action or it has since been destroyed.
 */
#include "platform/CmdUI.h"

#include <QAction>
#include <QMenu>

namespace platform {

CmdUI::CmdUI(int id, QAction* action, QMenu* menu, int index)
    : m_id(id)
    , m_index(index)
    , m_action(action)
    , m_menu(menu)
{
    // Copying the action's state does not mark it decided; only a handler's call does.
    if (action) {
        m_enabled = action->isEnabled();
        m_check = action->isChecked() ? 1 : 0;
    }
}

CmdUI::CmdUI(int id, bool enabled, int check, std::optional<QString> text)
    : m_id(id)
    , m_index(-1)
    , m_check(check)
    , m_text(std::move(text))
    , m_enabled(enabled)
{
}

QAction* CmdUI::Action() const
{
    return m_action;
}

QMenu* CmdUI::Menu() const
{
    return m_menu;
}

bool CmdUI::IsMenuItem() const
{
    return !m_menu.isNull();
}

void CmdUI::Enable(bool enable)
{
    m_decided = true;
    m_enableSet = true;
    m_enabled = enable;
    if (m_action)
        m_action->setEnabled(enable);
}

void CmdUI::SetCheck(int check)
{
    m_decided = true;
    m_check = check;
    if (!m_action)
        return;
    // Clearing never makes an action checkable. A check of 2 stays 2 in m_check, though the action
    // is merely checked.
    if (check != 0)
        m_action->setCheckable(true);
    m_action->setChecked(check != 0);
}

void CmdUI::SetText(const QString& text)
{
    m_decided = true;
    m_text = text;
    if (!m_action)
        return;
    // A menu shows a text after a tab as the item's key, right-aligned.
    m_action->setText(text);
}

} // namespace platform
