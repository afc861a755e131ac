/*
 * Drives HTML documents through the same command calls as the editor and judges them by the
 * frame's output, the stored settings and the file a fake browser leaves behind. Commands that
 * open a dialog run it modally inside the call, so a test queues its answer first and sends the
 * command afterwards. The fixture resets the settings, which outlive a single test. The last two
 * tests need no document and run without the fixture.
 */
#include "checker/HtmlDoc.h"

#include "base/HelperPreferences.h"
#include "checker/CheckerDialogs.h"
#include "checker/HtmlDocSettings.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorsView.h"
#include "editor/EditorTestSupport.h"
#include "platform/ModalDialog.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Answers the next modal dialog once it shows: the action finds its controls
// by their ids and closes it.
void AnswerNextDialog(std::function<void(QDialog&)> answer)
{
    // The zero timer fires when an event loop next runs, which is the loop of the dialog the
    // following command opens. The answer is moved into the lambda because this function has
    // returned by then.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

template <class Widget> Widget* Control(QDialog& dialog, int id)
{
    // Looks for a child whose object name is the id in decimal, such as "1131". A wrong id or
    // widget class gives null, and callers use the result unchecked.
    return dialog.findChild<Widget*>(QString::number(id));
}

class HtmlDocTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        SetHtmlDocSettingsLink({});
        SetSyntaxCheckOptions({});
        SetHtmlBrowserPath({});
        SetShowCommandInfo(false);
    }
    void TearDown() override
    {
        SetShowCommandInfo(false);
        SetHtmlBrowserPath({});
        EditorTest::TearDown();
    }

    CHtmlDoc* OpenPage(const QString& name, const QByteArray& text)
    {
        // ASSERT_NE cannot be used in a function that returns a value, so a failed cast is only
        // recorded here and each caller has to stop on null itself.
        auto* page = dynamic_cast<CHtmlDoc*>(Open(Write(name, text)));
        EXPECT_NE(page, nullptr) << "an HTML file opens as an HTML document";
        return page;
    }

    // A browser that writes the folder it runs in and its arguments, one per line, to a file.
    QString FakeBrowser(const QString& record)
    {
        // The script writes under a temporary name and renames at the end, so the record never
        // exists half written: WaitForRecord tests only for its existence. The blank in the
        // script's name also covers browser paths with spaces.
        const QString path = Write(u"bin/fake browser"_s,
            u"#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '%1.tmp'\nmv '%1.tmp' '%1'\n"_s
                .arg(record)
                .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static QStringList WaitForRecord(const QString& record)
    {
        // Waits at most 500 times 10 ms, about 5 seconds, with events still handled. The first
        // line returned is the browser's folder and the arguments follow; an empty argument would
        // be lost with the skipped empty lines.
        for (int i = 0; i < 500 && !QFileInfo::exists(record); ++i)
            QTest::qWait(10);
        return QString::fromUtf8(testsupport::ReadFile(record)).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(HtmlDocTest, CheckSyntaxAndF6CheckTheTextInTheEditorThroughTheView)
{
    CHtmlDoc* page = OpenPage(u"page.html"_s, "<HTML>\n<BODY>\n<B>x</I>\n");
    ASSERT_NE(page, nullptr);
    CEditorsView* view = MakeView(page);
    for (const int command : { CHtmlDoc::CheckSyntaxCommand, CHtmlDoc::CompileCommand }) {
        // Without this the second round would still see the first command's lines, and startsWith
        // would prove nothing about F6.
        m_frame.ForgetOutput();
        ASSERT_TRUE(view->UpdateCommand(command).has_value());
        EXPECT_TRUE(view->UpdateCommand(command)->enabled);
        ASSERT_TRUE(view->OnCommand(command));
        const QString output = m_frame.Output();
        EXPECT_TRUE(output.startsWith(u"## Begin Syntax Check\n"_s)) << output.toStdString();
        EXPECT_TRUE(output.contains(u"page.html\" Line 3: Unmatched '</I>' tag found"_s))
            << output.toStdString();
        EXPECT_TRUE(output.endsWith(u"## End Syntax Check\n"_s)) << output.toStdString();
    }
    // The check reads the text as it stands in the editor, after saving it.
    SetSourceLine(*page, 2, u"<B>x</B>"_s);
    m_frame.ForgetOutput();
    view->OnCommand(CHtmlDoc::CheckSyntaxCommand);
    EXPECT_FALSE(m_frame.Output().contains(u"Unmatched"_s));
    EXPECT_FALSE(page->IsModified());
}

TEST_F(HtmlDocTest, ConfigureStoresAllSixSwitchesOnOkAndNoneOnCancel)
{
    CHtmlDoc* page = OpenPage(u"page.html"_s, "<HTML>\n");
    ASSERT_NE(page, nullptr);
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Configure"_s);
        Control<QCheckBox>(dialog, 1131)->setChecked(true); // Object model
        Control<QCheckBox>(dialog, 1127)->setChecked(false); // Function calls
        dialog.reject();
    });
    page->OnCommand(CHtmlDoc::ConfigureCommand);
    // Two boxes were changed before the reject, so equality with the defaults shows that neither
    // change got through.
    EXPECT_EQ(GetSyntaxCheckOptions(), CSyntaxCheckOptions {});

    AnswerNextDialog([](QDialog& dialog) {
        Control<QCheckBox>(dialog, 1131)->setChecked(true);
        dialog.accept();
    });
    page->OnCommand(CHtmlDoc::ConfigureCommand);
    // Starts from the defaults and changes one switch, so the comparison also fails if OK alters a
    // switch that was not touched.
    CSyntaxCheckOptions expected;
    expected.objectModel = true;
    EXPECT_EQ(GetSyntaxCheckOptions(), expected);
    m_frame.ForgetOutput();
    page->OnCommand(CHtmlDoc::CheckSyntaxCommand);
    // The stored switch must reach the next check: with the object model on, the dump follows the
    // check and its end line comes last.
    EXPECT_TRUE(m_frame.Output().endsWith(u"## End of Object Model Dump\n"_s));
}

TEST_F(HtmlDocTest, RunBrowserStartsTheBrowserOnThePageInItsFolder)
{
    CHtmlDoc* page = OpenPage(u"my pages/a page.html"_s, "<HTML>\n");
    ASSERT_NE(page, nullptr);
    // The command needs both a path and an existing file at that path; the three steps go through
    // no path, a path without a file, and a real script.
    EXPECT_FALSE(page->UpdateCommand(CHtmlDoc::RunBrowserCommand)->enabled) << "no browser set";
    SetHtmlBrowserPath(PathOf(u"bin/missing"_s));
    EXPECT_FALSE(page->UpdateCommand(CHtmlDoc::RunBrowserCommand)->enabled) << "no browser file";
    const QString record = PathOf(u"record.txt"_s);
    SetHtmlBrowserPath(FakeBrowser(record));
    EXPECT_TRUE(page->UpdateCommand(CHtmlDoc::RunBrowserCommand)->enabled);

    const QString workingFolder = QDir::currentPath();
    page->OnCommand(CHtmlDoc::RunBrowserCommand);
    // The page's path has blanks in folder and name, yet must arrive as one argument, after the
    // line with the folder.
    EXPECT_EQ(WaitForRecord(record), QStringList({ PathOf(u"my pages"_s), page->GetPathName() }));
    EXPECT_EQ(QDir::currentPath(), workingFolder) << "the program's own folder stays";
    EXPECT_EQ(m_frame.Output(), u"Starting browser\r\n"_s);
}

TEST_F(HtmlDocTest, RunBrowserDialogsCanChangeOrStopTheStart)
{
    CHtmlDoc* page = OpenPage(u"page.html"_s, "<HTML>\n");
    ASSERT_NE(page, nullptr);
    const QString record = PathOf(u"record.txt"_s);
    const QString browser = FakeBrowser(record);
    SetHtmlBrowserPath(browser);
    // Turns on the two dialogs that the previous test ran without.
    SetShowCommandInfo(true);

    // Stop in the first dialog stops the command.
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Run Browser"_s);
        dialog.reject();
    });
    page->OnCommand(CHtmlDoc::RunBrowserCommand);
    EXPECT_EQ(m_frame.Output(), QString());

    // A test file that does not exist is reported and nothing starts.
    AnswerNextDialog([this](QDialog& dialog) {
        Control<QLineEdit>(dialog, 1001)->setText(PathOf(u"nothing.html"_s));
        dialog.accept();
    });
    page->OnCommand(CHtmlDoc::RunBrowserCommand);
    EXPECT_EQ(m_frame.Output(), u"Error: \"%1\" file does not exist\n"_s.arg(PathOf(u"nothing.html"_s)));

    // Continue, then Stop in the final dialog: nothing starts.
    m_frame.ForgetOutput();
    // The second answer is queued only after the first dialog is accepted, so its timer fires in
    // the final dialog's loop. Queued side by side, both could fire on the first dialog.
    AnswerNextDialog([](QDialog& dialog) {
        dialog.accept();
        AnswerNextDialog([](QDialog& last) {
            EXPECT_EQ(last.windowTitle(), u"Final Command Line Parameters"_s);
            last.reject();
        });
    });
    page->OnCommand(CHtmlDoc::RunBrowserCommand);
    EXPECT_EQ(m_frame.Output(), QString());

    // Continue twice, with other parameters in the final dialog.
    AnswerNextDialog([](QDialog& dialog) {
        dialog.accept();
        AnswerNextDialog([](QDialog& last) {
            // The edited line replaces the page argument and is split again: the quotes keep "with
            // blank.html" together, giving two arguments.
            Control<QLineEdit>(last, 1103)->setText(u"--new-window \"with blank.html\""_s);
            last.accept();
        });
    });
    page->OnCommand(CHtmlDoc::RunBrowserCommand);
    // No earlier run started the browser, so no old record can end this wait too soon.
    EXPECT_EQ(WaitForRecord(record),
        QStringList(
            { QFileInfo(page->GetPathName()).absolutePath(), u"--new-window"_s, u"with blank.html"_s }));
    EXPECT_EQ(GetHtmlBrowserPath(), browser);
}

TEST(CHtmlDoc, ArgumentsJoinIntoALineThatSplitsBackIntoThem)
{
    // Covers a blank, plain text, quotes and a tab, because splitCommand breaks at white space
    // outside quotes and removes plain quotes.
    const QStringList arguments = { u"/pages/a page.html"_s, u"plain"_s, u"say \"hi\""_s, u"tab\there"_s };
    EXPECT_EQ(QProcess::splitCommand(CHtmlDoc::JoinArguments(arguments)), arguments);
}

TEST(CheckerDialogs, ALocateDialogGoesWithTheWindowUnderIt)
{
    // Run Browser stands over whichever window was active; that window goes
    // away while "..." has a file dialog open: all of them go, freed once.
    QPointer<QWidget> window = new QWidget;
    window->show();
    platform::ModalDialog<CRunBrowserDialog> dialog(u"page.html"_s, u"browser"_s, window.data());
    QTimer closer;
    // The timer repeats because the file dialog appears only after the click below, inside a
    // nested loop. The QPointer is null after the delete, so later ticks do nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window && qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            delete window.data();
    });
    closer.start(10);
    QPushButton* locate = dialog->findChild<QPushButton*>();
    ASSERT_TRUE(locate);
    EXPECT_EQ(locate->text(), u"..."_s);
    // Returns only once the file dialog's loop has ended. By then the window has taken its
    // children along, so locate must not be used again and the dialog is only asked whether it
    // still exists.
    locate->click();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(dialog);
}
