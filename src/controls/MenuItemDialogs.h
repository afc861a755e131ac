#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Menu Item": one entry of a script's menu tree. A new entry starts with
// every field enabled and no kind chosen; an existing one keeps its kind
// (the kind choices are disabled). Folder enables only the label, Separator
// no field, Item every field. OK needs a label unless the kind is Separator.
// The label shows a tab as a backslash and t, and comes back as typed. The
// "..." button picks a script from the Tools folder. User-interface thread.
class CMenuItemDialog final : public QDialog {
public:
    enum class Kind { None, Item, Folder, Separator };
    struct Entry {
        Kind kind = Kind::None;
        QString label; // a tab is a tab here
        QString scriptPath;
        QString description;
        bool runAsync = false;
    };

    // Without an entry the dialog adds one.
    CMenuItemDialog(QWidget* owner, const std::optional<Entry>& existing);
    ~CMenuItemDialog() override;

    // The fields after OK; the label as typed (a tab as a backslash and t).
    Entry Result() const;

    QLineEdit* LabelField() const noexcept { return m_label; }
    QLineEdit* ScriptPathField() const noexcept { return m_scriptPath; }
    QLineEdit* DescriptionField() const noexcept { return m_description; }
    QCheckBox* RunAsyncBox() const noexcept { return m_runAsync; }
    QRadioButton* KindButton(Kind kind) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Kind ChosenKind() const;
    void UpdateFields();
    void Browse();

    QLineEdit* m_label;
    QLineEdit* m_scriptPath;
    QPushButton* m_browse;
    QLineEdit* m_description;
    QCheckBox* m_runAsync;
    QRadioButton* m_item;
    QRadioButton* m_folder;
    QRadioButton* m_separator;
    QDialogButtonBox* m_buttons;
};

// "Edit Favorites Item": the label and target of one favourite.
class CEditFavoritesItemDialog final : public QDialog {
public:
    CEditFavoritesItemDialog(QWidget* owner, const QString& label, const QString& target);
    ~CEditFavoritesItemDialog() override;

    QString Label() const;
    QString Target() const;

private:
    QLineEdit* m_label;
    QLineEdit* m_target;
};

// A menu label as its field shows it (a tab as a backslash and t), and back.
QString MenuLabelForEditing(const QString& label);
QString MenuLabelFromEditing(const QString& typed);
