#pragma once

#include "platform/MessageHub.h"

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

struct CPromptRequest;
struct CChooseFileRequest;
namespace platform {
class Dispatch;
}

// The user-interface side of the script objects: what the main window does
// for the requests that Host members send (WM_IDE_ALERT, WM_IDE_CONFIRM,
// WM_IDE_PROMPT, WM_IDE_CHOOSE_FILE, WM_IDE_WAIT_CURSOR), the dialogs they
// show, and the way members that run a dialog themselves get it onto the
// user-interface thread. User-interface thread, except RunOnUiThread.

// The message boxes of alert and confirm (true for "Yes").
void ShowScriptAlert(const QString& text);
bool ShowScriptConfirm(const QString& text);
// The Prompt dialog over the owner; true when confirmed, the request's text then being the answer.
bool ShowScriptPrompt(QWidget* owner, CPromptRequest& request);
// The file dialog of chooseFile: a new file object with one reference, or null.
platform::Dispatch* ChooseScriptFile(QWidget* owner, const CChooseFileRequest& request);
void ShowScriptWaitCursor(bool on);

// Creates the target through which other threads reach the user-interface
// thread; called once there at start-up.
void InitScriptObjectsUiThread();
// Runs the work on the user-interface thread and waits for it (at once when
// called there). False when it cannot run: no target yet, or shutting down.
bool RunOnUiThread(const std::function<void()>& work);
// The main window's rectangle on the screen (the primary screen's when there
// is no main window). Any thread.
QRect MainWindowScreenRect();

// The request of WM_IDE_CHOOSE_FILE, passed by address; the handler answers a
// new file object with one reference, or 0.
struct CChooseFileRequest {
    QString title;
    QString filterName;
    QString filter;
    bool open = true;
    QString initialPath;
    QString key;
};

// The Prompt dialog ("Prompt": the label, an edit box with the text); true
// when confirmed with OK, the text then being the edit box's.
bool RunPromptDialog(QWidget* owner, const QString& label, QString& text);

// A one-line path dialog: a caption, a label, an edit box and optional
// browse buttons (for a folder, a file or several files). True on OK, with
// the edit box's text.
struct CPathDialogOptions {
    QString caption;
    QString label;
    QString text;
    QString editName; // object name of the edit box
    QString folderButtonText; // empty: no folder button
    QString folderTitle;
    QString filesButtonText; // empty: no files button
    QString filesTitle;
    QString filter; // Qt filter of the files button
    bool severalFiles = false; // the files button chooses several, joined by ';'
    QString acceptText; // empty: "OK"
};
bool RunPathDialog(QWidget* owner, const CPathDialogOptions& options, QString& text);

// The filter of a single entry: "Name (pattern)", patterns separated by ';' or blanks.
QString SingleFilter(const QString& name, const QString& pattern);
