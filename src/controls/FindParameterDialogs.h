#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modal "Find" and "Replace" dialogs a script shows to ask its user for
// a text to find (and its replacement) and the search options. The caller
// fills the fields, runs the dialog and, after OK, reads them back; Cancel
// leaves them as they were. The find text starts selected with the focus.
// Controls carry their dialog ids as object names. User-interface thread.

class CFindDialog final : public QDialog {
public:
    struct Fields {
        QString findText;
        bool caseSensitive = false;
        bool wholeWord = false;
        bool regularExpression = false;
        int direction = -1; // -1 none (the direction controls greyed), 0 up, 1 down
    };

    // The "Do" button is shown only with its text.
    CFindDialog(QWidget* owner, const QString& title, const Fields& fields, const QString& doButtonText = {});
    ~CFindDialog() override;

    const Fields& Result() const noexcept { return m_fields; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Fields m_fields;
    QLineEdit* m_findText;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QCheckBox* m_regularExpression;
    QGroupBox* m_direction;
    QRadioButton* m_up;
    QRadioButton* m_down;
};

class CReplaceDialog final : public QDialog {
public:
    struct Fields {
        QString findText;
        QString replacement;
        bool matchCase = false;
        bool wholeWord = false;
        bool regularExpression = false;
    };

    // The "Do" and "Do All" buttons are shown only with their texts.
    CReplaceDialog(QWidget* owner, const QString& title, const Fields& fields, const QString& doText = {},
        const QString& doAllText = {});
    ~CReplaceDialog() override;

    const Fields& Result() const noexcept { return m_fields; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Fields m_fields;
    QLineEdit* m_findText;
    QLineEdit* m_replacement;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QCheckBox* m_regularExpression;
};
