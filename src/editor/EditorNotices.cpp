/*
 * Passes editor messages on to the main frame, the application-notice scripts, the registered
 * alert or a message box. A refused edit picks its channel by whether the view has had its one
 * notice yet.
 */
#include "editor/EditorNotices.h"

#include "base/MainFrameRequests.h"
#include "editor/EditorLinks.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"

#include <QApplication>

using namespace Qt::StringLiterals;

void ShowEditorStatusText(const QString& text)
{
    MainFrameRequests().SetStatusText(text);
}

void RunEditorNotice(const QString& name, const QString& text)
{
    if (!ProcessApplicationNotice(name, text))
        QApplication::beep();
}

void ShowEditorAlert(const QString& name, const QString& text, bool force)
{
    // With no alert function registered the call does nothing.
    if (const auto& showAlert = EditorLinks().showAlert)
        showAlert(name, text, force);
}

const QString& CEditRefusal::Text()
{
    static const QString text = u"Cannot modify a file that is not enabled for editing.\n"
                                u"This file may be open in another application, may be\n"
                                u"a read-only file or may be disabled for editing.\n"
                                u"To enable editing choose the 'Edit File' command in the\n"
                                u"context menu."_s;
    return text;
}

bool CEditRefusal::RunNoticeOnce()
{
    if (m_noticed)
        return false;
    RunEditorNotice(u"ModifyingReadOnlyFile"_s);
    m_noticed = true;
    return true;
}

void CEditRefusal::NoticeEdit()
{
    // The flag is shared with NoticeKey, so after a refused key even the first refused edit goes
    // to the box.
    if (RunNoticeOnce())
        ShowEditorStatusText(Text());
    else
        platform::DoMessageBox(Text());
}

void CEditRefusal::NoticeKey()
{
    // The result does not matter here: the box appears whether or not the notice ran.
    RunNoticeOnce();
    platform::DoMessageBox(Text());
}
