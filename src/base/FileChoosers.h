#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// The initial folder of every file dialog (with the onDefaultDirectory event
// script and the "Use the path of active editor as the default directory"
// preference), the set-up every file dialog of the program shares, a one-file
// open dialog and a folder chooser. User-interface thread.

// Makes a file dialog the program's own: Qt's dialog rather than the
// desktop's (so that it looks and behaves alike everywhere and can take extra
// controls), whose file list fits its columns to the names of each folder it
// shows once the folder is read. Every place that builds a file dialog calls
// it before showing the dialog.
void PrepareFileDialog(QFileDialog& dialog);

// The event script Tools/EventHandlers/Directory/onDefaultDirectory.script
// and the active document's path come through the base links (BaseLinks.h).
QString DefaultDirectoryScriptPath();
bool GetScriptDefaultFolder(QString& result, const QString& key, const QString& path);
void FireOnDefaultDirectory(const QString& path);
void GetDialogInitialFolder(const QString& path, QString& result, const QString& key);
bool PromptForFiles(const QString& caption, const QString& filter, QString& result,
    const QString& initialPath, const QString& key);
bool BrowseForFolder(QWidget* owner, const QString& caption, QString& result, const QString& initialFolder);

// The request of WM_IDE_CHOOSE_DIRECTORY, passed by address in lParam; the
// sender keeps it. result receives the chosen folder.
struct CChooseDirectoryRequest {
    QString title;
    QString initialPath;
    QString key; // where the starting folder is remembered; empty: "choose directory"
    QString result;
};
// The main window's folder chooser: starts in the remembered folder, and runs
// the default-directory event script for a chosen folder. True when one was chosen.
bool ChooseDirectory(QWidget* owner, CChooseDirectoryRequest& request);
