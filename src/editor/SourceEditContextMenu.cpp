#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorLinks.h"
#include "editor/MacroLines.h"
#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "scripthost/ScriptCache.h"
#include "text/ColorRun.h"
#include "text/TextLine.h"

#include <QContextMenuEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

// The context menu of the editor, and the scripts that the mouse runs: a
// double click, the end of a selection, the mouse moving over the text.

void CSourceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        OnContextMenu(std::nullopt);
    else
        OnContextMenu(event->globalPos());
    event->accept();
}

void CSourceEdit::OnContextMenu(std::optional<QPoint> screenPoint)
{
    CRowPos position;
    QPoint client;
    if (!screenPoint) {
        position = m_selEnd;
        client = RowCharToPoint(position);
    } else {
        client = viewport()->mapFromGlobal(*screenPoint);
        position = PointToRowChar(client);
    }
    if (CTextLine* line = GetVisibleLine(position.m_row)) {
        const CRunAt run = line->FindRunAt(position.m_char);
        const CRowPos next = NextWordPos(position, false);
        CRowPos start = PrevWordPos(position);
        if (start.m_row < next.m_row)
            start = CRowPos(next.m_row, 0);
        const QString word = next.m_row == start.m_row && next.m_char > start.m_char
            ? GetVisibleLine(start.m_row)->Mid(start.m_char, next.m_char - start.m_char)
            : QString();
        if (!word.trimmed().isEmpty() && run.run && run.run->m_class != 0
            && RunKeywordContext(word, run.run->m_class))
            return;
    }
    CEditorMultiDocTemplate* kind = EditorTemplate();
    if (!kind)
        return;
    QMenu* menu = TemplateContextMenu(kind, IsOutputView());
    if (!menu) {
        platform::DoMessageBox(u"Popup not defined"_s, platform::MB_OK);
        return;
    }
    const QPoint screen = viewport()->mapToGlobal(client);
    CContextMenuSnapshot before;
    const platform::Variant editor(GetEditorDispatch(true));
    if (RunContextMenuScript(before, kind->FilterExtension().mid(1), editor, menu)) {
        ShowContextMenu(*menu, screen);
        RemoveContextMenuItems(menu, before);
    }
}

void CSourceEdit::ShowContextMenu(QMenu& menu, QPoint screen)
{
    // The main window updates and runs the items as its commands; without it this view does.
    const CEditorLinks& router = EditorLinks();
    const auto update = [this, &router](QMenu* each, auto& self) -> void {
        if (router.updateContextMenu)
            router.updateContextMenu(each);
        for (QAction* action : each->actions()) {
            if (QMenu* sub = action->menu()) {
                self(sub, self);
            } else if (const int id = ContextMenuCommandId(action); id && !router.updateContextMenu) {
                const std::optional<CCommandState> state = UpdateCommand(id);
                action->setEnabled(state && state->enabled);
            }
        }
    };
    update(&menu, update);
    QPointer<CSourceEdit> self(this);
    QAction* chosen = menu.exec(screen);
    const int id = ContextMenuCommandId(chosen);
    if (!id || !self)
        return;
    if (router.runContextMenuCommand)
        router.runContextMenuCommand(id);
    else
        OnCommand(id);
}

// ---- mouse scripts ----

void CSourceEdit::RunDoubleClickScript()
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onDoubleClick.script"_s) : QString();
    if (script.isEmpty())
        return;
    const platform::Variant editor(GetEditorDispatch(true));
    InvokeOnNotify(script, &editor);
}

void CSourceEdit::RunSelectionChangeScript()
{
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onSelectionChange.script"_s) : QString();
    if (script.isEmpty())
        return;
    const platform::Variant editor(GetEditorDispatch(true));
    InvokeOnNotify(script, &editor);
}

void CSourceEdit::RunMouseMoveScript()
{
    if (IsMacroRecording() || m_mouseMoveScript.isEmpty() || m_mouse.hoverPos.m_row < 0)
        return;
    const int line = RowToLine(m_mouse.hoverPos.m_row);
    if (line < 0)
        return;
    const platform::Variant editor(GetEditorDispatch(true));
    const platform::Variant range(
        MakeRangeObject(CTextPos(line, m_mouse.hoverPos.m_char), CTextPos(line, m_mouse.hoverPos.m_char)));
    InvokeOnNotifyArgs(m_mouseMoveScript, &editor, &range);
}
