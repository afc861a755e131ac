#include "tools/FindInFilesDialog.h"

#include "support/HelpTopicWatch.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// F1 in Find In Files and in Replace In Files shows that dialog's help page;
// their Help buttons stay hidden, as F1 is the way in.
TEST(CFindInFilesDialog, F1ShowsTheDialogsHelpPage)
{
    CHelpTopicWatch help;
    CFindInFilesValues values;
    values.findText = u"needle"_s;
    CFindInFilesDialog find(values);
    CReplaceInFilesDialog replace(values);
    for (QDialog* dialog : std::initializer_list<QDialog*> { &find, &replace }) {
        bool hidden = false;
        QTimer::singleShot(0, [&] {
            auto* button = dialog->findChild<QPushButton*>(u"57670"_s);
            hidden = button && !button->isVisible();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(hidden) << dialog->windowTitle().toStdString();
    }
    EXPECT_EQ(help.Topics(), QStringList({ u"findInFilesDialog.html"_s, u"replaceInFilesDialog.html"_s }));
}

// Typing what to find and pressing Enter runs the search, in both dialogs,
// whether the text came with the dialog or the user typed it into an empty
// one (Find is greyed until then); no other button takes the Enter.
TEST(CFindInFilesDialog, EnterAfterTheTextToFindRunsTheSearch)
{
    for (const QString& given : { QString(), u"needle"_s }) {
        CFindInFilesValues values;
        values.findText = given;
        values.place = QDir::tempPath();
        values.fileTypes = u"*.*"_s;
        CFindInFilesDialog find(values);
        CReplaceInFilesDialog replace(values);
        for (QDialog* dialog : std::initializer_list<QDialog*> { &find, &replace }) {
            SCOPED_TRACE(dialog->windowTitle().toStdString() + " with \"" + given.toStdString() + '"');
            QString otherDialog;
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
                // Whatever else Enter opens is noted and closed, so the test goes on.
                QTimer::singleShot(1000, [&] {
                    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog) {
                        otherDialog = modal->windowTitle();
                        modal->close();
                    }
                });
                if (given.isEmpty())
                    QTest::keyClicks(dialog->focusWidget(), u"needle"_s);
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
                if (dialog->isVisible())
                    dialog->reject();
            });
            EXPECT_EQ(dialog->exec(), QDialog::Accepted);
            EXPECT_EQ(otherDialog.toStdString(), "");
        }
    }
}
