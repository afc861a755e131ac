#include "tools/FindInFilesDialog.h"

#include "support/HelpTopicWatch.h"

#include <QApplication>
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
