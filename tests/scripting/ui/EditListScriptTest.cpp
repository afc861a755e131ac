// The List Manager as scripts of both engines show it, answered through its
// widgets.

#include "ScriptUiTestSupport.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ScriptEditList : public ScriptUiFixture { };

QListWidget* Rows(QDialog& dialog)
{
    return dialog.findChild<QListWidget*>(u"Rows"_s);
}

QStringList Texts(QDialog& dialog)
{
    QStringList texts;
    for (int row = 0; row < Rows(dialog)->count(); ++row)
        texts << Rows(dialog)->item(row)->text();
    return texts;
}

QPushButton* Button(QDialog& dialog, const QString& name)
{
    return dialog.findChild<QPushButton*>(name);
}

void Click(QDialog& dialog, const QString& name)
{
    QTest::mouseClick(Button(dialog, name), Qt::LeftButton);
}

void Ok(QDialog& dialog)
{
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void DoubleClickRow(QDialog& dialog, int row)
{
    QListWidget* list = Rows(dialog);
    DoubleClick(list->viewport(), list->visualItemRect(list->item(row)).center());
}

} // namespace

TEST_F(ScriptEditList, HandlersAddAndReplaceRowsReorderKeepsValuesAndTheScriptsListStays)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Edit"_s);
            EXPECT_EQ(Texts(dialog), (QStringList { u"3"_s, u"a"_s, u"b"_s }))
                << "sorted, empty text dropped";
            EXPECT_FALSE(Button(dialog, u"MoveUp"_s)->isVisible()) << "no moving in a sorted list";
            EXPECT_FALSE(Button(dialog, u"Remove"_s)->isEnabled()) << "no current row";
            EXPECT_EQ(Button(dialog, u"Special1"_s)->text(), u"More..."_s);
            Click(dialog, u"Add"_s);
            EXPECT_EQ(Texts(dialog), (QStringList { u"3"_s, u"a"_s, u"b"_s, u"new"_s }));
            DoubleClickRow(dialog, 1);
            EXPECT_EQ(Texts(dialog), (QStringList { u"3"_s, u"a2"_s, u"b"_s, u"new"_s }))
                << "replaced in place";
            DoubleClickRow(dialog, 2);
            EXPECT_EQ(Rows(dialog)->count(), 4) << "a handler answering null changes nothing";
            Click(dialog, u"Special1"_s);
            EXPECT_EQ(Texts(dialog), (QStringList { u"3"_s, u"a2"_s, u"b"_s, u"new"_s, u"x"_s, u"y"_s }))
                << "a list answer adds its items";
            Click(dialog, u"Special2"_s);
            EXPECT_EQ(Rows(dialog)->count(), 6) << "a handler that throws adds nothing";
            Rows(dialog)->setCurrentRow(2);
            Click(dialog, u"Remove"_s);
            Click(dialog, u"Help"_s);
            Ok(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(Texts(dialog), (QStringList { u"n1"_s, u"n2"_s, u"n3"_s })) << "kept in list order";
            EXPECT_FALSE(Button(dialog, u"Remove"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"RemoveAll"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"Add"_s)->isVisible());
            EXPECT_FALSE(Button(dialog, u"MoveDown"_s)->isEnabled());
            Rows(dialog)->setCurrentRow(0);
            EXPECT_FALSE(Button(dialog, u"MoveUp"_s)->isEnabled()) << "the first row cannot go up";
            Click(dialog, u"MoveDown"_s);
            EXPECT_EQ(Texts(dialog), (QStringList { u"n2"_s, u"n1"_s, u"n3"_s }));
            Rows(dialog)->setCurrentRow(2);
            EXPECT_FALSE(Button(dialog, u"MoveDown"_s)->isEnabled()) << "the last row cannot go down";
            Click(dialog, u"MoveUp"_s);
            EXPECT_EQ(Rows(dialog)->currentRow(), 1) << "the moved row stays current";
            Ok(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"List Manager"_s);
            dialog.reject();
        },
    });
    auto site = Run(u"EditList.script"_s);
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog(),
        u"help\n"
        "3 a2 new x y string\n"
        "3 b a  \n"
        "2 3 1 number\n"
        "empty\n"
        "Invalid parameter 3 in call to editList(). Expected List object.\n"_s);
}

TEST_F(ScriptEditList, VbScriptRemovesEverythingAndAdds)
{
    AnswerDialogs({ [](QDialog& dialog) {
        Click(dialog, u"RemoveAll"_s);
        EXPECT_EQ(Rows(dialog)->count(), 0);
        Click(dialog, u"Add"_s);
        dialog.accept();
    } });
    auto site = Run(u"EditListVb.script"_s);
    EXPECT_EQ(TakeLog(), u"1 fresh 2"_s);
}
