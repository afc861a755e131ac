// The file events of the program's own event-script tree, run against real
// documents of a main window: the default-directory script that names the
// folder a file dialog starts in and hears of every file opened or chosen,
// and the document kinds' tab sizes that script errors and the checker use.

#include "EditorObjectsFixture.h"
#include "base/FileChoosers.h"
#include "base/Utilities.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

class FileEventScripts : public EditorObjects {
protected:
    ~FileEventScripts() override { CLanternDocManager::SetFileDialogAnswerer(nullptr); }

    QString DirectoryScript() const
    {
        return PathOf(u"Tools/EventHandlers/Directory/onDefaultDirectory.script"_s);
    }
    // A default-directory script that logs what it is asked and told, and
    // answers `folder` for every key.
    void WriteDirectoryScript(const QString& folder) const
    {
        testsupport::WriteFile(DirectoryScript(),
            (u"!!script\n"_s + ScriptLogFunction()
                + u"function OnEvent(key, path) { log(\"start \" + key + \" \" + path); return \""_s + folder
                + u"\"; }\nfunction OnNotify(path) { log(\"chosen \" + path); }\n!!/script\n"_s)
                .toUtf8());
    }
    // Answers the next modal folder chooser: notes where it starts and picks `choice`.
    static void AnswerFolderChooser(QString* startFolder, const QString& choice)
    {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            *startFolder = dialog->directory().absolutePath();
            dialog->selectFile(choice);
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    // The folder the Save As dialog of the document starts in; the dialog is cancelled.
    static QString SaveAsStartFolder(CSourceDoc& document)
    {
        QString folder;
        CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            return false;
        });
        document.OnFileSaveAs();
        return folder;
    }
};

} // namespace

TEST_F(FileEventScripts, TheDefaultDirectoryScriptChoosesWhereDialogsStartAndHearsOfChosenFiles)
{
    const QString start = PathOf(u"start here"_s);
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(PathOf(u"site"_s)));
    WriteDirectoryScript(start);

    // Every file the document manager opens is told to the script.
    CSourceDoc* document = OpenFile(u"notes.txt"_s, "some notes\n");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(TakeLog(), u"chosen "_s + PathOf(u"notes.txt"_s) + u'\n');

    // Save As of a file on disk asks it for the purpose "save as".
    EXPECT_EQ(SaveAsStartFolder(*document), start);
    EXPECT_EQ(TakeLog(), u"start save as "_s + PathOf(u"notes.txt"_s) + u'\n');

    // The Host's folder chooser starts where the script says, under the
    // script's key, and the chosen folder is told back.
    QString chooserStart;
    AnswerFolderChooser(&chooserStart, PathOf(u"site"_s));
    EXPECT_EQ(Run(u"JScript"_s,
                  JScript(u"log(\"picked \" + Host.chooseDirectory(\"Pick\", \"\", \"site key\"));"_s)),
        u"start site key \nchosen "_s + PathOf(u"site"_s) + u"\npicked "_s + PathOf(u"site"_s) + u'\n');
    EXPECT_EQ(chooserStart, start);

    // A script that answers no folder leaves the dialog where it would start anyway.
    WriteDirectoryScript(QString());
    InvalidateCachedScript(DirectoryScript());
    EXPECT_EQ(SaveAsStartFolder(*document), m_dir.path());
    EXPECT_EQ(TakeLog(), u"start save as "_s + PathOf(u"notes.txt"_s) + u'\n');
}

TEST_F(FileEventScripts, WithoutTheDefaultDirectoryScriptDialogsStartAsBefore)
{
    CSourceDoc* document = OpenFile(u"plain.txt"_s, "text\n");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(SaveAsStartFolder(*document), m_dir.path());
    EXPECT_EQ(TakeLog(), QString());
}

TEST_F(FileEventScripts, AFilesTabSizeIsItsKindsOnEveryThread)
{
    auto* java = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".java"_s));
    ASSERT_NE(java, nullptr);
    CTemplateTabSettings tabs = java->TabSettings();
    tabs.tabWidth = 2;
    java->SetTabSettings(tabs);
    const int global = GetTabSizeForFile(QString());
    ASSERT_NE(global, 2);
    EXPECT_EQ(GetTabSizeForFile(u"/src/Main.java"_s), 2);
    EXPECT_EQ(GetTabSizeForFile(u"/src/no-kind.qqq"_s), global);

    // Script errors are reported from the script's own thread.
    std::atomic<int> fromWorker { 0 };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        fromWorker = GetTabSizeForFile(u"/src/Other.java"_s);
        done = true;
    });
    MessageHub::WaitPumping([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(fromWorker.load(), 2);
}

namespace {

// A configure-editor script that logs its name, the editor's tab width and the
// text it was given, with its line breaks written out.
QByteArray ConfigureScript(const QString& name)
{
    return (u"!!script\n"_s + ScriptLogFunction() + u"function OnNotify(editor, text) { log(\""_s + name
        + u" \" + editor.tabWidth + \" [\" + text.replace(/\\r/g, \"\\\\r\").replace(/\\n/g, \"\\\\n\") + \"]\"); }\n!!/script\n"_s)
        .toUtf8();
}

} // namespace

TEST_F(FileEventScripts, TheConfigureScriptGetsTheEditorAndTheFirstCharactersOfEveryLoad)
{
    testsupport::WriteFile(
        PathOf(u"Tools/EventHandlers/File/onConfigureEditor.script"_s), ConfigureScript(u"any"_s));
    testsupport::WriteFile(
        PathOf(u"Tools/EventHandlers/Text file/onConfigureEditor.script"_s), ConfigureScript(u"text"_s));

    // A kind without a script of its own runs the one of every file.
    CSourceDoc* java = OpenFile(u"Short.java"_s, "class A {}\r\nint x;\r\n");
    ASSERT_NE(java, nullptr);
    EXPECT_EQ(TakeLog(), u"any 4 [class A {}\\r\\nint x;\\r\\n]\n"_s);

    // The kind's own script comes first; only 128 characters are given.
    const QByteArray line = QByteArray(100, 'a') + '\n';
    CSourceDoc* text = OpenFile(u"long.txt"_s, line + line);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(TakeLog(), u"text 4 ["_s + QString(100, u'a') + u"\\n"_s + QString(27, u'a') + u"]\n"_s);

    // Reading the file again builds its lines again: the script runs again.
    testsupport::WriteFile(PathOf(u"long.txt"_s), "caf\xc3\xa9 \xe2\x82\xac\n");
    ASSERT_TRUE(text->ReloadFromDisk());
    EXPECT_EQ(TakeLog(), u"text 4 [caf\u00e9 \u20ac\\n]\n"_s);

    // The text ends at the first NUL; an empty file gives an empty text.
    ASSERT_NE(OpenFile(u"nul.txt"_s, QByteArray("ab\0cd\n", 6)), nullptr);
    EXPECT_EQ(TakeLog(), u"text 4 [ab]\n"_s);
    ASSERT_NE(OpenFile(u"empty.txt"_s, QByteArray()), nullptr);
    EXPECT_EQ(TakeLog(), u"text 4 []\n"_s);
}
