// The Java tool dialogs through their widgets, and the class-path text they edit.

#include "java/classes/ExtraClassPaths.h"
#include "java/classes/JdkLocation.h"
#include "java/editor/ClasspathsDialog.h"
#include "java/editor/JavaToolDialog.h"
#include "java/editor/JavaToolSettings.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "support/DesktopOpener.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds a control by its numeric id, which the dialogs keep as the decimal object name, so id 1023
// is looked up as "1023". The widget class must match too: an id that exists with another class
// gives null, just as an absent one does. The tests use this both to reach a control and to show
// that a dialog lacks it.
template <class Widget> Widget* Control(QWidget& dialog, int id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

// Reads the rows from top to bottom, so a comparison with the result checks the order as well as
// the content.
QStringList Entries(QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

// Answers the next modal dialog once it shows.
void AnswerNextDialog(std::function<void(QDialog&)> answer)
{
    // The timer fires only when an event loop runs, and the modal dialog's own loop provides that.
    // So the answer must be queued before the call that opens the dialog, because that call
    // returns only after the dialog closes. One call answers one dialog.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

} // namespace

TEST(ClassPaths, SplitAndJoinAsTheProgramKeepsThem)
{
    // The third field is the text after a round trip, which may differ from the input because
    // joining puts it in a regular form.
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
    // Splitting drops empty pieces but leaves the entries otherwise as they are; joining ends each
    // entry with a semicolon and takes one trailing slash or backslash off. So "a;;b;c" gives
    // three entries and then "a;b;c;", "/classes/" becomes "/classes", and two closing backslashes
    // become one. Empty text gives no entries and no lone semicolon.
    for (const Case& c : cases) {
        EXPECT_EQ(SplitClassPaths(c.text), c.entries) << c.text.toStdString();
        EXPECT_EQ(JoinClassPaths(SplitClassPaths(c.text)), c.joined) << c.text.toStdString();
    }
}

TEST(CClasspathsDialog, AddEditAndRemoveEntriesAndGiveTheTextBackOnOk)
{
    // These take the place of the path dialog, one for each time it would open: the first serves
    // Add, the empty one serves the double-click. An empty text still counts as an answer, unlike
    // an empty optional.
    QStringList answers { u"/opt/lib.jar"_s, QString() };
    CClasspathsDialog dialog(u"b;a;"_s, nullptr,
        [&](const QString&, const QString&) -> std::optional<QString> { return answers.takeFirst(); });
    auto* list = Control<QListWidget>(dialog, 1023);
    auto* remove = Control<QPushButton>(dialog, 11);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(Entries(*list), (QStringList { u"a"_s, u"b"_s })) << "the list sorts its entries";
    // Nothing is selected yet, and Remove is enabled once a row is current.
    EXPECT_FALSE(remove->isEnabled());

    // The slash sorts before the letters, so the new path takes row 0 and moves "a" to row 1, the
    // row edited next.
    Control<QPushButton>(dialog, 10)->click();
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s, u"a"_s, u"b"_s }));
    // Editing an entry to the empty text removes it.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s, u"b"_s }));
    // With "a" gone, row 1 is "b".
    list->setCurrentRow(1);
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(Entries(*list), (QStringList { u"/opt/lib.jar"_s }));

    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The text is built from what the list holds at the end, with the closing semicolon even for a
    // single entry.
    EXPECT_EQ(dialog.ClassPaths(), u"/opt/lib.jar;"_s);
}

// Add... and a double-click open the Edit Directory dialog, whose edit box
// takes a typed path: an archive, which a folder chooser cannot pick, is
// added so; Cancel there adds nothing.
TEST(CClasspathsDialog, AnArchiveTypedInTheEditDirectoryDialogIsAdded)
{
    // Without a callback the dialog opens its real path dialog, so each click below needs an
    // answer queued first.
    CClasspathsDialog dialog(u"/classes;"_s);
    auto* list = Control<QListWidget>(dialog, 1023);
    ASSERT_NE(list, nullptr);
    QStringList titles;
    // Queues one reply that types the path and presses a button, 1 to accept or 2 to cancel. The
    // text and the button are captured by value because the parameters are gone by the time the
    // timer fires; the list of titles outlives the timer and is shared by reference.
    const auto type = [&](const QString& text, int button) {
        AnswerNextDialog([&titles, text, button](QDialog& edit) {
            titles << edit.windowTitle();
            auto* path = Control<QLineEdit>(edit, 1021);
            ASSERT_NE(path, nullptr);
            EXPECT_NE(Control<QPushButton>(edit, 1031), nullptr) << "Browse...";
            path->setText(text);
            Control<QPushButton>(edit, button)->click();
        });
    };
    type(u"/opt/lib/dependency.jar"_s, 1);
    Control<QPushButton>(dialog, 10)->click();
    // This reply cancels, so other.zip must be missing from the entries below.
    type(u"/opt/lib/other.zip"_s, 2);
    Control<QPushButton>(dialog, 10)->click();
    EXPECT_EQ(Entries(*list), (QStringList { u"/classes"_s, u"/opt/lib/dependency.jar"_s }));

    type(u"/opt/lib/renamed.zip"_s, 1);
    // Row 1 is the archive, since "/classes" sorts before "/opt". The accepted text replaces that
    // entry and does not add another.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(Entries(*list), (QStringList { u"/classes"_s, u"/opt/lib/renamed.zip"_s }));
    // Three titles for three openings: the cancelled one counts as well, and editing has a title
    // of its own.
    EXPECT_EQ(titles,
        (QStringList {
            u"Add a classpath directory"_s, u"Add a classpath directory"_s, u"Edit directory"_s }));

    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.ClassPaths(), u"/classes;/opt/lib/renamed.zip;"_s);
}

TEST(CClasspathsDialog, CancelLeavesTheTextAsItWas)
{
    // The callback hands back "c" at once, so the list has really changed by the time Cancel is
    // pressed, and the unchanged result shows that the edits stay out of ClassPaths.
    CClasspathsDialog dialog(u"a;b;"_s, nullptr, [](const QString&, const QString&) { return u"c"_s; });
    Control<QPushButton>(dialog, 10)->click();
    Control<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.ClassPaths(), u"a;b;"_s);
}

TEST(CJavaToolDialog, TheOpenersFieldsGoInAndComeBackOnContinue)
{
    CJavaRunDialog dialog(u"Configure Run Tool"_s, QString());
    // The opener fills these fields after construction and before show, and reads the same fields
    // again once the dialog has closed.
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
    // Only the options and the application parameters are edited. The other two fields must come
    // back with the values they went in with.
    Control<QLineEdit>(dialog, 1002)->setText(u"-ea"_s);
    Control<QPlainTextEdit>(dialog, 1101)->setPlainText(u"three"_s);
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.customOptions, u"-ea"_s);
    EXPECT_EQ(dialog.applicationParameters, u"three"_s);
    EXPECT_EQ(dialog.generatedParameters, u"-cp . Main"_s);
    EXPECT_EQ(dialog.toolPath, u"/usr/bin/java"_s);

    // The plain tool dialog has box 1099 and no application parameters box 1101. The second
    // argument is the help folder: with a path the Help button is enabled, while the empty one
    // above left it disabled.
    CJavaToolDialog tool(u"Configure Compile Tool"_s, u"/usr/share/doc/jdk"_s);
    tool.show();
    EXPECT_TRUE(Control<QPushButton>(tool, 57670)->isEnabled());
    EXPECT_NE(Control<QPlainTextEdit>(tool, 1099), nullptr);
    EXPECT_EQ(Control<QPlainTextEdit>(tool, 1101), nullptr);
    Control<QPushButton>(tool, 2)->click();
    EXPECT_EQ(tool.result(), QDialog::Rejected);
}

// Help shows the tool's page of the JDK's manual; where no program can open
// it, the user is told which page it was.
TEST(CJavaToolDialog, HelpSaysWhenNothingCanOpenTheToolsPage)
{
    QStringList boxes;
    // While this object lives, message boxes are recorded and answered with OK, so none waits for
    // a user. The list it writes to is declared first and therefore outlives it.
    const platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    CJavaToolDialog tool(u"Configure Compile Tool"_s, u"/usr/share/doc/jdk"_s);
    tool.toolPath = u"/usr/bin/javac"_s;
    tool.show();
    // Makes the attempt to open the page fail whatever programs the machine has, which leads to
    // the message.
    const testsupport::ScopedDesktopOpener opener(testsupport::ScopedDesktopOpener::Kind::Failing);
    Control<QPushButton>(tool, 57670)->click();
    // The failure may be reported after the click has returned, so the test waits for the first
    // box before it counts them.
    ASSERT_TRUE_WITHIN(!boxes.isEmpty(), 20000);
    ASSERT_EQ(boxes.size(), 1);
    // The page is the help folder, the tool's keyword and ".html": "/usr/bin/javac" gives "javac",
    // hence "/usr/share/doc/jdk/javac.html".
    EXPECT_TRUE(boxes.front().contains(u"/usr/share/doc/jdk/javac.html"_s)) << boxes.front().toStdString();
}

TEST(CJavaToolDialog, TheHelpKeywordIsTheToolsNameWithoutItsExtension)
{
    // The keyword is what follows the last slash or backslash, less the extension, so a path in
    // either style works on every platform. "C:\jdk\bin\javap.exe" gives "javap", and a bare name
    // stays as it is.
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"/usr/lib/jvm/bin/javac"_s), u"javac"_s);
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"C:\\jdk\\bin\\javap.exe"_s), u"javap"_s);
    EXPECT_EQ(CJavaToolDialog::HelpKeyword(u"jdb"_s), u"jdb"_s);
}

// The Tools menu's Classpaths command edits the additional class paths the
// class lookups search, and keeps them in the profile.
TEST(EditExtraClassPaths, OkStoresTheListForTheLookupsAndTheProfileCancelKeepsIt)
{
    platform::Profile profile;
    profile.WriteString(u"Java", u"ExtraClassPaths", u"/lib/a.jar;/classes;"_s);
    // Copies the profile's value into the list that ExtraClassPaths reads without a profile
    // argument. That list is shared by the whole process, which is why the test empties it at the
    // end.
    LoadExtraClassPaths(profile);
    EXPECT_EQ(ExtraClassPaths(), u"/lib/a.jar;/classes;"_s);
    AnswerNextDialog([](QDialog& dialog) {
        auto* list = Control<QListWidget>(dialog, 1023);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Entries(*list), QStringList({ u"/classes"_s, u"/lib/a.jar"_s }));
        // The sorted list has "/classes" in row 0, although the profile names it second, so
        // removing that row leaves the archive.
        list->setCurrentRow(0);
        Control<QPushButton>(dialog, 11)->click();
        Control<QPushButton>(dialog, 1)->click();
    });
    EXPECT_TRUE(EditExtraClassPaths(nullptr, profile));
    // OK must update both places: the shared list for lookups in this run and the profile for the
    // next.
    EXPECT_EQ(ExtraClassPaths(), u"/lib/a.jar;"_s);
    EXPECT_EQ(profile.GetString(u"Java", u"ExtraClassPaths"), u"/lib/a.jar;"_s);
    // The archive is already among the given paths, so it is not appended a second time.
    EXPECT_EQ(
        WithExtraClassPaths({ u"/own"_s, u"/lib/a.jar"_s }), QStringList({ u"/own"_s, u"/lib/a.jar"_s }));

    AnswerNextDialog([](QDialog& dialog) {
        // The list is emptied before Cancel, so a dialog that stored its state anyway would be
        // noticed.
        Control<QListWidget>(dialog, 1023)->clear();
        Control<QPushButton>(dialog, 2)->click();
    });
    EXPECT_FALSE(EditExtraClassPaths(nullptr, profile));
    EXPECT_EQ(ExtraClassPaths(), u"/lib/a.jar;"_s);
    // Empties the shared list, so that later tests in the same process do not search this test's
    // path.
    SetExtraClassPaths(QString());
}

// The JDK tools' commands: the tool's dialog opens with the configured path
// (the JDK's own tool until one is set) and options; Continue stores the
// options and a changed path, Stop nothing.
TEST(ConfigureJavaTool, ShowsThePathAndOptionsAndStoresWhatContinueGives)
{
    // The tools are picked by position below, 1 for run and 0 for compile, so a different number
    // must stop the test here.
    ASSERT_EQ(JavaTools().size(), 3u);
    const CJavaTool& run = JavaTools()[1];
    EXPECT_EQ(run.program, u"java");
    platform::Profile profile;
    const QString jdk = FindJdkHome();
    // The expected default is worked out as the test runs, so it holds with or without a JDK: a
    // home of "/opt/jdk" gives "/opt/jdk/bin/java", and no home gives the bare name.
    const QString defaultPath = jdk.isEmpty() ? u"java"_s : jdk + u"/bin/java"_s;
    EXPECT_EQ(JavaToolPath(profile, run), defaultPath);

    AnswerNextDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Configure Run Tool"_s);
        EXPECT_EQ(dialog.objectName(), u"115"_s) << "a tool that runs a program asks for its parameters";
        EXPECT_EQ(Control<QLineEdit>(dialog, 1003)->text(), defaultPath);
        auto* generated = Control<QPlainTextEdit>(dialog, 1100);
        // No run is under way, so a fixed text fills the box, and being read-only it cannot be
        // taken for a setting.
        EXPECT_EQ(generated->toPlainText(), u"<generated when tool is run>"_s);
        EXPECT_TRUE(generated->isReadOnly());
        Control<QLineEdit>(dialog, 1002)->setText(u"-ea"_s);
        Control<QPushButton>(dialog, 1)->click();
    });
    EXPECT_TRUE(ConfigureJavaTool(nullptr, profile, run));
    EXPECT_EQ(JavaToolOptions(profile, run), u"-ea"_s);
    EXPECT_FALSE(profile.HasKey(u"Java", u"RunToolPath")) << "an unchanged path stays the default";

    const CJavaTool& compile = JavaTools()[0];
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), u"116"_s);
        // This time only the path changes, and the options must still read as empty at the end.
        Control<QLineEdit>(dialog, 1003)->setText(u"/opt/jdk/bin/javac"_s);
        Control<QPushButton>(dialog, 1)->click();
    });
    EXPECT_TRUE(ConfigureJavaTool(nullptr, profile, compile));
    EXPECT_EQ(JavaToolPath(profile, compile), u"/opt/jdk/bin/javac"_s);

    // Both fields are changed before Stop, so the checks below cover the path and the options
    // alike.
    AnswerNextDialog([](QDialog& dialog) {
        Control<QLineEdit>(dialog, 1003)->setText(u"/elsewhere/javac"_s);
        Control<QLineEdit>(dialog, 1002)->setText(u"-g"_s);
        Control<QPushButton>(dialog, 2)->click();
    });
    EXPECT_FALSE(ConfigureJavaTool(nullptr, profile, compile));
    EXPECT_EQ(JavaToolPath(profile, compile), u"/opt/jdk/bin/javac"_s);
    EXPECT_EQ(JavaToolOptions(profile, compile), QString());
}

// What the user types in a tool's dialog comes back as typed the next time:
// options wholly in quotes (the profile takes one pair of quotes off a value)
// and, for the tools that run a program, the program's own parameters over
// several lines (a profile value holds one line).
TEST(ConfigureJavaTool, WhatContinueStoresComesBackAsTyped)
{
    platform::Profile profile;
    // The tools share one profile, so a value kept under a key common to two tools would show up
    // in the wrong dialog.
    for (const CJavaTool& tool : JavaTools()) {
        SCOPED_TRACE(tool.key.toString().toStdString());
        const QString options = u"\"-Dgreeting=hello world\""_s;
        // The tool's key on the second line makes each tool's text different.
        const QString parameters = u"--name \"two words\"\n"_s + tool.key.toString();
        AnswerNextDialog([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, 1002)->setText(options);
            auto* programParameters = Control<QPlainTextEdit>(dialog, 1101);
            ASSERT_EQ(programParameters != nullptr, tool.runsProgram);
            if (programParameters) {
                // Empty at first opening, even after other tools have stored theirs.
                EXPECT_TRUE(programParameters->toPlainText().isEmpty());
                programParameters->setPlainText(parameters);
            }
            Control<QPushButton>(dialog, 1)->click();
        });
        EXPECT_TRUE(ConfigureJavaTool(nullptr, profile, tool));
        EXPECT_EQ(JavaToolOptions(profile, tool), options);
        // The commands run the tool with them, each line of the parameters
        // further arguments.
        EXPECT_EQ(FindJavaTool(tool.key), &tool);
        // The stored line break comes out as a space when the tool is run, while the quotes around
        // "two words" stay and keep it one argument. Tools that run no program give empty text.
        EXPECT_EQ(JavaToolParameters(profile, tool),
            tool.runsProgram ? u"--name \"two words\" "_s + tool.key.toString() : QString());

        // Stop keeps what Continue stored, the second time too.
        for (int round = 0; round < 2; ++round) {
            AnswerNextDialog([&](QDialog& dialog) {
                // The second round reads the value again after a Stop, so a quote lost on loading
                // or a write by Stop would show here.
                EXPECT_EQ(Control<QLineEdit>(dialog, 1002)->text(), options);
                if (auto* programParameters = Control<QPlainTextEdit>(dialog, 1101)) {
                    EXPECT_EQ(programParameters->toPlainText(), parameters);
                    programParameters->setPlainText(u"dropped by Stop"_s);
                }
                Control<QPushButton>(dialog, 2)->click();
            });
            EXPECT_FALSE(ConfigureJavaTool(nullptr, profile, tool));
        }
    }
}
