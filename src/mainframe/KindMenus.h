#pragma once

#include <QPointer>
#include <functional>
#include <memory>

class CEditorMultiDocTemplate;
class CMenuModel;
class QMenu;

// The main menus of the document kinds. Each kind gets its own copy of the
// main window's menus the first time one of its documents comes forward (or
// a script asks for it); its "onLoadMenu.script" hooks (the Tools folder's,
// then the kind's) run on it then, once. While a kind's document is active
// the menu bar shows that kind's menus, otherwise the main window's own.
// A menu that is not shown keeps its items in a hidden holder, where its
// keys do not work. UI thread.
class CKindMenus final {
public:
    // `complete` adds to a kind's new menus what the main window adds to its
    // own after the table (the code-page menus, the menu initialisation).
    CKindMenus(CMenuModel& model, std::function<void(QMenu& holder)> complete);
    ~CKindMenus();
    CKindMenus(const CKindMenus&) = delete;
    CKindMenus& operator=(const CKindMenus&) = delete;

    // The holder of the kind's menus (its items are the bar's pop-ups),
    // built on first use.
    QMenu* MenuOf(CEditorMultiDocTemplate& kind);
    // Shows the kind's menus in the bar; null shows the main window's.
    void Show(CEditorMultiDocTemplate* kind);

private:
    CMenuModel& m_model;
    std::function<void(QMenu&)> m_complete;
    std::unique_ptr<QMenu> m_mainHolder; // the main window's menus while a kind's show
    QPointer<QMenu> m_shown; // the holder whose menus the bar shows
};
