#include "tools/FindInFilesDialog.h"

#include "support/HelpTopicWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Opened again, the dialogs show the last search with the text to find
// selected, and one Enter in it, or in any box the user tabs to, starts the
// search with what the box shows: the boxes' completion from their history
// does not keep the first Enter to itself.
TEST(CFindInFilesDialog, OneEnterRunsTheLastSearchAgain)
{
    CFindInFilesValues values;
    values.findText = u"needle"_s;
    values.findHistory = { u"needle"_s, u"pin"_s };
    values.replaceText = u"thread"_s;
    values.replaceHistory = { u"thread"_s };
    values.fileTypes = u"*.txt"_s;
    values.fileTypeHistory = { u"*.txt"_s, u"*.*"_s };
    values.place = QDir::tempPath();
    values.searchPathHistory = { QDir::tempPath() };
    const std::vector<std::pair<bool, QString>> cases { { false, u"1080"_s }, { false, u"1081"_s },
        { false, u"1089"_s }, { true, u"1152"_s }, { true, u"1153"_s }, { true, u"1081"_s },
        { true, u"1089"_s } };
    for (const auto& [replace, box] : cases) {
        std::unique_ptr<CFindInFilesDialog> dialog = replace ? std::make_unique<CReplaceInFilesDialog>(values)
                                                             : std::make_unique<CFindInFilesDialog>(values);
        SCOPED_TRACE(dialog->windowTitle().toStdString() + ", box " + box.toStdString());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* combo = dialog->findChild<QComboBox*>(box);
        ASSERT_NE(combo, nullptr);
        auto* findText = dialog->findChild<QComboBox*>(replace ? u"1152"_s : u"1080"_s);
        EXPECT_EQ(findText->lineEdit()->selectedText(), u"needle"_s);
        if (combo != findText) {
            combo->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(combo->lineEdit()->selectedText(), combo->currentText());
        }
        EXPECT_EQ(QApplication::focusWidget(), combo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const CFindInFilesValues chosen = dialog->Values();
        EXPECT_EQ(chosen.findText, values.findText);
        EXPECT_EQ(chosen.fileTypes, values.fileTypes);
        EXPECT_EQ(chosen.place, values.place);
        if (replace) {
            EXPECT_EQ(chosen.replaceText, values.replaceText);
        }
    }
}
