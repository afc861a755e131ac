#include "editor/EditorNotices.h"

#include "base/MainFrameRequests.h"
#include "editor/EditorLinks.h"
#include "scripthost/EventScripts.h"

#include <QApplication>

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
    if (const auto& showAlert = EditorLinks().showAlert)
        showAlert(name, text, force);
}
