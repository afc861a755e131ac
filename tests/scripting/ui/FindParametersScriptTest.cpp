// The Find and Replace dialogs as scripts of both engines show them,
// answered through their widgets.

#include "ScriptUiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Queued answers work the Find and Replace dialogs that a script opens, finding the controls by
// their ids. The answers are used in the order of the script's calls, and the log shows the text
// and flags that came back, or the error raised instead. The last test takes away the window under
// an open dialog.
class ScriptFindParameters : public ScriptUiFixture { };

QLineEdit* Field(QDialog& dialog, const QString& id)
{
    return Control<QLineEdit>(dialog, id);
}

void Check(QDialog& dialog, const QString& id)
{
    // Serves check boxes and radio buttons alike. A click toggles a check box, so this checks only
    // one that was unchecked before.
    Control<QAbstractButton>(dialog, id)->click();
}

} // namespace

TEST_F(ScriptFindParameters, FindAndReplaceAnswerFindDataAndRefuseBadExpressions)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Look"_s);
            EXPECT_EQ(Field(dialog, u"1152"_s)->selectedText(), u"abc"_s) << "the find text starts selected";
            EXPECT_FALSE(Control<QCheckBox>(dialog, u"1041"_s)->isChecked());
            EXPECT_TRUE(Control<QCheckBox>(dialog, u"1040"_s)->isChecked());
            EXPECT_FALSE(Control<QGroupBox>(dialog, u"1072"_s)->isEnabled()) << "direction -1";
            EXPECT_FALSE(Control<QPushButton>(dialog, u"1236"_s)->isVisible()) << "no Do button";
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Find"_s);
            EXPECT_TRUE(Control<QRadioButton>(dialog, u"1057"_s)->isChecked()) << "down by default";
            EXPECT_TRUE(Control<QCheckBox>(dialog, u"1041"_s)->isChecked()) << "case by default";
            QTest::keyClicks(Field(dialog, u"1152"_s), u"y+"_s);
            // Choosing this button takes the direction off "down", which makes the first flag in
            // the log false; the next click makes the last one true.
            Check(dialog, u"1056"_s);
            Check(dialog, u"1088"_s);
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            Check(dialog, u"1088"_s);
            // The open parenthesis is never closed. The script gets the error after OK, and its
            // next dialog still opens.
            Field(dialog, u"1152"_s)->setText(u"a(b"_s);
            ClickOk(dialog);
        },
        [](QDialog& dialog) { dialog.reject(); },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Swap"_s);
            EXPECT_EQ(Field(dialog, u"1153"_s)->text(), u"two"_s);
            EXPECT_FALSE(Control<QPushButton>(dialog, u"1235"_s)->isVisible()) << "no Do All button";
            // The text typed is t\{41}, and the script receives "tA": 41 is the hexadecimal code
            // of "A".
            Field(dialog, u"1153"_s)->setText(u"t\\{41}"_s);
            Check(dialog, u"1085"_s);
            ClickOk(dialog);
        },
        [](QDialog& dialog) { ClickOk(dialog); },
    });
    auto site = Run(u"FindParameters.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    // The log has one line for each of the six dialogs, in order; "empty" is the cancelled fourth
    // one.
    EXPECT_EQ(TakeLog().toStdString(),
        "abc|true false true false\n"
        "y+|false true false true\n"
        "Invalid regular expression in chooseFindParameters()\n"
        "empty\n"
        "one|true false false false|tA\n"
        "Invalid regular expression in chooseReplaceParameters()\n");
}

TEST_F(ScriptFindParameters, VbScriptGetsTheDefaults)
{
    AnswerDialogs({ [](QDialog& dialog) { ClickOk(dialog); } });
    auto site = Run(u"FindParametersVb.script"_s);
    EXPECT_EQ(TakeLog(), u"word True True"_s);
}

TEST_F(ScriptFindParameters, TheDialogGoesWithTheWindowUnderIt)
{
    // A script's Find dialog stands over the active window, which may go away
    // while it is open (the splash screen at the end of start-up): the
    // dialog goes with it and the script reads a cancel.
    auto* splash = new QWidget;
    splash->show();
    // The dialog takes the active window as its parent, so the splash widget must be active before
    // the script runs.
    QApplication::setActiveWindow(splash);
    AnswerDialogs({ [splash](QDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), splash);
        // A widget deletes its children, so the dialog goes here too and its reference must not be
        // used after this line. This is also the only place that frees the splash widget.
        delete splash;
    } });
    auto site = Run(u"FindOverClosingWindow.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(), u"cancelled"_s);
}
