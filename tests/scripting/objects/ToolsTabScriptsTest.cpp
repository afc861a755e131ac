// A folder tab over a Tools folder of real scripts (the Tools tab lists no
// script dialogs unless an editor kind opens them, so the tab adds them):
// selecting a file tells onScriptSelected.script, a double-click or "Run"
// runs a script's DoCommand or opens a script dialog, "Run Batch" runs
// DoCommand on a thread of its own.

#include "ObjectsTestSupport.h"
#include "base/FolderLayout.h"
#include "documents/DocumentLinks.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"
#include "support/TreeItems.h"
#include "workspace/panel/FolderTreeView.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::ChildItem;
using testsupport::PumpUntil;
using testsupport::WriteFile;

namespace {

// Each script logs what ran it: a command its id (-1 on a thread of its own).
const QByteArray CommandScript = "!!script\n" + ScriptLogFunction().toUtf8()
    + "function DoCommand(id, data) { log(\"command \" + id); }\n"
      "!!/script\n";
const QByteArray SelectedScript = "!!script\n" + ScriptLogFunction().toUtf8()
    + "function OnNotify(path) { log(\"selected \" + path); }\n"
      "!!/script\n";

class ToolsTabScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tools.isValid());
        WriteFile(Tool(u"Hello.script"_s), CommandScript);
        WriteFile(Tool(u"Form.dscript"_s), "<html><body>form</body></html>");
        WriteFile(Tool(u"EventHandlers/Updates/onScriptSelected.script"_s), SelectedScript);
        CFolderLayout layout = CFolderLayout::Current();
        layout.tools = m_tools.path();
        CFolderLayout::Publish(layout);
        CDocumentLinks links = m_previousLinks;
        links.openScriptDialog = [this](const QString& path) { m_dialogs << path; };
        SetDocumentLinks(std::move(links));
        TakeLog();
    }
    void TearDown() override { SetDocumentLinks(m_previousLinks); }

    QString Tool(const QString& relative) const { return m_tools.filePath(relative); }

    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_tools;
    CDocumentLinks m_previousLinks = DocumentLinks();
    QStringList m_dialogs;
};

TEST_F(ToolsTabScripts, SelectingDoubleClickingAndTheMenuRunTheScripts)
{
    CFolderTreeView view(u"Scripts"_s);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(view.Load(u"Scripts"_s, u".dscript"_s, m_tools.path(), 0));
    const QPersistentModelIndex root = testsupport::TopItem(view);
    ASSERT_TRUE(PumpUntil(
        [&] { return ChildItem(root, u"Hello"_s).isValid() && ChildItem(root, u"Form"_s).isValid(); }));
    const QModelIndex folder = ChildItem(root, u"EventHandlers"_s);
    ASSERT_TRUE(folder.isValid());

    // A file made current tells the script its path; a folder does not.
    view.setCurrentIndex(folder);
    view.setCurrentIndex(ChildItem(root, u"Hello"_s));
    EXPECT_EQ(TakeLog(), u"selected "_s + Tool(u"Hello.script"_s) + u'\n');

    // Enter on a script runs its command; on a script dialog it opens the dialog.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(TakeLog(), u"command 0\n"_s);
    view.setCurrentIndex(ChildItem(root, u"Form"_s));
    TakeLog();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(m_dialogs, QStringList({ Tool(u"Form.dscript"_s) }));
    EXPECT_TRUE(TakeLog().isEmpty()) << "the dialog is no command";

    // The menu's Run does the same; Run Batch runs the command on a thread of its own.
    QMenu menu;
    view.FillContextMenu(menu, ChildItem(root, u"Hello"_s));
    menu.findChild<QAction*>(u"40165"_s)->trigger();
    EXPECT_EQ(TakeLog(), u"command 0\n"_s);
    // Waiting only looks at the log: taking it while the thread writes could
    // remove the line between the read and the removal.
    menu.findChild<QAction*>(u"40178"_s)->trigger();
    ASSERT_TRUE(PumpUntil([] { return GetScriptGlobal(u"log"_s).has_value(); }))
        << m_environment.OutputText().toStdString();
    EXPECT_EQ(TakeLog(), u"command -1\n"_s);
}

} // namespace
