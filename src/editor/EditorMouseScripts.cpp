/*
 * Runs the scripts and the context menu that a mouse or menu-key event over a view calls for.
 * Event scripts come from the view's template, the hover state or the document, and a missing
 * script ends the call before any script object is built. Points go from screen to viewport pixels
 * to a visible row; the ranges given to scripts also need the row's document line, and a negative
 * line stops the run.
 */
#include "editor/EditorMouseScripts.h"

#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorLinks.h"
#include "editor/MacroLines.h"
#include "editor/MouseTrack.h"
#include "editor/SourceEdit.h"
#include "editor/WordRules.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/ColorRun.h"
#include "text/TextLine.h"

#include <QMenu>

using namespace Qt::StringLiterals;

void CEditorMouseScripts::OpenContextMenu(std::optional<QPoint> screenPoint)
{
    CRowPos position;
    QPoint client;
    if (!screenPoint) {
        // Without a point, the selection end stands in for the mouse, and its pixel position
        // decides where the menu opens.
        position = m_view.SelEnd();
        client = m_view.RowCharToPoint(position);
    } else {
        client = m_view.viewport()->mapFromGlobal(*screenPoint);
        position = m_view.PointToRowChar(client);
    }
    if (CTextLine* line = m_view.GetVisibleLine(position.m_row)) {
        const CRunAt run = line->FindRunAt(position.m_char);
        const CRowPos next = NextWordPos(m_view, position, WordEdge::End);
        CRowPos start = PrevWordPos(m_view, position);
        // The word must lie in one row. With start at (4,10) and the word end at (5,3), start
        // becomes (5,0) and the word is columns 0 to 3 of row 5.
        if (start.m_row < next.m_row)
            start = CRowPos(next.m_row, 0);
        const QString word = next.m_row == start.m_row && next.m_char > start.m_char
            ? m_view.GetVisibleLine(start.m_row)->Mid(start.m_char, next.m_char - start.m_char)
            : QString();
        // A keyword script that takes the request ends it here, so the template's menu never
        // opens. Blank words and runs of class 0 skip this step.
        if (!word.trimmed().isEmpty() && run.run.m_class != 0 && RunKeywordContext(word, run.run.m_class))
            return;
    }
    CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    if (!kind)
        return;
    QMenu* menu = TemplateContextMenu(kind, m_view.IsOutputView());
    if (!menu) {
        platform::DoMessageBox(u"Popup not defined"_s, platform::MB_OK);
        return;
    }
    const QPoint screen = m_view.viewport()->mapToGlobal(client);
    CContextMenuSnapshot before;
    const platform::Variant editor(m_view.GetEditorDispatch(true));
    // The extension goes in without its first character, so ".cpp" is passed as "cpp". The menu
    // outlives this call, so what the scripts put in is taken out against the snapshot after it
    // was shown.
    if (RunContextMenuScript(before, kind->FilterExtension().mid(1), editor, menu)) {
        ShowContextMenu(*menu, screen);
        RemoveContextMenuItems(menu, before);
    }
}

void CEditorMouseScripts::ShowContextMenu(QMenu& menu, QPoint screen)
{
    ShowCommandContextMenu(menu, screen, m_view, &m_view);
}

// ---- mouse scripts ----

void CEditorMouseScripts::RunEventScript(const QString& name)
{
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    const QString script = kind ? kind->EventScript(name) : QString();
    if (script.isEmpty())
        return;
    const platform::Variant editor(m_view.GetEditorDispatch(true));
    InvokeOnNotify(script, &editor);
}

void CEditorMouseScripts::RunDoubleClickScript()
{
    RunEventScript(u"onDoubleClick.script"_s);
}

void CEditorMouseScripts::RunSelectionChangeScript()
{
    RunEventScript(u"onSelectionChange.script"_s);
}

void CEditorMouseScripts::RunMouseMoveScript()
{
    const CMouseTrack& mouse = m_view.MouseTrack();
    // A negative hover row means the mouse is over no text position.
    if (IsMacroRecording() || mouse.moveScript.isEmpty() || mouse.hoverPos.m_row < 0)
        return;
    const int line = m_view.RowToLine(mouse.hoverPos.m_row);
    if (line < 0)
        return;
    const platform::Variant editor(m_view.GetEditorDispatch(true));
    const platform::Variant range(
        MakeRangeObject(CTextPos(line, mouse.hoverPos.m_char), CTextPos(line, mouse.hoverPos.m_char)));
    InvokeOnNotifyArgs(mouse.moveScript, &editor, &range);
}

bool CEditorMouseScripts::RunMouseDownScript(QPoint point)
{
    // This script is looked up through the document, not through the template as in
    // RunEventScript. Every false returned here leaves the click to the caller.
    const QString script = GetFileEventScriptPath(m_view.GetDocument(), u"onMouseDown.script"_s);
    if (script.isEmpty())
        return false;
    const CRowPos hit = m_view.PointToRowChar(point);
    const int line = m_view.RowToLine(hit.m_row);
    if (line < 0)
        return false;
    // A click left of the first column (in the margin, or with the view
    // scrolled sideways) is at no character of the line.
    const int character = point.x() < m_view.Geometry().textOriginX ? -1 : hit.m_char;
    // Start and end are the same, so the range is empty. It goes before the editor here, while
    // RunMouseMoveScript passes the editor first.
    const platform::Variant range(MakeRangeObject(CTextPos(line, character), CTextPos(line, character)));
    const platform::Variant editor(m_view.GetEditorDispatch(true));
    return RunScriptOnEventBool(script, &range, &editor);
}
