#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QLabel;

// The question after another program changed an open file: reload it, keep
// the text and mark it modified, or change nothing. The choice stays selected
// for the next time (program-wide; initially "Reload the file"). Modal; UI
// thread only.
class CFileChangedDialog : public QDialog {
    Q_OBJECT

public:
    enum Choice { Reload = 1, SetModified = 2, NoChanges = 3 };

    explicit CFileChangedDialog(const QString& message, QWidget* parent = nullptr);
    int Choice() const;

    // Shows the dialog and answers the choice; closed without OK it answers
    // NoChanges and keeps the remembered choice. Tests install an answerer instead.
    static int Ask(const QString& message);
    using Answerer = std::function<int(const QString& message)>;
    static void SetAnswerer(Answerer answerer);
    static int LastChoice();

private:
    QButtonGroup* m_choices = nullptr;
};
