#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class CWorkspaceDoc;

// "Create Directory for Sub-Package": the user picks a parent package of the
// open project (its folders below the package's class-path root, named with
// dots), types the new package's name and sees the folder that "Create" asks
// for. The dialog creates nothing itself; its caller makes the folder.
// User-interface thread.
class CCreateSubPackageDirectoryDialog final : public QDialog {
    Q_OBJECT

public:
    // `project` may be null: the parent list is then empty.
    explicit CCreateSubPackageDirectoryDialog(const CWorkspaceDoc* project, QWidget* parent = nullptr);
    // Over the open project, if any.
    explicit CCreateSubPackageDirectoryDialog(QWidget* parent);

    // After "Create": the folder to make.
    QString SourcePath() const { return m_sourcePath; }

    // One parent package: its dotted name and its folder.
    struct CParentPackage {
        QString name;
        QString folder;
    };
    // Every parent the project offers, in the project's order, each once.
    static std::vector<CParentPackage> ParentPackages(const CWorkspaceDoc& project);

private:
    void OnParentChosen(int index);
    void OnNameEdited(const QString& name);
    void accept() override;

    QComboBox* m_parents;
    QLineEdit* m_name;
    QLineEdit* m_path;
    QPushButton* m_create;
    QString m_sourcePath;
};
