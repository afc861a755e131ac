/*
 * Gives dialogs a common OK and Cancel row and one way to run them.
 */
#include "settings/DialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    // The dialog owns the box as its parent, but the caller still has to add it to a layout.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(u"1"_s);
    ok->setDefault(true);
    box->addButton(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

bool RunDialog(QDialog& dialog, const DialogRunner& runner)
{
    // An empty runner tests false, so a defaulted `{}` leads to exec(), which blocks until the
    // dialog closes.
    return runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
}
