#include "documents/CrashCopies.h"

#include "documents/DocManager.h"
#include "documents/DocumentTestSupport.h"
#include "documents/SafeSaveFile.h"
#include "documents/SessionBackups.h"
#include "documents/SourceDoc.h"
#include "documents/SwapCopies.h"
#include "platform/CrashHandler.h"

#include <QDir>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

void WriteThroughNull()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

class CrashCopiesTest : public DocumentTest {
protected:
    QString Root() const { return m_layout.Layout().data + u"/Backup"_s; }
    QString Log() const { return m_layout.Layout().data + u"/crash.log"_s; }
    // The child's set-up, as the program's start-up makes it.
    void InstallHandler() const
    {
        platform::InstallCrashHandler();
        platform::SetCrashLogFile(Log());
        CCrashCopies::Prepare(Root(), m_manager->Templates());
    }
    CSourceDoc* Untitled(const QString& extension)
    {
        return dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(extension));
    }
    // The copies the next start would offer, by name.
    std::map<QString, QByteArray> Offered() const
    {
        std::map<QString, QByteArray> offered;
        for (const CSessionBackup& backup : CSessionBackups(Root()).Pending())
            offered[backup.name] = Read(backup.copy);
        return offered;
    }
};

} // namespace

// Every changed document, named or never saved, plain or with long edited
// lines stored as pieces, Latin-1 or UTF-16, any line break: its copy holds
// the editor's text byte for byte in UTF-8, under the name the user knows
// it by (for a rescued text never saved, the file it came from); a document
// without changes gets none.
TEST_F(CrashCopiesTest, ACrashLeavesTheTextOfEveryChangedDocument)
{
    CSourceDoc* named = Open(Write(u"named.txt"_s, "saved text\nline two\n"));
    ASSERT_NE(Open(Write(u"unchanged.txt"_s, "as on disk\n")), nullptr);
    CSourceDoc* crlf = Open(Write(u"windows.html"_s, "<p>\r\nold</p>\r\n"));
    const QByteArray longLine(3 * CTextLine::GapLength, 'x');
    CSourceDoc* pieces = Open(Write(u"long.txt"_s, longLine + "\n" + longLine));
    CSourceDoc* untitled = Untitled(u".js"_s);
    CSourceDoc* rescued = Untitled(u".txt"_s);
    ASSERT_TRUE(named && crlf && pieces && untitled && rescued);
    rescued->ProposeSaveFile(PathOf(u"read-only.txt"_s));
    SetLine(*rescued, 0, u"rescued text"_s);
    SetLine(*named, 0, u"changed: äß € \U0001D11E"_s);
    SetLine(*crlf, 1, u"new</p>"_s);
    // Keys in the middle of the long lines: their text becomes pieces, one Latin-1, one UTF-16.
    pieces->TextModel().InsertInLine({ 0, CTextLine::GapLength + 7 }, u"ä Latin-1");
    pieces->TextModel().InsertInLine({ 0, 100 }, u"another");
    pieces->TextModel().InsertInLine({ 1, 2 * CTextLine::GapLength }, u"€ wide");
    untitled->TextModel().InsertText(u"\xFEFF"
                                     u"var neverSaved;\nline 2"_s,
        { 0, 0 });
    ASSERT_TRUE(named->IsModified() && crlf->IsModified() && pieces->IsModified() && untitled->IsModified());
    const std::map<QString, QByteArray> expected = {
        { named->GetPathName(), named->Text().toUtf8() },
        { crlf->GetPathName(), crlf->Text().toUtf8() },
        { pieces->GetPathName(), pieces->Text().toUtf8() },
        // U+FEFF first: the mark keeps the character, which a reader takes for the mark.
        { untitled->DefaultSaveName(), "\xEF\xBB\xBF" + untitled->Text().toUtf8() },
        { PathOf(u"read-only.txt"_s), rescued->Text().toUtf8() },
    };
    ASSERT_TRUE(untitled->DefaultSaveName().endsWith(u".js"_s));
    ASSERT_TRUE(crlf->Text().contains(u"\r\nnew</p>\r\n"_s));

    EXPECT_EXIT(
        {
            InstallHandler();
            WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");

    EXPECT_EQ(Offered(), expected);
    const QByteArray log = Read(Log());
    EXPECT_TRUE(log.contains("Crash: 5 copies of unsaved changes written to \"" + Root().toUtf8() + "/"))
        << log.constData();
    // The copies are read-only, as those of an ended session.
    for (const CSessionBackup& backup : CSessionBackups(Root()).Pending())
        EXPECT_FALSE(QFile::permissions(backup.copy) & QFileDevice::WriteOwner) << backup.copy.toStdString();
}

// Two crashes: each leaves a folder of its own, and the first's copies stay.
TEST_F(CrashCopiesTest, ASecondCrashKeepsTheCopiesOfTheFirst)
{
    CSourceDoc* document = Untitled(u".txt"_s);
    ASSERT_NE(document, nullptr);
    const QString name = document->DefaultSaveName();
    std::vector<QByteArray> texts;
    for (const QString& text : { u"first crash"_s, u"second crash"_s }) {
        SetLine(*document, 0, text);
        texts.push_back(document->Text().toUtf8());
        EXPECT_EXIT(
            {
                InstallHandler();
                std::abort();
            },
            testing::KilledBySignal(SIGABRT), "");
    }
    const std::vector<CSessionBackup> pending = CSessionBackups(Root()).Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_NE(QFileInfo(pending[0].copy).absolutePath(), QFileInfo(pending[1].copy).absolutePath());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i].name, name);
        EXPECT_EQ(Read(pending[i].copy), texts[i]);
    }
}

// Words a view holds that are not in the document's text (the page of the
// visual editor) cannot be read in the handler: the running session's copy,
// which holds them, is kept for the next start instead of being dropped as
// older than the handler's own.
TEST_F(CrashCopiesTest, TheRunningCopiesStayWhenAViewHoldsWordsTheHandlerCannotRead)
{
    CSourceDoc* page = Open(Write(u"page.html"_s, "<p>stored</p>\n"));
    ASSERT_NE(page, nullptr);
    CPageStandIn view;
    page->AddView(&view);
    ASSERT_TRUE(page->IsModified());
    CSwapCopies swap(Root(), std::chrono::hours(1));
    swap.Pass();
    swap.WaitForWriter();
    ASSERT_FALSE(swap.Folder().isEmpty());

    EXPECT_EXIT(
        {
            InstallHandler();
            WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");

    page->RemoveView(&view);
    // This process plays the program the crash ended: its copies are what
    // the next start finds, once the session's lock is gone with it.
    EXPECT_TRUE(QFileInfo::exists(swap.Folder() + u'/' + CSessionBackups::IndexName.toString()));
    QStringList texts;
    for (const QString& file : QDir(swap.Folder()).entryList(QDir::Files))
        texts << QString::fromUtf8(Read(swap.Folder() + u'/' + file));
    // Written as the file is: its final line break too.
    EXPECT_TRUE(texts.contains(u"typed in the page\n"_s)) << texts.join(u" | "_s).toStdString();
}

// A crash in the middle of a save: the file keeps its old text whole (the
// save writes beside it and renames only at the end), and the copy holds the new.
TEST_F(CrashCopiesTest, ACrashHalfwayThroughASaveLeavesTheOldFileWhole)
{
    const QString path = Write(u"story.txt"_s, "old text\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"new text, longer than the old"_s);
    const QByteArray text = document->Text().toUtf8();
    EXPECT_EXIT(
        {
            InstallHandler();
            CSafeSaveFile file;
            if (file.OpenForSave(path, text.size(), CSafeSaveFile::Mode::Safe)
                && file.Write(QByteArrayView(text).first(text.size() / 2)))
                WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(Read(path), "old text\n");
    const std::map<QString, QByteArray> expected = { { path, text } };
    EXPECT_EQ(Offered(), expected);
}
