// The first keys a user presses in a freshly started program, while the
// splash window still shows: the main window's shortcuts work as soon as
// typing does. The program runs in this process from a copy of its folder,
// started with a file as from the command line.

#include "InProcessProgram.h"
#include "app/IdeApp.h"
#include "editor/SourceEdit.h"
#include "mainframe/MainFrame.h"
#include "platform/MessageBox.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(FirstKeys, ShortcutsWorkFromTheFirstKeystrokeWhileTheSplashShows)
{
    InProcessProgramFolder folder;
    const QString file = folder.Root() + u"/notes.txt"_s;
    testsupport::WriteFile(file, "hello\n");
    // A question the start may ask (a session to recover, a tip) is answered
    // No, so nothing but the user's keys changes the file.
    platform::ScopedMessageBoxAnswerer answerer(
        [](const QString&, unsigned, const QString&) { return platform::IDNO; });
    CIdeApp app;
    folder.Publish();
    ASSERT_TRUE(app.InitInstance({ file }));
    ASSERT_TRUE(app.HasSplashWindow()) << "a start with a file shows the splash window";
    Settle();
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<CSourceEdit*>(typing), nullptr) << "typing goes to the file's editor";
    EXPECT_EQ(QApplication::activeWindow(), app.MainFrame()) << "the splash window never takes the keyboard";

    QTest::keyClick(typing, Qt::Key_Y);
    QTest::keyClick(typing, Qt::Key_S, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(testsupport::ReadFile(file), "yhello\n") << "Ctrl+S right after the first keystroke saves";
    EXPECT_FALSE(app.HasSplashWindow()) << "the first key ends the splash window";
    EXPECT_EQ(QApplication::activeWindow(), app.MainFrame());

    // The menus' keys too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    Settle();
    QMenu* file_menu = app.MainFrame()->menuBar()->actions().constFirst()->menu();
    ASSERT_NE(file_menu, nullptr);
    EXPECT_TRUE(file_menu->isVisible()) << "Alt+F opens the File menu";
    file_menu->close();

    app.MainFrame()->EndSession();
    app.ExitInstance(0);
}
