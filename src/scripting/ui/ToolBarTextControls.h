#pragma once

#include "scripting/ui/ToolBarButtons.h"

#include <QString>

class QComboBox;
class QLineEdit;

// The text controls scripts place on toolbars ("edit" and "combobox"). While
// the user types, they call functions of a handler script: a handler is the
// name of a function in the script file `scriptHandler`. Neither control is
// bound to a script command; while one has the keyboard focus it takes the
// edit commands (FocusedCommands.h). `width` and the first `text` take
// effect when the control is placed; afterwards `text` reads the window.

// The edit box: `onTextChangeHandler(text)` runs whenever its text changes.
class CXToolBarEditButton final : public CXToolBarButton {
public:
    static const platform::RuntimeClass classCXToolBarEditButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarEditButton; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetOnTextChangeHandler() const;
    void SetOnTextChangeHandler(QString name);
    QString GetScriptHandler() const;
    void SetScriptHandler(QString path);
    std::int32_t GetWidth() const;
    void SetWidth(std::int32_t width);
    QString GetText() const;
    void SetText(QString text);

    int Place(CXToolBar& toolbar, int position) override;
    // Makes the window as a control of a form instead of a bar's
    // (user-interface thread).
    QWidget* CreateFormWindow(QWidget* parent, int controlId);

    // The window's handlers (user-interface thread).
    void TextChanged();

private:
    QLineEdit* Edit() const;

    int m_controlId = 0;
    int m_width = 150;
    QString m_text;
    QString m_onTextChangeHandler;
    QString m_scriptHandler;
};

// The combo box: `onDropDownHandler(association)` gives the items to show as
// the list drops down (a list; the association's value, set to an index,
// selects that item), `onTextChangeHandler(text)` and
// `onItemChangeHandler(index)` run when the text or the selection changes,
// and `onReturnHandler()` when Return goes down in its edit part (once per
// press).
class CXToolBarComboBoxButton final : public CXToolBarButton {
public:
    static const platform::RuntimeClass classCXToolBarComboBoxButton;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXToolBarComboBoxButton; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetOnDropDownHandler() const;
    void SetOnDropDownHandler(QString name);
    QString GetOnTextChangeHandler() const;
    void SetOnTextChangeHandler(QString name);
    QString GetOnItemChangeHandler() const;
    void SetOnItemChangeHandler(QString name);
    QString GetScriptHandler() const;
    void SetScriptHandler(QString path);
    QString GetOnReturnHandler() const;
    void SetOnReturnHandler(QString name);
    QString GetText() const;
    void SetText(QString text);
    std::int32_t GetWidth() const;
    void SetWidth(std::int32_t width);
    std::int32_t GetDropDownHeight() const;
    void SetDropDownHeight(std::int32_t height);
    std::int32_t GetIndex() const;
    void SetIndex(std::int32_t index);
    bool GetEnable() const;
    void SetEnable(bool enable);
    bool GetEditable() const;
    void SetEditable(bool editable);
    bool SetActive();
    void Insert(QString text);

    int Place(CXToolBar& toolbar, int position) override;
    // Makes the window as a control of a form instead of a bar's
    // (user-interface thread).
    QWidget* CreateFormWindow(QWidget* parent, int controlId);

    // The window's handlers (user-interface thread).
    void DroppingDown();
    void SelectionChanged();
    void RunChangeHandlers();

private:
    QComboBox* Combo() const;
    QComboBox* MakeWindow(QWidget* parent);
    // Writes the message of a member that needs the window; true when there is none.
    bool NotPlaced(const QString& what) const;

    int m_controlId = 0;
    int m_width = 150;
    int m_dropDownHeight = 0;
    QString m_text;
    QString m_onDropDownHandler;
    QString m_onTextChangeHandler;
    QString m_onItemChangeHandler;
    QString m_scriptHandler;
    QString m_onReturnHandler;
};
