#pragma once

#include <QDialogButtonBox>
#include <functional>

class QDialog;

// The settings dialogs' OK (object name "1", the default) and Cancel ("2")
// buttons, bound to the dialog's accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

// Runs a dialog and tells whether it was accepted. The commands take one so
// that tests can play the user; none runs it modally.
using DialogRunner = std::function<bool(QDialog& dialog)>;
bool RunDialog(QDialog& dialog, const DialogRunner& runner);
