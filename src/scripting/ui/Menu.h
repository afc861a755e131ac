#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

class QAction;
class QWidget;

// The script object of one menu: the main window's menu bar or one of its
// pop-ups, a document kind's menu or context menu, a context menu being
// filled, or a toolbar button's drop-down. Scripts add, insert and remove
// items and submenus, bind items to script commands, change labels, enable
// items and find items and submenus by label. Every item a script adds runs
// a CXCommand of the object's command table (`fileType`: ".main" or a
// document kind's name), which gives the command its id. The object only
// names the menu (by its menu handle): it never owns it, and once the menu
// is gone every member answers its failure value.
//
// Labels follow the menu convention: '&' marks the mnemonic letter and a tab
// separates the label from its shortcut text. Members may be called from
// any thread; they run on the user-interface thread.
class CXMenu final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXMenu;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMenu; }
    const platform::MemberTable& DispatchMembers() const override;

    CXMenu() = default;
    CXMenu(QString name, QString fileType, QWidget* menu);

    // Script members.
    std::int32_t GetCount();
    bool GetValid();
    QString GetFileType() const { return m_fileType; }
    std::int32_t AppendSeparator();
    std::int32_t AppendMenu(platform::Variant submenu);
    std::int32_t InsertMenu(platform::Variant submenu, std::int32_t position);
    std::int32_t InsertSeparator(std::int32_t position);
    void RemoveAll();
    void DrawMenuBar();
    bool SetItemLabel(QString label, std::int32_t position);
    QString GetItemLabel(std::int32_t position);
    bool Remove(platform::Variant item);
    platform::Variant GetMenu(QString label);
    std::int32_t Enable(std::int32_t commandId, bool enable);
    std::int32_t GetItemIndex(QString label);
    std::int32_t AppendItem(QString label, QString scriptPath, QString description,
        platform::Variant runAsync, platform::Variant data, platform::Variant key, platform::Variant update);
    std::int32_t InsertItem(QString label, QString scriptPath, QString description,
        platform::Variant position, platform::Variant runAsync, platform::Variant data, platform::Variant key,
        platform::Variant update);

    // For the program (user-interface thread).
    QWidget* Menu() const;
    int Handle() const noexcept { return m_menu; }
    const QString& Name() const noexcept { return m_name; }
    void SetFileType(const QString& fileType) { m_fileType = fileType; }
    // Sets an item's label and, for an item of the program's own commands,
    // registers a command for it in the table (named "<id>:buildin") that
    // carries the label's shortcut text.
    void SetLabelAt(const QString& label, int position);

private:
    // The item a script command binds, added or inserted; -1 when the
    // command's id is no script command id.
    int BindItem(const QString& label, const QString& scriptPath, const QString& description, bool runAsync,
        const platform::Variant& data, const QString& key, bool wantsUpdate, const QString& call);
    static void EmptyMenu(QWidget* menu);
    static void DeleteItem(QWidget* menu, QAction* item);

    int m_menu = 0; // the menu handle; 0 for an object made by class
    QString m_name;
    QString m_fileType;
};

// A label as labels are compared: cut at its first tab, its first '&'
// removed. A label of 260 characters or more stays as it is.
QString StripMenuItemLabel(const QString& label);
