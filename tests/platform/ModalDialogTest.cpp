/*
 * Runs a wrapped dialog whose parent is deleted while it is open, then one that a timer accepts
 * and whose field is read afterwards.
 */
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::ModalDialog;

TEST(ModalDialog, GoesWithItsParentAndAnswersRejected)
{
    auto* parent = new QWidget;
    parent->show();
    ModalDialog<QDialog> dialog(parent);
    // The timer can fire only once exec() runs its event loop, so the parent takes the dialog down
    // during the run.
    QTimer::singleShot(0, parent, [parent] { delete parent; });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(dialog.get(), nullptr);
    // A second run of a dialog that went is a cancel, not a crash.
    EXPECT_FALSE(dialog.Accepted());
}

TEST(ModalDialog, AnAcceptedDialogIsThereToBeRead)
{
    QWidget parent;
    ModalDialog<QDialog> dialog(&parent);
    auto* edit = new QLineEdit(dialog.get());
    QTimer::singleShot(0, dialog.get(), [&dialog, edit] {
        edit->setText(u"typed"_s);
        dialog->accept();
    });
    ASSERT_TRUE(dialog.Accepted());
    EXPECT_EQ(edit->text(), u"typed"_s);
}
