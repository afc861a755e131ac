/*
 * Looks up the editor's language by its runtime class name and runs that language's help script,
 * either through the help command or through F1, and leaves other commands and keys to
 * CSourceEdit.
 */
#include "languages/HelpScriptEdit.h"

#include "languages/EditorLanguages.h"

#include <QKeyEvent>

bool CHelpScriptEdit::OnCommand(int id)
{
    if (id != HelpCommand)
        return CSourceEdit::OnCommand(id);
    if (const CEditorLanguage* language = FindEditorLanguage(GetRuntimeClass().Name()))
        RunContextHelpScript(*language);
    // The command counts as handled even when no language or script was found, so the base class
    // never sees it.
    return true;
}

std::optional<CCommandState> CHelpScriptEdit::UpdateCommand(int id)
{
    if (id == HelpCommand)
        return CCommandState {};
    return CSourceEdit::UpdateCommand(id);
}

void CHelpScriptEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && HasSelection()) {
        const CEditorLanguage* language = FindEditorLanguage(GetRuntimeClass().Name());
        if (language && language->helpKeyNeedsSelection)
            RunContextHelpScript(*language);
    }
    CSourceEdit::keyPressEvent(event);
}

bool CHelpScriptEdit::TakeHelpKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier)
        return false;
    OnCommand(HelpCommand);
    event->accept();
    return true;
}
