#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLineEdit;
class QMenu;
class QToolButton;

// The program's file dialog (PrepareFileDialog: Qt's own, so that it can take
// extra controls) with a "Named Directories" button beside its navigation
// buttons. The button's menu lists the named folders (choosing one enters
// it, keeping the typed name in a Save dialog) and "<Quick Add>", which names
// the folder being shown after its last component. Modal; UI thread only.
class CXFileDialog : public QFileDialog {
    Q_OBJECT

public:
    static constexpr int NamedFoldersCommand = 25000;

    CXFileDialog(bool openDialog, const QString& fileName, QWidget* parent);

    bool IsOpenDialog() const noexcept { return m_openDialog; }
    QToolButton* NamedFolderButton() const { return m_namedFolders; }
    // Enters the folder (WM_IDE_FILE_DIALOG_GO_TO_FOLDER); the file name box
    // is emptied in an Open dialog and kept in a Save dialog.
    void GoToFolder(const QString& folder);
    // Names the folder being shown after its last component.
    void QuickAddFolder();
    QLineEdit* FileNameEdit() const;
    // Takes a filter in the stored form ("Text Files|*.txt;*.text|All|*.*||").
    void SetStoredFilter(const QString& filter);

private:
    void RebuildNamedFolderMenu();

    bool m_openDialog;
    QToolButton* m_namedFolders = nullptr;
    QMenu* m_menu = nullptr;
};

// The editors' Open and Save dialog: a caption for the OK button and, in a
// Save dialog, the typed name's extension kept in step with the chosen type
// (a type whose pattern is "*.*" removes it).
class CEditorFileDialog : public CXFileDialog {
    Q_OBJECT

public:
    CEditorFileDialog(bool openDialog, const QString& defaultExtension, const QString& fileName,
        QWidget* parent, const QString& okCaption = QString());

    // The file name with its extension replaced (only removed for an empty
    // one, untouched for "."), as the type change writes it back.
    static QString ReplaceFileNameExtension(const QString& name, const QString& extension);
    // The extension a filter's patterns give a typed name ("html" for
    // "*.html;*.htm"); empty when the pattern is a wildcard such as "*.*".
    static QString PatternExtension(const QString& filter);

    // In a Save dialog a name that may not be written is refused first, with
    // the save's own message, before the question whether to replace the
    // file; the dialog stays open for another name.
    void accept() override;

private:
    void OnTypeChange(const QString& filter);
};

// The folder chooser ("Select Folder"): folders only, OK reads "Select", and
// the chosen folder is the one shown or the sub-folder selected in it. Starts
// in the active document's folder when the preference asks for it, else in
// the current user directory.
class CFolderDialog : public CXFileDialog {
    Q_OBJECT

public:
    CFolderDialog(const QString& caption, const QString& initialFolder, QWidget* parent);
    QString ChosenFolder() const;
};
