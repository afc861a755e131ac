/*
 * Opens or reuses the one dialog registered in the shared find settings. A new dialog is filled
 * from those settings and registered there only once Create has succeeded.
 */
#include "browser/PageFindDialog.h"

#include "documents/FindReplaceDialog.h"

#include <memory>

bool OpenPageFindDialog(QWidget* owner, FindDialogKind kind, const QString& startText)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return false;
    if (CEditorsFindReplaceDialog* open = settings->Dialog()) {
        open->SetOwner(owner);
        if (settings->DialogKind() == kind) {
            open->Activate();
            return true;
        }
        open->close();
    }
    // Reached only when a new dialog is made: an open one of the same kind has returned above,
    // with `startText` unused.
    if (!startText.isEmpty())
        settings->SetFindWhat(startText);
    int flags = 0;
    if (settings->SearchDown())
        flags |= CEditorsFindReplaceDialog::Down;
    if (settings->WholeWord())
        flags |= CEditorsFindReplaceDialog::WholeWordFlag;
    if (settings->CaseSensitive())
        flags |= CEditorsFindReplaceDialog::MatchCaseFlag;
    auto made = std::make_unique<CEditorsFindReplaceDialog>(*settings);
    if (!made->Create(
            kind == FindDialogKind::Find, settings->FindWhat(), settings->ReplaceWith(), flags, owner)) {
        // A dialog of the other kind may have been closed above, so no pointer to it may stay
        // behind; `made` destroys the failed one.
        settings->SetDialog(nullptr);
        return false;
    }
    CEditorsFindReplaceDialog* dialog = made.release(); // deletes itself when closed
    dialog->Activate();
    settings->SetDialog(dialog);
    settings->SetDialogKind(kind);
    settings->UpdateHistory(false);
    return true;
}
