/*
 * Carries out the two spelling commands: both initialise the engine first, then run a modal dialog
 * over it.
 */
#include "spelling/SpellingCommand.h"

#include "editor/SourceEdit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "spelling/SpellEngine.h"
#include "spelling/SpellingDialog.h"
#include "spelling/SpellingOptionsDialog.h"

void RunSpellCheck(CSourceEdit& view)
{
    CSpellEngine& engine = InitSpellEngine();
    if (engine.SessionId() < 0) {
        platform::DoMessageBox(engine.Problem(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    platform::ModalDialog<CSpellingDialog> dialog(engine, view.window());
    // The range is set before exec(), because showing the dialog starts the check, and Start()
    // does nothing without a view.
    dialog->SetCheckRange(view);
    dialog.exec();
}

void RunSpellingOptions(QWidget* parent)
{
    platform::ModalDialog<CSpellingOptionsDialog>(InitSpellEngine(), parent).exec();
}
