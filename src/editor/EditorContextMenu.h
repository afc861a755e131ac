#pragma once

#include "platform/automation/Variant.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class CEditorMultiDocTemplate;
class CViewCommandTarget;
class QAction;
class QMenu;
class QWidget;

// The editors' context menus: one per document kind, built once from the
// kind's menu table (189 for most kinds, 202 for script files, 310 for output editors, 315 for
// HTML editors) after the "onLoadContextMenu.script" hooks (the Tools
// folder's, then the kind's) had their turn, and the context-menu scripts
// that add items each time the menu opens. The main window updates and runs
// a menu's items as its commands (the editor's links); without it the menu's
// owner view answers them. UI thread.

// Hands a kind's menu that was just built to its load hooks ("onLoadMenu.script"
// or "onLoadContextMenu.script": the Tools folder's, then the kind's own) as a
// menu object over the kind's command table; a missing script is skipped.
void RunMenuLoadHooks(QMenu* menu, const CEditorMultiDocTemplate& kind, const QString& scriptName);

// The kind's context menu, kept for the program's life; null without a kind.
QMenu* TemplateContextMenu(CEditorMultiDocTemplate* kind, bool outputEditor);

// The items a menu held (at every depth) before a context-menu script ran.
struct CContextMenuSnapshot {
    QList<const QAction*> actions;
};

// Runs "\EventHandlers\Context Menus\<name>.script" (onEvent with the menu's
// script object, the argument and the name) so that it can add items; true
// when the menu should show (also when there is no script).
bool RunContextMenuScript(
    CContextMenuSnapshot& before, const QString& name, const platform::Variant& argument, QMenu* menu);
// Takes out exactly what the context-menu script added, at any depth; items
// the kind's load scripts put there stay for the next time.
void RemoveContextMenuItems(QMenu* menu, const CContextMenuSnapshot& before);

// The command id an item of these menus carries; 0 for none.
int ContextMenuCommandId(const QAction* action);

// Shows a menu of command items at a screen point and runs the chosen one:
// the main window updates and runs the items as its commands; without it
// the view does. `view` is the widget of `target`; nothing runs once it went.
void ShowCommandContextMenu(QMenu& menu, QPoint screen, CViewCommandTarget& target, QWidget* view);
