#include "mainframe/MenuModel.h"

#include "base/CommandPrompts.h"
#include "mainframe/CommandRouter.h"
#include "platform/CmdUI.h"
#include "platform/MenuHandles.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// Hands each key pressed in the menu bar's window to the model before Qt
// looks the key up among the shortcuts: an item greyed when its menu was last
// open would otherwise swallow its key without running.
class CMenuKeyWatcher final : public QObject {
public:
    CMenuKeyWatcher(CMenuModel& model, QMenuBar* menuBar)
        : m_model(model)
        , m_menuBar(menuBar)
    {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !m_menuBar)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_menuBar->window())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        m_model.UpdateItemsOfKey(QKeySequence(key->keyCombination()));
        return false;
    }

private:
    CMenuModel& m_model;
    QPointer<QMenuBar> m_menuBar;
};

} // namespace

// Every menu says what the item under the pointer does in the status bar,
// until it closes.
// The model's own pop-ups tell the model of their highlighted items; context
// menus (the editors', the output's, the window tabs') are hooked the same
// way the first time they show. A greyed item is never highlighted, but its
// prompt shows all the same when the pointer is over it.
class CMenuPromptWatcher final : public QObject {
public:
    explicit CMenuPromptWatcher(CMenuModel& model)
        : m_model(model)
    {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::MouseMove)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        if (type == QEvent::MouseMove) {
            QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (action && !action->isEnabled() && !action->isSeparator() && !action->menu())
                m_model.ShowPrompt(action);
            return false;
        }
        const QVariant self = QVariant::fromValue(quintptr(this));
        if (menu->property("watchedPopup").toBool() || menu->property(PromptsProperty) == self)
            return false;
        // A menu may outlive the model (a document kind's): the hook goes with this watcher.
        menu->setProperty(PromptsProperty, self);
        QObject::connect(
            menu, &QMenu::hovered, this, [this](QAction* action) { m_model.ShowPrompt(action); });
        QObject::connect(menu, &QMenu::aboutToHide, this, [this] { m_model.ShowPrompt(nullptr); });
        return false;
    }

private:
    static constexpr const char* PromptsProperty = "promptWatcher";
    CMenuModel& m_model;
};

// Tells the model of every item added to a menu it watches.
class CMenuItemWatcher final : public QObject {
public:
    explicit CMenuItemWatcher(CMenuModel& model)
        : m_model(model)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded)
            m_model.ItemAdded(static_cast<QActionEvent*>(event)->action());
        return QObject::eventFilter(watched, event);
    }

private:
    CMenuModel& m_model;
};

CMenuModel::CMenuModel(QMenuBar* menuBar, CCommandRouter& router)
    : m_menuBar(menuBar)
    , m_itemWatcher(std::make_unique<CMenuItemWatcher>(*this))
    , m_router(router)
    , m_keyWatcher(std::make_unique<CMenuKeyWatcher>(*this, menuBar))
    , m_promptWatcher(std::make_unique<CMenuPromptWatcher>(*this))
{
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->installEventFilter(m_itemWatcher.get());
}

void CMenuModel::ItemAdded(QAction* action)
{
    if (!action)
        return;
    if (QMenu* popup = action->menu()) {
        WatchPopup(popup);
        return;
    }
    // Items the model made itself are bound already; those a script adds
    // carry only their command id.
    const int id = CCommandRouter::CommandIdOf(action);
    if (id != 0 && !CCommandRouter::IsBound(action))
        m_router.Bind(action, id);
    if (id != 0 && action->statusTip().isEmpty())
        action->setStatusTip(CommandPrompt(id));
}

CMenuModel::~CMenuModel()
{
    DestroyScriptMenus();
}

QMenuBar* CMenuModel::MenuBar() const
{
    return m_menuBar;
}

void CMenuModel::Build(QWidget* menu, std::span<const CMenuItemSpec> table)
{
    QList<QWidget*> stack { menu };
    for (const CMenuItemSpec& item : table) {
        QWidget* current = stack.back();
        switch (item.id) {
        case CMenuItemSpec::Separator:
            if (auto* popup = qobject_cast<QMenu*>(current))
                popup->addSeparator();
            break;
        case CMenuItemSpec::Popup:
            stack.push_back(AddPopup(current, QString::fromUtf16(item.text)));
            break;
        case CMenuItemSpec::End:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        default:
            AddItem(current, item.id, QString::fromUtf16(item.text),
                item.key == CMenuItemSpec::Key::Shown ? KeyText::None : KeyText::FromLabel);
            break;
        }
    }
}

QAction* CMenuModel::AddItem(QWidget* menu, int id, const QString& text, KeyText key)
{
    // The text stays whole, key text and all, as the menu string scripts read;
    // the menu shows the part after the tab as the item's key.
    auto* action = new QAction(text, menu);
    const qsizetype tab = key == KeyText::FromLabel ? text.indexOf(u'\t') : -1;
    if (tab >= 0) {
        // Qt names the main Enter key "Return" and the keypad's "Enter": both work.
        const QString keyText = text.mid(tab + 1);
        QList<QKeySequence> keys { QKeySequence(keyText, QKeySequence::PortableText) };
        if (keyText.contains(u"Enter"_s)) {
            keys.prepend(
                QKeySequence(QString(keyText).replace(u"Enter"_s, u"Return"_s), QKeySequence::PortableText));
        }
        action->setShortcuts(keys);
        // Keys of the main menu work wherever the main window is active.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setObjectName(u"Command%1"_s.arg(id));
    action->setStatusTip(CommandPrompt(id));
    m_router.Bind(action, id);
    menu->addAction(action);
    return action;
}

QMenu* CMenuModel::AddPopup(QWidget* menu, const QString& text)
{
    auto* popup = new QMenu(text, menu);
    popup->setObjectName(QString(text).remove(u'&'));
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        bar->addMenu(popup);
    else if (auto* parent = qobject_cast<QMenu*>(menu))
        parent->addMenu(popup);
    WatchPopup(popup);
    return popup;
}

void CMenuModel::WatchPopup(QMenu* menu)
{
    if (!menu || menu->property("watchedPopup").toBool())
        return;
    menu->setProperty("watchedPopup", true);
    menu->installEventFilter(m_itemWatcher.get());
    // The items of a pop-up are brought up to date each time it opens, as
    // the frame's pop-up initialisation does.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { PopupAboutToShow(menu); });
    QObject::connect(menu, &QMenu::hovered, menu, [this](QAction* action) { ShowPrompt(action); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { ShowPrompt(nullptr); });
}

void CMenuModel::ShowPrompt(QAction* action)
{
    if (m_hovered)
        m_hovered(action);
}

void CMenuModel::PopupAboutToShow(QMenu* menu)
{
    if (const auto it = m_dynamicMenus.find(menu); it != m_dynamicMenus.end() && it->second.menu) {
        const Dynamic dynamic = it->second; // the update may change the map
        if (dynamic.update)
            dynamic.update(menu);
        if (!dynamic.updateItemsOnce)
            return;
    }
    m_router.UpdateMenu(menu);
}

void CMenuModel::SetDynamicMenu(QMenu* menu, DynamicUpdate update, bool updateItemsOnce)
{
    if (!menu)
        return;
    std::erase_if(m_dynamicMenus, [](const auto& entry) { return entry.second.menu.isNull(); });
    m_dynamicMenus[menu] = { menu, std::move(update), updateItemsOnce };
    WatchPopup(menu);
}

CMenuModel::Handle CMenuModel::HandleOf(QWidget* menu)
{
    return platform::MenuHandleOf(menu);
}

QWidget* CMenuModel::MenuOf(Handle handle) const
{
    return platform::MenuOfHandle(handle);
}

void CMenuModel::UpdateItemsOfKey(const QKeySequence& key)
{
    const std::function<void(QWidget*)> update = [&](QWidget* menu) {
        const QList<QAction*> actions = menu->actions();
        for (int index = 0; index < actions.size(); ++index) {
            QAction* action = actions[index];
            if (QMenu* popup = action->menu()) {
                update(popup);
                continue;
            }
            const int id = CCommandRouter::CommandIdOf(action);
            if (id == 0 || !action->shortcuts().contains(key))
                continue;
            platform::CmdUI ui(id, action, qobject_cast<QMenu*>(menu), index);
            m_router.Update(ui);
        }
    };
    if (m_menuBar)
        update(m_menuBar);
}

QAction* CMenuModel::FindItem(int id) const
{
    const std::function<QAction*(QWidget*)> search = [&](QWidget* menu) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (CCommandRouter::CommandIdOf(action) == id)
                return action;
            if (QMenu* popup = action->menu()) {
                if (QAction* found = search(popup))
                    return found;
            }
        }
        return nullptr;
    };
    return m_menuBar ? search(m_menuBar) : nullptr;
}

QMenu* CMenuModel::FindTopMenu(std::initializer_list<QStringView> texts) const
{
    if (!m_menuBar)
        return nullptr;
    const QList<QAction*> items = m_menuBar->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        for (QStringView text : texts) {
            if (items[i]->text() == text)
                return items[i]->menu();
        }
    }
    return nullptr;
}

QWidget* CMenuModel::FindSubmenu(QWidget* menu, const QString& name)
{
    if (!menu)
        return nullptr;
    if (name.compare(u"main"_s, Qt::CaseInsensitive) == 0)
        return menu;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->text().startsWith(name, Qt::CaseInsensitive))
            continue;
        if (QMenu* popup = item->menu())
            return popup;
        // The item becomes a pop-up of the same text, for a script to fill.
        auto* popup = new QMenu(item->text(), menu);
        popup->setObjectName(QString(item->text()).remove(u'&'));
        WatchPopup(popup);
        item->setMenu(popup);
        m_scriptMenus.push_back({ item, popup });
        return popup;
    }
    return nullptr;
}

void CMenuModel::AdoptScriptPopup(QMenu* menu)
{
    m_scriptMenus.push_back({ nullptr, menu });
}

void CMenuModel::DestroyScriptMenus()
{
    for (const ScriptMenu& entry : std::as_const(m_scriptMenus)) {
        // The item goes back to a plain item before its pop-up goes.
        if (entry.item && entry.item->menu() == entry.menu)
            entry.item->setMenu(nullptr);
        if (entry.menu)
            delete entry.menu.data();
    }
    m_scriptMenus.clear();
}

QString CMenuModel::ItemLabel(const QAction* action)
{
    if (!action)
        return {};
    const QString text = action->text();
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.left(tab);
}
