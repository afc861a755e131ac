#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/links/WindowHolder.h"

#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QToolBar;

// The script object of one toolbar of the main window: the main toolbar
// (Host.getToolBar("Main")) or a bar a script made (Host.newToolBar). Through
// it a script binds buttons of the bar to script commands (by position, by a
// built-in command's name on the main toolbar, or by a button's text),
// appends text buttons bound to commands, places the button objects
// (icon, radio, drop-down, text, label, separator, edit and combo box),
// enables and presses buttons, reads their state and text, sets the button
// size and shows and hides the bar. A bound button carries the id of a
// script command of the ".main" table; clicking it runs the command. The
// object holds a reference to every button object it placed; when its last
// reference goes, a bar a script made goes with it (the main toolbar stays).
// Members may be called from any thread; they run on the user-interface
// thread.
class CXToolBar final : public platform::AutomationObject, public IWindowHolder {
public:
    static const platform::RuntimeClass classCXToolBar;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBar; }
    const platform::MemberTable& DispatchMembers() const override;

    // The main window's main toolbar (none without a main window), "Main".
    CXToolBar();
    CXToolBar(QString name, QToolBar* bar);

    // Script members.
    bool GetVisible();
    QString GetName() const { return m_name; }
    std::int32_t GetCount();
    std::int32_t GetButtonWidth();
    void SetButtonWidth(std::int32_t width);
    std::int32_t GetButtonHeight();
    void SetButtonHeight(std::int32_t height);
    bool Show();
    bool Hide();
    bool SaveState() { return true; }
    bool RestoreState() { return true; }
    platform::Variant GetButtonText(std::int32_t position);
    std::int32_t SetButton(platform::Variant target, platform::Variant script, platform::Variant description,
        platform::Variant toolTip, platform::Variant runAsync);
    void EnableButton(std::int32_t commandId, bool enable);
    std::int32_t AppendButton(platform::Variant text, platform::Variant script, platform::Variant description,
        platform::Variant toolTip, platform::Variant runAsync, platform::Variant data);
    void PressButton(std::int32_t commandId, bool pressed);
    std::int32_t IsButtonPressed(std::int32_t commandId);

    // For the program (user-interface thread).
    QToolBar* Bar() const;
    QWidget* HeldWindow() const override;
    // The control id the next control window placed on this bar gets.
    int TakeControlId() { return m_nextControlId++; }
    // Binds the button at a position to a script command: the command made
    // the first time for this bar, position and script, whose tool tip a
    // later binding replaces. The command id, or -1.
    int BindButtonCommand(int position, const QString& path, const QString& description,
        const QString& toolTip, bool runAsync, const platform::Variant* data);

protected:
    void FinalRelease() noexcept override;

private:
    int BindBuiltinButton(const QString& name, const QString& path, const QString& description,
        const QString& toolTip, bool async);
    std::int32_t PlaceObject(platform::AutomationObject& button, int position);
    bool GetValidBar();
    void ResizeButtons(int width, int height);

    QPointer<QToolBar> m_bar;
    QString m_name = QStringLiteral("Main");
    std::vector<platform::DispatchPtr> m_buttons; // the button objects placed through this object
    int m_nextControlId = 256;
};

// The command ids whose button state a script set (enableButton,
// pressButton): the update of the buttons leaves them as the script set them.
// Entries are never removed. Any thread.
void PinCommandId(int id);
bool IsPinnedCommandId(int id);

// The action of the button that carries a command id, null when none.
QAction* FindToolBarButton(QToolBar* bar, int commandId);
// The command id a toolbar button or menu item carries; 0 for none.
int ItemCommandId(const QAction* action);
void SetItemCommandId(QAction* action, int id);
