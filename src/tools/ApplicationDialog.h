#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One remembered application: its path and the parameters it runs with.
// `isNew` marks an entry the dialog added (the caller puts those at the head
// of its list, the later one first); `changed` an entry whose parameters OK
// replaced.
struct CApplicationEntry {
    QString path;
    QString parameters;
    bool isNew = false;
    bool changed = false;
};

// What the application dialog shows and gives back.
struct CApplicationDialogFields {
    QString caption; // empty keeps the dialog's own
    QString prompt; // over the application box
    QString parameterLabel; // over the parameters box
    QString applicationPath;
    QString parameters;
    QString fileFilter; // one pattern ("*.sh"), both name and pattern; empty disables "..."
    QString chooserTitle;
    QString initialPath; // where both file choosers start
    QString helpCaption; // text of "Help" when not empty
    QString directoryCaption; // text of "Directory" when not empty
    std::function<void()> help; // null: "Help" stays hidden
    std::function<void()> directory; // null: "Directory" stays hidden
};

// The dialogs that confirm which application runs with which parameters.
// With a list of remembered applications it is "Choose Application": the
// application box is a drop-down of the list (choosing one shows its
// parameters), the proposed application is added at the head when no entry
// begins with it, and OK updates the entry the typed path begins with or
// adds a new one. Without a list it is "Run Application" with a plain box.
// The "..." of the application box chooses a program file; the "..." of the
// parameters inserts a chosen file's path at the caret. The controls keep
// their numbers as object names. UI thread.
class CApplicationDialog : public QDialog {
    Q_OBJECT
public:
    CApplicationDialog(
        CApplicationDialogFields fields, std::vector<CApplicationEntry>* list, QWidget* parent);

    // The application path and parameters after OK.
    const CApplicationDialogFields& Fields() const noexcept { return m_fields; }

    void accept() override;

private:
    QString ApplicationText() const;
    void ChooseApplication();
    void InsertParameterFile();
    void ShowListedParameters(int index);
    // The list entry whose path begins with the text, or -1.
    int FindListed(const QString& text) const;
    int AddListed(const QString& path, const QString& parameters);

    CApplicationDialogFields m_fields;
    std::vector<CApplicationEntry>* m_list;
    QComboBox* m_applications = nullptr; // with a list
    QLineEdit* m_application = nullptr; // without
    QPlainTextEdit* m_parameters;
};
