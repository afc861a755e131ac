#pragma once

#include "platform/automation/DispatchRef.h"

#include <QDialog>
#include <vector>

class CXPackage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// A package type that scripts added (Application.addPackageType): what
// choosing it fills in.
struct CPackageTypeChoice {
    QString name;
    QString sourceType;
    QString destinationType;
    QString extraViewTypes;
    QString sourcePath; // replaces the path edits outside edit mode
    QString destinationPath;
    QString advancedHandler; // a script run by "Advanced..."
};

// What the Create Build Package dialog shows and, after OK, what it chose.
struct CBuildPackageValues {
    QString caption; // empty: "Create Build Package"
    QString buildType;
    QString sourcePath;
    QString destinationPath;
    QString sourceFileType = QStringLiteral("<source type>");
    QString destinationFileType = QStringLiteral("<dest type>");
    QString extraViewTypes;
    QString title;
    QString javaPackage;
    QString sourceControl;
    bool autoInclude = true;
    bool includeSubdirectories = true;
    bool includeInBuild = true;
};

// The Create Build Package dialog: defines one build package (its type,
// folders, file types, title and flags) and adds it to the open project; in
// edit mode it replaces the package it was given, keeping its properties.
// Folders that do not exist are made (when that fails the dialog says so and
// stays open, and an edited package stays as it was); a missing source folder
// and extra view types no editor kind opens are asked about first. For a Java package the
// package list offers the source path's folders, dotted, and the package
// the folder's sources declare is chosen (or warned about when the path
// cannot hold it). "Configure..." makes the package and opens the chosen
// source-control system's configuration dialog. User-interface thread.
class CCreateBuildPackageDialog final : public QDialog {
    Q_OBJECT

public:
    CCreateBuildPackageDialog(
        CBuildPackageValues values, std::vector<CPackageTypeChoice> addedTypes, QWidget* parent = nullptr);
    ~CCreateBuildPackageDialog() override;

    // Edit mode: the dialog shows "Update", and with `locked` the source path
    // and the type cannot change. The package's values are shown.
    void EditPackage(CXPackage& package, bool locked);
    // The package made or updated; null when none was.
    CXPackage* Package() const { return m_package.get(); }
    const CBuildPackageValues& Values() const noexcept { return m_values; }

    // The package the values define, added to the open project; null when its
    // folders could not be made.
    static platform::DispatchRef<CXPackage> MakePackage(const CBuildPackageValues& values);

private:
    void FillTypes();
    void TypeChanged();
    void AutoIncludeChanged();
    void FillJavaPackages();
    void JavaPackageChosen(int index);
    void SelectJavaPackage(const QString& name);
    bool Gather();
    bool ExtraViewTypesAccepted();
    bool MakeOrUpdate();
    void Create();
    void Advanced();
    void Configure();
    void BrowseSource();
    void BrowseDestination();
    const CPackageTypeChoice* AddedType(const QString& name) const;

    CBuildPackageValues m_values;
    std::vector<CPackageTypeChoice> m_addedTypes;
    platform::DispatchRef<CXPackage> m_package;
    QString m_previousType;
    QString m_customSource; // the file types last typed for "Custom"
    QString m_customDestination;
    QString m_openingSource; // the path edits' texts when the dialog opened
    QString m_openingDestination;
    QString m_advancedHandler;
    bool m_editMode = false;
    QListWidget* m_types;
    QLineEdit* m_source;
    QLineEdit* m_destination;
    QLineEdit* m_sourceType;
    QLineEdit* m_destinationType;
    QLineEdit* m_extraView;
    QLineEdit* m_title;
    QComboBox* m_javaPackage;
    QComboBox* m_sourceControl;
    QCheckBox* m_autoInclude;
    QCheckBox* m_includeSubdirectories;
    QCheckBox* m_includeInBuild;
    QPushButton* m_create;
    QPushButton* m_advanced;
    QPushButton* m_configure;
    QPushButton* m_browseSource;
    QPushButton* m_browseDestination;
};
