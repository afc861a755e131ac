#include "FrameDocumentsFixture.h"
#include "base/FolderLayout.h"
#include "mainframe/ScriptCommands.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/application/Command.h"

#include <QMdiArea>
#include <functional>

using namespace Qt::StringLiterals;

// Closing a changed file by a key: whichever key closes it, the user is asked
// before the file is written. Ctrl held alone is the one way to save
// without the question. Real keys reach a real main window.

namespace {

class CloseQuestion : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        RegisterScriptEngines();
        m_layout = CFolderLayout::Current();
        CFolderLayout layout = m_layout;
        layout.tools = m_dir.filePath(u"Tools"_s);
        CFolderLayout::Publish(layout);
        m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        DeleteAllScriptCacheEntries();
        CFolderLayout::Publish(m_layout);
        FrameDocumentsFixture::TearDown();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QApplication::setActiveWindow(m_frame.get());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        Settle();
    }
    // A script command on the key, as a user's own hot key runs it.
    void AddHotKeyScript(const QString& accelerator, const QByteArray& body)
    {
        const QString path = m_dir.filePath(u"Tools/Close.script"_s);
        testsupport::WriteFile(
            path, "!!script\nfunction DoCommand(id, data) {\n" + body + "\n}\n!!/script\n");
        const platform::DispatchRef<CXCommand> command(
            new CXCommand(path + u":1"_s, path, u"Closes"_s, u"Closes"_s));
        ASSERT_TRUE(command->SetAccelerator(accelerator));
        ASSERT_TRUE(m_frame->ScriptCommands().RegisterScriptCommand(command));
    }

    CFolderLayout m_layout;
};

} // namespace

TEST_F(CloseQuestion, EveryCloseKeyAsksAndNoKeepsTheFileAsItWas)
{
    AddHotKeyScript(u"Ctrl+Shift+K"_s, "getActiveEditor().close(true, true);");
    const std::pair<const char*, std::function<void()>> routes[] = {
        { "Ctrl+W", [this] { Press(Qt::Key_W, Qt::ControlModifier); } },
        { "Ctrl+F4", [this] { Press(Qt::Key_F4, Qt::ControlModifier); } },
        { "a script's hot key", [this] { Press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier); } },
    };
    for (const auto& [name, close] : routes) {
        SCOPED_TRACE(name);
        CSourceDoc* document = OpenFile(u"page.html"_s);
        ASSERT_NE(document, nullptr);
        SetLine(*document, 0, u"edited"_s);
        m_boxes.asked.clear();
        m_boxes.answers = { platform::IDNO };
        close();
        ASSERT_EQ(m_boxes.asked.size(), 1);
        EXPECT_TRUE(m_boxes.asked.first().startsWith(u"Save changes to page.html"_s));
        EXPECT_EQ(m_manager->FindOpenDocument(PathOf(u"page.html"_s)), nullptr);
        EXPECT_EQ(Read(PathOf(u"page.html"_s)), "text of page.html\n");
    }
}

TEST_F(CloseQuestion, CtrlHeldAloneSavesWithoutAskingAfterACloseKeyWasReleased)
{
    CSourceDoc* first = OpenFile(u"one.txt"_s);
    ASSERT_NE(first, nullptr);
    SetLine(*first, 0, u"one edited"_s);
    // The question comes, and Cancel keeps the window.
    m_boxes.answers = { platform::IDCANCEL };
    Press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(m_boxes.asked.size(), 1);
    ASSERT_NE(m_manager->FindOpenDocument(PathOf(u"one.txt"_s)), nullptr);
    // Ctrl again, alone, while the window closes: saved without a question.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
    WindowOf(first)->close();
    QTest::keyRelease(focus, Qt::Key_Control, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(m_boxes.asked.size(), 1);
    EXPECT_EQ(Read(PathOf(u"one.txt"_s)), "one edited\n");
}
