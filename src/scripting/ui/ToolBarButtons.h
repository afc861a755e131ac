#pragma once

#include "platform/automation/AutomationObject.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class CXToolBar;
class QAction;
class QToolBar;
class QWidget;

// The objects scripts place on toolbars (Host.newToolBarButton, then
// ToolBar.setButton or appendButton). Placing at a position changes the
// button there; placing at the end (or past it) first appends one button, a
// separator for every kind but the drop-down menu button. Placing again
// destroys the object's window first. Releasing the last reference destroys
// the window. Script members may come from any thread; the work runs on the
// user-interface thread.
class CXToolBarButton : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXToolBarButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarButton; }

    // Places the object on the bar at a position (-1: at the end). The command
    // id of a bound button, the control id of a control window, 0 or -1 for
    // what was not placed (see each kind). User-interface thread.
    virtual int Place(CXToolBar& toolbar, int position) = 0;

protected:
    void FinalRelease() noexcept override;
    // Destroys the window a former placing made.
    void DestroyWindow();
    // Puts the control window `make` builds on the bar in place of the one a
    // former placing made: in a separator `width` wide at the position (-1:
    // at the end), named by the bar's next control id, which goes to
    // `controlId` and is answered; 0 when the bar is gone.
    int PlaceControl(CXToolBar& toolbar, int position, int width, int& controlId,
        const std::function<QWidget*(QToolBar& bar)>& make);
    // The window on the bar; set by the kinds that make one.
    QPointer<QWidget> m_window;
};

// The kinds by name ("icon", "icon-radio", "icon-push", "menu", "text",
// "label", "separator", "combobox", "edit", without regard to case); null
// for any other text.
platform::DispatchPtr NewToolBarButtonObject(const QString& kind);

// The push button with an image bound to a script command ("icon"), or the
// check button ("icon-radio", "icon-push") whose clicks toggle its pressed
// state.
class CXToolBarIconButton : public CXToolBarButton {
public:
    static const platform::RuntimeClass classCXToolBarIconButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarIconButton; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetImagePath() const;
    void SetImagePath(QString path);
    QString GetScriptPath() const;
    void SetScriptPath(QString path);
    QString GetDescription() const;
    void SetDescription(QString text);
    QString GetToolTipText() const;
    void SetToolTipText(QString text);
    bool GetRunAsync() const;
    void SetRunAsync(bool runAsync);
    std::int32_t GetWidth() const { return 0; }
    void SetWidth(std::int32_t) { }
    int CommandId() const noexcept { return m_commandId; }

    int Place(CXToolBar& toolbar, int position) override;

protected:
    virtual bool IsCheckButton() const { return false; }

    QString m_imagePath;
    std::optional<QPixmap> m_bitmap;
    QString m_scriptPath;
    QString m_description;
    QString m_toolTipText;
    bool m_runAsync = false;
    int m_commandId = 0;
};

class CXToolBarIconRadioButton final : public CXToolBarIconButton {
public:
    static const platform::RuntimeClass classCXToolBarIconRadioButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarIconRadioButton; }
    const platform::MemberTable& DispatchMembers() const override;

protected:
    bool IsCheckButton() const override { return true; }
};

// The drop-down button ("menu") whose menu a script fills each time it
// opens: the script's OnEvent(menu, data) decides whether it shows.
class CXToolBarMenu final : public CXToolBarButton {
public:
    static const platform::RuntimeClass classCXToolBarMenu;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarMenu; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetMenuType() const { return QStringLiteral("ToolBarMenuButton"); }
    QString GetImagePath() const;
    void SetImagePath(QString path);
    QString GetScriptPath() const;
    void SetScriptPath(QString path);
    QString GetDescription() const;
    void SetDescription(QString text);
    QString GetToolTipText() const;
    void SetToolTipText(QString text);

    int Place(CXToolBar& toolbar, int position) override;

private:
    QString m_imagePath;
    std::optional<QPixmap> m_bitmap;
    QString m_scriptPath;
    QString m_description;
    QString m_toolTipText;
};

// A push button with a caption ("text") or a painted text ("label"; width 0
// and no window for a "separator") over a separator of its width. No
// command is bound; `width` and `text` take effect when the object is placed.
class CXToolBarTextButton : public CXToolBarButton {
public:
    static const platform::RuntimeClass classCXToolBarTextButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarTextButton; }
    const platform::MemberTable& DispatchMembers() const override;

    std::int32_t GetWidth() const { return m_width; }
    void SetWidth(std::int32_t width) { m_width = width; }
    QString GetText() const { return m_text; }
    void SetText(QString text) { m_text = std::move(text); }
    int ControlId() const noexcept { return m_controlId; }

    int Place(CXToolBar& toolbar, int position) override;

protected:
    virtual QWidget* MakeWindow(QWidget* parent) const;

    int m_controlId = 0;
    int m_width = 150;
    QString m_text;
};

class CXToolBarLabelButton final : public CXToolBarTextButton {
public:
    static const platform::RuntimeClass classCXToolBarLabelButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarLabelButton; }
    const platform::MemberTable& DispatchMembers() const override;

    CXToolBarLabelButton() = default;
    explicit CXToolBarLabelButton(bool separator);

    int Place(CXToolBar& toolbar, int position) override;

protected:
    QWidget* MakeWindow(QWidget* parent) const override;

private:
    bool m_isSeparator = false;
};

// Loads a toolbar picture from a path (found as script paths are when it is
// not there as given; the path found is written back), writing the
// "Warning: " line of a missing path, and with `warnWhenUnreadable` those of
// a file that is no picture or too large, to the output panel; nothing then.
// With `transparent` the colour of the top-left pixel becomes transparent,
// as classic toolbar pictures mark their background.
std::optional<QPixmap> LoadToolBarPicture(QString& path, bool transparent, bool warnWhenUnreadable);

// The items a placing works on (user-interface thread).
// Appends a separator (or, for `dropDown`, a drop-down button); its position.
int AppendToolBarItem(QToolBar& bar, bool dropDown);
// Appends a button showing a text.
void AppendTextButton(QToolBar& bar, const QString& text);
// Makes the item at a position a plain button (a separator or a control there
// gives way to a new button); the button.
QAction* MakeButtonAt(QToolBar& bar, int position);
// Makes the item at a position a separator of a width carrying a control id,
// showing the control window when there is one.
void MakeSeparatorAt(QToolBar& bar, int position, QWidget* control, int width, int controlId);
