#pragma once

#include <QString>
#include <functional>

// How the editor's commands speak to the user beyond their own window: the
// status bar, the application-notice scripts with their beep, the named
// "Notice" alerts that the user may switch off, and the refusal of an edit
// on a document that may not change. The alert dialog belongs to the tools
// and registers itself; until it does, alerts are shown nowhere but the
// status bar text that every caller writes too (the editor's links). UI thread.

// The main window's status bar text.
void ShowEditorStatusText(const QString& text);

// Runs the application notice; beeps when the script does not take it.
void RunEditorNotice(const QString& name, const QString& text = QString());

// An alert by name ("NotifyNotFound", "ReplaceAllCount0", "ReplaceAllCount1");
// `force` shows it although the user switched it off.
void ShowEditorAlert(const QString& name, const QString& text, bool force = false);

// A view's refusals of edits on a document not enabled for editing: the
// first runs the "ModifyingReadOnlyFile" notice (a beep when no script takes
// it) and, for an edit, puts the text in the status bar; later ones show
// the text in a box, as a refused key always does. One per view; UI thread.
class CEditRefusal {
public:
    static const QString& Text();
    void NoticeEdit();
    void NoticeKey();

private:
    bool RunNoticeOnce();

    bool m_noticed = false;
};
