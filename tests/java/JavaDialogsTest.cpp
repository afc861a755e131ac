// The Java tool dialogs through their widgets, and the class-path text they edit.

#include "java/editor/ClasspathsDialog.h"
#include "java/editor/JavaToolDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <class Widget> Widget* Control(QWidget& dialog, int id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

QStringList Entries(QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

} // namespace

TEST(ClassPaths, SplitAndJoinAsTheProgramKeepsThem)
{
    struct Case {
        QString text;
        QStringList entries;
        QString joined;
    };
    const Case cases[] = {
        { u"a;;b;c"_s, { u"a"_s, u"b"_s, u"c"_s }, u"a;b;c;"_s },
        { u"/lib/x.jar;/classes/;C:\\java\\\\;"_s, { u"/lib/x.jar"_s, u"/classes/"_s, u"C:\\java\\\\"_s },
            u"/lib/x.jar;/classes;C:\\java\\;"_s },
        { QString(), {}, QString() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitClassPaths(c.text), c.entries) << c.text.toStdString();
        EXPECT_EQ(JoinClassPaths(SplitClassPaths(c.text)), c.joined) << c.text.toStdString();
    }
}

TEST(CClasspathsDialog, AddEditAndRemoveEntriesAndGiveTheTextBackOnOk)
{
    QStringList answers { u"/opt/lib.jar"_s, QString() };
    CClasspathsDialog dialog(u"b;a;"_s, nullptr,
        [&](const QString&, const QString&) -> std::optional<QString> { return answers.takeFirst(); });
    auto* list = Control<QListWidget>(dialog, 1023);
    auto* remove = Control<QPushButton>(dialog, 11);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(Entries(*list), (QStringList { u"a"_s, u"b"_s })) << "the list sorts its entries";
    EXPECT_FALSE(remove->isEnabled());

    Control<QPushButton>(dialog, 10)->click();
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s, u"a"_s, u"b"_s }));
    // Editing an entry to the empty text removes it.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s, u"b"_s }));
    list->setCurrentRow(1);
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s }));

    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ClassPaths(), u"/opt/lib.jar;"_s);
}

TEST(CClasspathsDialog, CancelLeavesTheTextAsItWas)
{
    CClasspathsDialog dialog(u"a;b;"_s, nullptr, [](const QString&, const QString&) { return u"c"_s; });
    Control<QPushButton>(dialog, 10)->click();
    Control<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.ClassPaths(), u"a;b;"_s);
}

TEST(CJavaToolDialog, TheOpenersFieldsGoInAndComeBackOnContinue)
{
    CJavaRunDialog dialog(u"Configure Run Tool"_s, QString());
    dialog.toolPath = u"/usr/bin/java"_s;
    dialog.generatedParameters = u"-cp . Main"_s;
    dialog.generatedReadOnly = true;
    dialog.applicationParameters = u"one two"_s;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Configure Run Tool"_s);
    EXPECT_FALSE(Control<QPushButton>(dialog, 57670)->isEnabled()) << "no Java help folder";
    auto* generated = Control<QPlainTextEdit>(dialog, 1100);
    ASSERT_NE(generated, nullptr);
    EXPECT_TRUE(generated->isReadOnly());
    Control<QLineEdit>(dialog, 1002)->setText(u"-ea"_s);
    Control<QPlainTextEdit>(dialog, 1101)->setPlainText(u"three"_s);
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.customOptions, u"-ea"_s);
    EXPECT_EQ(dialog.applicationParameters, u"three"_s);
    EXPECT_EQ(dialog.generatedParameters, u"-cp . Main"_s);
    EXPECT_EQ(dialog.toolPath, u"/usr/bin/java"_s);

    CJavaToolDialog tool(u"Configure Compile Tool"_s, u"/usr/share/doc/jdk"_s);
    tool.show();
    EXPECT_TRUE(Control<QPushButton>(tool, 57670)->isEnabled());
    EXPECT_NE(Control<QPlainTextEdit>(tool, 1099), nullptr);
    EXPECT_EQ(Control<QPlainTextEdit>(tool, 1101), nullptr);
    Control<QPushButton>(tool, 2)->click();
    EXPECT_EQ(tool.result(), QDialog::Rejected);
}

TEST(CJavaToolDialog, TheHelpKeywordIsTheToolsNameWithoutItsExtension)
{
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"/usr/lib/jvm/bin/javac"_s), u"javac"_s);
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"C:\\jdk\\bin\\javap.exe"_s), u"javap"_s);
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"jdb"_s), u"jdb"_s);
}
