#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The New Project dialog: a project name and the folder its file goes in.
// OK is enabled only while the name is not empty and the folder exists. The
// caller reads both after OK and makes the project. User-interface thread.
class CNewProjectDialog final : public QDialog {
    Q_OBJECT

public:
    // The location starts at the folder remembered for new projects.
    explicit CNewProjectDialog(QWidget* parent = nullptr);

    QString ProjectName() const;
    QString Location() const;
    // The project file the choice names: location, name and ".pxv", with a
    // leading named-folder alias expanded.
    QString ProjectPath() const;

private:
    void UpdateOk();
    void ChooseLocation();

    QLineEdit* m_name;
    QLineEdit* m_location;
    QPushButton* m_ok;
};
