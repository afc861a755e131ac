#include "editor/EditorNotices.h"

#include "base/MainFrameRequests.h"
#include "scripthost/EventScripts.h"

#include <QApplication>

namespace {

EditorAlertHandler& AlertHandler()
{
    static EditorAlertHandler handler;
    return handler;
}

} // namespace

void ShowEditorStatusText(const QString& text)
{
    MainFrameRequests().SetStatusText(text);
}

void RunEditorNotice(const QString& name, const QString& text)
{
    if (!ProcessApplicationNotice(name, text))
        QApplication::beep();
}

void SetEditorAlertHandler(EditorAlertHandler handler)
{
    AlertHandler() = std::move(handler);
}

void ShowEditorAlert(const QString& name, const QString& text, bool force)
{
    if (const EditorAlertHandler& handler = AlertHandler())
        handler(name, text, force);
}
