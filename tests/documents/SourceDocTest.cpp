/*
 * Follows a source document through loading, editing, saving, outside changes, automatic saves and
 * backup copies. The usual path is to write a file, open it, change a line, save it in one of
 * several ways and compare the bytes on disk with the expected ones. Questions do not reach a
 * user: message boxes take their answers from m_boxes.answers and are recorded in m_boxes.asked,
 * while the file dialog and the changed-file dialog call answerers. An answer has to be in place
 * before the call that asks.
 */
#include "documents/SourceDoc.h"

#include "base/BaseLinks.h"
#include "base/FolderLayout.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FileDialogs.h"
#include "documents/SourceDocActions.h"
#include "platform/TextCodec.h"
#include "text/LineEditSite.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using testsupport::Bytes;

namespace {

// Takes UTF-8 and returns it in the named encoding, or nothing when the tool gives no result.
// Callers then leave their case out or skip the test, so a machine without iconv does not fail.
std::optional<QByteArray> Iconv(const QByteArray& utf8, const char* to)
{
    return testsupport::RunTool(u"iconv"_s, { u"-f"_s, u"UTF-8"_s, u"-t"_s, QString::fromLatin1(to) }, utf8);
}

} // namespace

class SourceDocTest : public DocumentTest { };

// ---- loading and saving back ----

TEST_F(SourceDocTest, EveryLineEndStyleAndEncodingSavesBackByteForByte)
{
    // The mode is 0 for CR LF, 1 for LF and 2 for CR. A final break ends its line and starts no
    // new one: "a\r\nb" and "a\r\nb\r\n" both count 2 lines, and an empty file counts 1.
    struct Case {
        const char* name;
        QByteArray bytes;
        int lineEndMode;
        int lines;
    };
    // Text without a break gets mode 1. The literals of the last case are cut after \x0c and \x1a
    // because the letters that follow are hex digits too and would be taken into the escape.
    std::vector<Case> cases = {
        { "crlf.txt", "a\r\nb", 0, 2 },
        { "crlf-final.txt", "a\r\nb\r\n", 0, 2 },
        { "lf.txt", "first\nsecond\n\tthird\n", 1, 3 },
        { "cr.txt", "one\rtwo\r", 2, 2 },
        { "empty.txt", "", 1, 1 },
        { "single.txt", "no break at all", 1, 1 },
        { "breaks.txt", "\n\n", 1, 2 },
        { "utf8.txt", "h\xc3\xa9llo w\xc3\xb6rld\n\xe2\x82\xac and \xf0\x9f\x98\x80\n", 1, 2 },
        { "bom.txt",
            "\xef\xbb\xbf"
            "with a mark\r\nsecond\r\n",
            0, 2 },
        { "controls.txt",
            "tab\there\x0bvt\x0c"
            "ff\x1a"
            "eof\n",
            1, 1 },
    };
    // Both the accented letter and the euro sign exist in Windows-1252, so the sample can be
    // converted without loss to each encoding below.
    const QByteArray sample = "caf\xc3\xa9 \xe2\x82\xac 1\r\nzweite Zeile\r\n";
    if (const auto cp1252 = Iconv(sample, "CP1252"))
        cases.push_back({ "cp1252.txt", *cp1252, 0, 2 });
    if (const auto utf16 = Iconv(sample, "UTF-16"))
        cases.push_back({ "utf16.txt", *utf16, 0, 2 });
    // The UTF-16BE converter writes no byte order mark of its own. The mark put in front of the
    // UTF-8 input is converted along with the text and becomes the one the file starts with.
    if (const auto utf16be = Iconv("\xef\xbb\xbf" + sample, "UTF-16BE"))
        cases.push_back({ "utf16be.txt", *utf16be, 0, 2 });
    for (const Case& testCase : cases) {
        const QString path = Write(QString::fromLatin1(testCase.name), testCase.bytes);
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr) << testCase.name;
        EXPECT_EQ(document->TextModel().LineCount(), testCase.lines) << testCase.name;
        EXPECT_EQ(document->GetLineEndMode(), testCase.lineEndMode) << testCase.name;
        const QString copy = PathOf(u"copy-"_s + QString::fromLatin1(testCase.name));
        ASSERT_TRUE(document->OnSaveDocument(copy)) << testCase.name;
        EXPECT_EQ(Read(copy), testCase.bytes) << testCase.name;
        // And in place, as the Save command writes it.
        document->SetModifiedFlag(true);
        ASSERT_TRUE(document->Save(SaveKind::User)) << testCase.name;
        EXPECT_EQ(Read(path), testCase.bytes) << testCase.name;
        EXPECT_FALSE(document->IsModified()) << testCase.name;
        document->OnCloseDocument();
    }
    // Looked at once for all the cases: text that goes back unchanged into its own encoding must
    // not raise a question.
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'\n').toStdString();
}

TEST_F(SourceDocTest, TheFirstBreakDecidesTheLineEndsOfMixedText)
{
    // LF comes first, so the CR LF after b is written as LF too. The last line had no break and
    // gets none.
    CSourceDoc* document = Open(Write(u"mixed.txt"_s, "a\nb\r\nc"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->TextModel().LineCount(), 3);
    EXPECT_EQ(document->GetLineEndMode(), 1);
    ASSERT_TRUE(document->OnSaveDocument(PathOf(u"out.txt"_s)));
    EXPECT_EQ(Read(PathOf(u"out.txt"_s)), "a\nb\nc");
    // LF followed by CR is one break.
    CSourceDoc* other = Open(Write(u"lfcr.txt"_s, "a\n\rb"));
    // Taken as two breaks, the text would have an empty line in the middle and count 3 lines.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->TextModel().LineCount(), 2);
    EXPECT_EQ(other->TextModel().GetLine(1)->Text(), u"b"_s);
    // A lone CR first gives the Macintosh mode, shown in the status bar.
    CSourceDoc* mac = Open(Write(u"mac.txt"_s, "x\ry\n"));
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(mac->GetLineEndMode(), 2);
    EXPECT_EQ(m_frame.pane2, u"MAC"_s);
}

TEST_F(SourceDocTest, ControlCharactersAreRepairedWithoutLosingTheTextAfterThem)
{
    // 150 NUL bytes with the check for other control characters off: every
    // one is replaced, nothing after them is lost, and editing starts off
    // because saving would change the file's bytes.
    DocumentSettings().checkControlChars = false;
    // The NUL bytes are added by count, since a string literal converted to a byte array would end
    // at the first of them.
    QByteArray bytes = "start ";
    bytes += QByteArray(150, '\0');
    bytes += " middle \x01 end\nsecond line\n";
    CSourceDoc* document = Open(Write(u"nuls.bin"_s, bytes));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->TextModel().LineCount(), 2);
    // Each NUL becomes one $, so the text after them keeps its position. The 0x01 stays as it is
    // because the check for other control characters is off.
    EXPECT_EQ(
        document->TextModel().GetLine(0)->Text(), u"start "_s + QString(150, u'$') + u" middle \u0001 end"_s);
    EXPECT_EQ(document->TextModel().GetLine(1)->Text(), u"second line"_s);
    EXPECT_TRUE(document->IsEditingDisabled());
    EXPECT_TRUE(m_frame.Output().contains(u"contains null characters. Null characters in memory version"_s));
    EXPECT_FALSE(m_frame.Output().contains(u"truncated"_s));

    // With the check on: three 0x01 become the replacement, 0x1A and white space stay.
    DocumentSettings().checkControlChars = true;
    // The output of the first document would otherwise still be there when the messages of the
    // second are checked.
    m_frame.ForgetOutput();
    CSourceDoc* controls = Open(Write(u"controls.txt"_s,
        "a\x01\x01\x01"
        "b\x1a\tc\x0b\x0c\n"));
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->TextModel().GetLine(0)->Text(), u"a$$$b\u001a\tc\u000b\u000c"_s);
    // Unlike the NUL bytes above, replaced control characters leave editing on.
    EXPECT_FALSE(controls->IsEditingDisabled());
    EXPECT_TRUE(
        m_frame.Output().contains(u"contains invalid characters. Invalid characters in memory version"_s));
}

TEST_F(SourceDocTest, AControlCharacterIsRepairedInAnyPieceOfTheFileAndInEveryEncoding)
{
    // The file is read a megabyte at a time: a control character far into
    // it, or in text read again as Windows-1252, is repaired like the first.
    QByteArray far;
    while (far.size() < (1 << 20) + 1000)
        far += QByteArray(63, 'a') + '\n';
    // A row is 64 bytes, so 16384 rows fill the first megabyte exactly. Offset 70 after it is row
    // 16385, column 6, which gives six letters, the replacement and 56 more letters in the
    // expected text.
    far[(1 << 20) + 70] = '\x01';
    struct Case {
        const char* name;
        QByteArray bytes;
        bool allControls;
        int line;
        QString text;
    };
    // The replace call changes far itself, but the entry before it already holds its own copy with
    // the 0x01, since the entries are built in order. The UTF-16 case states its length of 8
    // because its bytes contain NULs. In the last case 0xE9 before a space is not valid UTF-8, so
    // the file is read as Windows-1252, where 0x7F is replaced as well.
    const std::vector<Case> cases = {
        { "far.txt", far, true, (1 << 20) / 64 + 1, QString(6, u'a') + u'$' + QString(56, u'a') },
        { "nul-far.txt", far.replace('\x01', '\0'), false, (1 << 20) / 64 + 1,
            QString(6, u'a') + u'$' + QString(56, u'a') },
        { "short.txt", "ab\x02", true, 0, u"ab$"_s },
        { "utf16.txt", QByteArray("\xff\xfex\0\x01\0y\0", 8), true, 0, u"x$y"_s },
        { "cp1252.txt", "caf\xe9 \x7f!", true, 0, u"caf\u00e9 $!"_s },
    };
    for (const Case& testCase : cases) {
        // Set before Open, because the repair happens while loading. The case with the NUL runs
        // with the check off, as NULs are replaced either way.
        DocumentSettings().checkControlChars = testCase.allControls;
        m_frame.ForgetOutput();
        CSourceDoc* document = Open(Write(QString::fromLatin1(testCase.name), testCase.bytes));
        ASSERT_NE(document, nullptr) << testCase.name;
        EXPECT_EQ(document->TextModel().GetLine(testCase.line)->Text(), testCase.text) << testCase.name;
        EXPECT_TRUE(m_frame.Output().contains(u"in memory version"_s)) << testCase.name;
    }
}

TEST_F(SourceDocTest, AReadOnlyTargetIsRefusedAndTheDocumentStaysModified)
{
    const QString path = Write(u"ro.txt"_s, "text\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The edit comes before the chmod: the file is writable when it is opened, so the refusal
    // below comes from the save and not from a document that was opened read-only.
    SetLine(*document, 0, u"changed"_s);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    EXPECT_FALSE(document->OnSaveDocument(path));
    EXPECT_TRUE(m_boxes.asked.last().contains(u"is a read-only file"_s));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(path), "text\n");
}

TEST_F(SourceDocTest, SavingAFileThatWasDeletedAsksForAName)
{
    const QString path = Write(u"gone.txt"_s, "text\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"changed"_s);
    QFile::remove(path);
    int asked = 0;
    // Returning false is the user's Cancel. The save then fails, the changes stay marked and the
    // deleted file is not brought back.
    CLanternDocManager::SetFileDialogAnswerer([&asked](CEditorFileDialog&) {
        ++asked;
        return false;
    });
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SourceDocTest, ASaveThatCannotGoToItsFileSaysWhyBeforeAskingForAName)
{
    struct Case {
        const char* name;
        // Run after the document is open and edited, so the file is sound when loaded and spoiled
        // by the time it is saved.
        std::function<void(const QString& path)> spoil;
        QString reason;
    };
    const Case cases[] = {
        { "read-only", [](const QString& path) { ::chmod(QFile::encodeName(path).constData(), 0444); },
            u"is a read-only file"_s },
        { "folder gone",
            [](const QString& path) { QDir(QFileInfo(path).absolutePath()).removeRecursively(); },
            u"no longer exists"_s },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case has a folder of its own, so the one that removes its folder takes no other
        // file along.
        const QString path = Write(QString::fromLatin1(testCase.name) + u"/file.txt"_s, "text\n");
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        SetLine(*document, 0, u"changed"_s);
        testCase.spoil(path);
        m_boxes.asked.clear();
        QStringList toldBeforeDialog;
        CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog&) {
            // Copies the questions at the moment the dialog opens. Looking at them after Save
            // could not tell whether the reason was given before the dialog or after it.
            toldBeforeDialog = m_boxes.asked;
            return false;
        });
        EXPECT_FALSE(document->Save(SaveKind::User));
        ASSERT_EQ(toldBeforeDialog.size(), 1) << "no name was asked for, or no reason given first";
        EXPECT_TRUE(toldBeforeDialog.first().contains(path));
        EXPECT_TRUE(toldBeforeDialog.first().contains(testCase.reason));
        EXPECT_TRUE(document->IsModified());
        document->OnCloseDocument();
    }
}

TEST_F(SourceDocTest, TheSaveConversionExpandsTabs)
{
    const QString path = Write(u"tabs.txt"_s, "\tx\ty\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // Tabs are expanded in what is written, not in the document, which is why the second save
    // below can still write a tab. With stops 4 columns apart the first tab becomes 4 spaces; x
    // then stands in column 4, and the tab after it fills columns 5 to 7 with 3 spaces.
    DocumentSettings().saveConversion = true;
    DocumentSettings().convertEntireLine = true;
    ASSERT_TRUE(document->OnSaveDocument(PathOf(u"all.txt"_s)));
    EXPECT_EQ(Read(PathOf(u"all.txt"_s)), "    x   y\n");
    // Now only the tabs before the first other character are expanded; the one between x and y
    // stays.
    DocumentSettings().convertEntireLine = false;
    ASSERT_TRUE(document->OnSaveDocument(PathOf(u"leading.txt"_s)));
    EXPECT_EQ(Read(PathOf(u"leading.txt"_s)), "    x\ty\n");
}

TEST_F(SourceDocTest, TextThatItsEncodingCannotStoreAsksBeforeSavingAsUtf8)
{
    const auto cp1252 = Iconv("caf\xc3\xa9\n", "CP1252");
    if (!cp1252)
        GTEST_SKIP() << "iconv is not available";
    const QString path = Write(u"latin.txt"_s, *cp1252);
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The two added characters do not exist in Windows-1252, the encoding the file was opened in.
    SetLine(*document, 0, u"caf\u00e9 \u65e5\u672c"_s);
    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_EQ(Read(path), *cp1252);
    m_boxes.answers = { platform::IDYES };
    EXPECT_TRUE(document->Save(SaveKind::User));
    // The whole file is now UTF-8, the accented letter included, and it has no byte order mark.
    EXPECT_EQ(Read(path), "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\n");
}

TEST_F(SourceDocTest, TextWhoseBytesWouldReadBackAsOtherTextIsNeverSavedSilently)
{
    struct Case {
        const char* name;
        QByteArray original; // the file as it was opened
        QString line; // the first line as edited
        QByteArray savedAs; // after the user agrees to the other encoding
    };
    // In each case the old encoding could store the line, yet its bytes would be read as something
    // else. The first line would be stored as C3 A9, which is one letter in UTF-8, and the second
    // would start with FF FE. In the last one the saved file carries EF BB BF twice: the first is
    // taken as the mark and the second remains as text.
    const Case cases[] = {
        // Windows-1252 whose bytes happen to be valid UTF-8 would open as "é".
        { "mojibake.txt", "caf\xe9\n", u"\u00c3\u00a9"_s, "\xc3\x83\xc2\xa9\n" },
        // Windows-1252 that starts like a UTF-16 mark would open as UTF-16.
        { "marklike.txt", "caf\xe9\n", u"\u00ff\u00fex"_s, "\xc3\xbf\xc3\xbex\n" },
        // UTF-8 that starts with U+FEFF would lose it to the mark.
        { "nobreak.txt", "caf\xc3\xa9\n", u"\ufeffx"_s, "\xef\xbb\xbf\xef\xbb\xbfx\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromLatin1(c.name), c.original);
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        SetLine(*document, 0, c.line);
        m_boxes.asked.clear();
        m_boxes.answers = { platform::IDNO };
        EXPECT_FALSE(document->Save(SaveKind::User));
        EXPECT_EQ(Read(path), c.original) << "declined: the file stays as it was";
        ASSERT_EQ(m_boxes.asked.size(), 1);
        EXPECT_TRUE(m_boxes.asked.first().contains(u"would read back as other text"_s));
        m_boxes.answers = { platform::IDYES };
        EXPECT_TRUE(document->Save(SaveKind::User));
        EXPECT_EQ(Read(path), c.savedAs);
        // The bytes alone do not prove the point; decoding them as a load would must give back the
        // edited line.
        EXPECT_EQ(platform::TextCodec::Decode(Read(path)).text, c.line + u'\n');
        // Saved again, the document keeps the encoding that holds its text.
        m_boxes.asked.clear();
        SetLine(*document, 0, c.line);
        EXPECT_TRUE(document->Save(SaveKind::User));
        EXPECT_TRUE(m_boxes.asked.isEmpty());
        EXPECT_EQ(Read(path), c.savedAs);
    }
}

TEST_F(SourceDocTest, ACopyHoldsTextThatTheDocumentsEncodingCannotStore)
{
    CSourceDoc* document = Open(Write(u"latin.txt"_s, "caf\xe9\n"));
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"caf\u00e9 \u65e5\u672c"_s);
    const QString copy = PathOf(u"copy.txt"_s);
    ASSERT_TRUE(document->WriteCopy(copy));
    // Compared as decoded text, because what matters is that the copy can be read back, not which
    // encoding it was given.
    EXPECT_EQ(platform::TextCodec::Decode(Read(copy)).text, u"caf\u00e9 \u65e5\u672c\n"_s);
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << "a copy never asks";
}

TEST_F(SourceDocTest, WriteCopyWritesTheTextReadOnly)
{
    CSourceDoc* document = Open(Write(u"one.txt"_s, "only line"));
    ASSERT_NE(document, nullptr);
    const QString copy = PathOf(u"backups/one.bak"_s);
    QDir().mkpath(PathOf(u"backups"_s));
    ASSERT_TRUE(document->WriteCopy(copy));
    EXPECT_EQ(Read(copy), "only line");
    // The copy is protected against writing, and yet WriteCopy has to replace it on the next call.
    // OnSaveDocument, in contrast, refuses a read-only target.
    EXPECT_FALSE(QFileInfo(copy).permissions() & QFileDevice::WriteOwner);
    // And again over the read-only copy.
    ASSERT_TRUE(document->WriteCopy(copy));
}

TEST_F(SourceDocTest, BackupToCopiesChangedDocumentsIntoTheBackupTree)
{
    const QString path = Write(u"web/index.html"_s, "<p>\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    const QString folder = PathOf(u"backup"_s);
    document->BackupTo(folder);
    // The tree repeats the document's full path without its leading slash, and the dot of the name
    // becomes an underscore: /d/web/index.html goes to backup/d/web/index_html.bak.
    const QString target
        = folder + u'/' + QString(path).remove(0, 1).replace(u"index.html"_s, u"index_html.bak"_s);
    EXPECT_FALSE(QFileInfo::exists(target)) << "nothing changed since the load";
    SetLine(*document, 0, u"<p>changed"_s);
    document->BackupTo(folder);
    EXPECT_EQ(Read(target), "<p>changed\n");
    // Twice without a change writes once: the copy is not touched again.
    QFile::remove(target);
    document->BackupTo(folder);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// ---- outside changes ----

TEST_F(SourceDocTest, AnOutsideChangeIsReloadedOrKeptAsTheUserChooses)
{
    const QString path = Write(u"watched.txt"_s, "one\ntwo\nthree\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    std::unique_ptr<CLineMarker> bookmark = std::make_unique<CLineMarker>(u"b"_s, 1, -1);
    ASSERT_TRUE(document->TextModel().AddLineMarker(bookmark));
    // A call with nothing changed returns false, so the true results further down are due to the
    // outside changes.
    EXPECT_FALSE(document->ReloadChangedFile(false)) << "nothing changed yet";

    // The change is made by a separate program and not through the document, which has to notice
    // it from the file alone.
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/two/TWO/"_s, path }));
    QStringList asked;
    CFileChangedDialog::SetAnswerer([&asked](const QString& message) {
        asked << message;
        return int(CFileChangedDialog::Reload);
    });
    EXPECT_TRUE(document->ReloadChangedFile(false));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(u" has been modified."_s));
    EXPECT_EQ(document->TextModel().GetLine(1)->Text(), u"TWO"_s);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"b"_s), 1) << "bookmarks stay on their line";
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_frame.statusText, path + u" reloaded"_s);

    // A change that moves the time by exactly one hour is a change too.
    ASSERT_TRUE(testsupport::RunTool(u"touch"_s, { u"-d"_s, u"+1 hour"_s, path }));
    CFileChangedDialog::SetAnswerer([&asked](const QString& message) {
        asked << message;
        return int(CFileChangedDialog::SetModified);
    });
    // True means that the change was dealt with, not that the text was read again: with this
    // answer the text stays and is marked modified.
    EXPECT_TRUE(document->ReloadChangedFile(false));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(document->IsModified()) << "\"Set the modified flag\" keeps the text, modified";
    EXPECT_EQ(document->TextModel().GetLine(1)->Text(), u"TWO"_s);

    // A modified document is never reloaded unless forced.
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/one/ONE/"_s, path }));
    EXPECT_FALSE(document->ReloadChangedFile(false));
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"one"_s);
    // The answerer still in place would answer with SetModified, which keeps the text. The forced
    // call reads the file all the same and drops the document's own state.
    EXPECT_TRUE(document->ReloadChangedFile(true));
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"ONE"_s);
}

TEST_F(SourceDocTest, AutomaticReloadAsksNothing)
{
    const QString path = Write(u"auto.txt"_s, "old\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    DocumentSettings().reloadAutomatically = true;
    // Any question at all fails the test. ADD_FAILURE is used because the fatal assertions return
    // without a value and cannot stand in a function that returns an int.
    CFileChangedDialog::SetAnswerer([](const QString&) -> int {
        ADD_FAILURE() << "asked";
        return 3;
    });
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/old/new/"_s, path }));
    EXPECT_TRUE(document->ReloadChangedFile(false));
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"new"_s);
}

TEST_F(SourceDocTest, AFileMadeReadOnlyOutsideIsNoticedAndEditingGoesOff)
{
    const QString path = Write(u"lock.txt"_s, "text\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    QString message;
    CFileChangedDialog::SetAnswerer([&message](const QString& text) {
        message = text;
        return int(CFileChangedDialog::Reload);
    });
    EXPECT_TRUE(document->ReloadChangedFile(false));
    EXPECT_TRUE(message.contains(u"has been modified outside of the IDE."_s));
    EXPECT_TRUE(document->IsEditingDisabled());
    EXPECT_TRUE(document->IsReadOnlyFile());
}

TEST_F(SourceDocTest, SavingOverAFileChangedOutsideAsksFirst)
{
    const QString path = Write(u"both.txt"_s, "mine\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The edit makes the document modified, so there are now two versions of the text, and one of
    // them is lost whichever way the save goes.
    SetLine(*document, 0, u"my edit"_s);
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/mine/theirs/"_s, path }));
    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_EQ(Read(path), "theirs\n");
    EXPECT_TRUE(m_boxes.asked.last().contains(u"changed by another program"_s));
    EXPECT_TRUE(document->IsModified());
    // An automatic save never overwrites it.
    EXPECT_FALSE(document->Save(SaveKind::Automatic));
    EXPECT_EQ(Read(path), "theirs\n");
    m_boxes.answers = { platform::IDYES };
    EXPECT_TRUE(document->Save(SaveKind::User));
    EXPECT_EQ(Read(path), "my edit\n");
}

// ---- automatic saves and the backup copy ----

TEST_F(SourceDocTest, DiscardingAfterAnAutomaticSaveRestoresTheFile)
{
    const QString path = Write(u"auto-saved.txt"_s, "confirmed\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The backup copy is made while loading and holds the text the user last confirmed. Discarding
    // takes the file back from it.
    ASSERT_FALSE(document->BackupPath().isEmpty());
    SetLine(*document, 0, u"unconfirmed"_s);
    // An automatic save writes into the real file, so the disk holds text the user has not agreed
    // to. That is why the document stays marked as modified.
    ASSERT_TRUE(document->Save(SaveKind::Automatic));
    EXPECT_EQ(Read(path), "unconfirmed\n");
    EXPECT_TRUE(document->IsModified()) << "an automatic save keeps the mark";
    EXPECT_TRUE(document->GetTitle().endsWith(u'*'));
    m_boxes.answers = { platform::IDNO };
    // True lets the close go on. With No as the answer, the backup copy is first put back over the
    // automatically saved text.
    EXPECT_TRUE(document->SaveModified());
    EXPECT_EQ(Read(path), "confirmed\n");
}

// A reload makes a new backup copy of the file as it now is, and the copy of
// the text before it goes: the document keeps one copy in the Temp folder,
// and none stays after it closes.
TEST_F(SourceDocTest, AReloadKeepsOneBackupCopyAndCloseLeavesNone)
{
    // Lists the backup copies of one document by the name they are given, for example
    // HelloForced_java*.tmp. The two cases use different base names, so neither counts the copies
    // of the other.
    const auto copiesOf = [](const QString& base) {
        return QDir(GetTempFolder()).entryList({ base + u"_java*.tmp"_s }, QDir::Files);
    };
    CFileChangedDialog::SetAnswerer([](const QString&) { return int(CFileChangedDialog::Reload); });
    const struct {
        const char* name;
        bool forced;
    } cases[] = { { "Forced", true }, { "Answered", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = u"Hello"_s + QString::fromLatin1(c.name);
        const QString path = Write(base + u".java"_s, "class Hello {}\n");
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(copiesOf(base).size(), 1);
        // Another program writes the file.
        testsupport::WriteFile(path, "class Hello { int changed; }\n");
        ASSERT_TRUE(document->ReloadChangedFile(c.forced));
        EXPECT_EQ(document->Text(), u"class Hello { int changed; }\n"_s);
        // Comparing the whole list with the one current name proves two things: the new copy
        // exists and the one from before the reload is gone.
        EXPECT_EQ(copiesOf(base), QStringList { QFileInfo(document->BackupPath()).fileName() });
        EXPECT_EQ(Read(document->BackupPath()), "class Hello { int changed; }\n");
        document->OnCloseDocument();
        // No event loop runs in the test, so deletions that Qt has put off until later are carried
        // out here, before the folder is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(copiesOf(base), QStringList());
        EXPECT_TRUE(m_frame.deleteLater.isEmpty()) << m_frame.deleteLater.join(u", "_s).toStdString();
    }
}

TEST_F(SourceDocTest, DiscardingWithoutAnAutomaticSaveLeavesTheFileAlone)
{
    const QString path = Write(u"plain.txt"_s, "on disk\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"in memory"_s);
    // Another program writes the file; "No" must not put our old copy back.
    ASSERT_TRUE(testsupport::RunTool(u"sed"_s, { u"-i"_s, u"s/on disk/theirs/"_s, path }));
    m_boxes.answers = { platform::IDNO };
    // The document has written nothing since it was loaded, so there is nothing of its own to take
    // back and the other program's text must stay.
    EXPECT_TRUE(document->SaveModified());
    EXPECT_EQ(Read(path), "theirs\n");
}

TEST_F(SourceDocTest, AnAutomaticSaveOfAnUntitledOrVanishedDocumentDoesNothing)
{
    const QString path = Write(u"vanish.txt"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"y"_s);
    QFile::remove(path);
    // Returns true although nothing is written: a file that is gone is no failure for an automatic
    // save. A save by the user asks for a name in the same situation.
    EXPECT_TRUE(document->Save(SaveKind::Automatic));
    EXPECT_FALSE(QFileInfo::exists(path)) << "the file is not recreated";
}

TEST_F(SourceDocTest, TitlesCarryTheModifiedMark)
{
    const QString path = Write(u"title.txt"_s, "x\n");
    DocumentSettings().maxCaptionAbbreviatedNameLength = 8;
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The title leaves out the file type. The star follows the modified flag at once, on the edit
    // as well as on the save.
    EXPECT_EQ(document->GetTitle(), u"title"_s);
    SetLine(*document, 0, u"y"_s);
    EXPECT_EQ(document->GetTitle(), u"title*"_s);
    ASSERT_TRUE(document->Save(SaveKind::User));
    EXPECT_EQ(document->GetTitle(), u"title"_s);
    EXPECT_EQ(m_frame.statusText, path + u" saved"_s);
}

// What follows a save into the document's own file (its stamp noted, the
// signal to whoever waits for the file, the status report) happens once
// whatever the kind of save; a copy is no save of the document's file.
TEST_F(SourceDocTest, EachSaveRunsItsAfterSaveStepOnce)
{
    struct Case {
        const char* name;
        SaveKind kind;
        // Stands both for the " saved" messages in the status bar and for the signals to those
        // waiting for the file. The two must agree: 1 for each save into the document's own file,
        // 0 for a copy.
        int reports;
    };
    const Case cases[] = {
        { "user", SaveKind::User, 1 },
        { "automatic", SaveKind::Automatic, 1 },
        { "as", SaveKind::As, 1 },
        { "before-run", SaveKind::BeforeRun, 1 },
        { "copy", SaveKind::Copy, 0 },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString path = Write(name + u".txt"_s, "x\n");
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr) << c.name;
        SetLine(*document, 0, u"y"_s);
        // What opening and editing have posted is delivered first, and only then are the counters
        // cleared. The same call after the save lets its own notices arrive before they are
        // counted.
        QCoreApplication::sendPostedEvents();
        m_frame.statusTexts.clear();
        m_frame.waitSignals = 0;
        // Only these two kinds are given a target. The others pass an empty name and write to the
        // document's own path.
        const bool named = c.kind == SaveKind::As || c.kind == SaveKind::Copy;
        const QString target = named ? PathOf(name + u"-target.txt"_s) : path;
        ASSERT_TRUE(document->Save(c.kind, named ? target : QString())) << c.name;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Read(target), "y\n") << c.name;
        EXPECT_EQ(m_frame.statusTexts.filter(u" saved"_s).size(), c.reports) << c.name;
        EXPECT_EQ(m_frame.waitSignals, c.reports) << c.name;
        // These two kinds do not settle the user's changes: one saves without being told to, and
        // the other writes somewhere else.
        EXPECT_EQ(document->IsModified(), c.kind == SaveKind::Automatic || c.kind == SaveKind::Copy)
            << c.name;
    }
}

// A tool run on a document with nothing to save (Check Syntax) says nothing
// of saving.
TEST_F(SourceDocTest, ARunWithNothingToSaveSaysNothingOfSaving)
{
    const QString path = Write(u"unchanged.txt"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    QCoreApplication::sendPostedEvents();
    m_frame.statusTexts.clear();
    // The path comes back even when nothing was saved, as the tool still needs a file to run on.
    EXPECT_EQ(SaveDocumentBeforeRun(*document, false), path);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_frame.statusTexts.filter(u" saved"_s), QStringList());
}

TEST_F(SourceDocTest, SaveAsAndAFirstSaveLeaveNothingUnsaved)
{
    // Returning true accepts the dialog. The name is captured by value because the answerer is
    // kept and called long after this call has ended.
    auto chooseName = [this](const QString& name) {
        CLanternDocManager::SetFileDialogAnswerer([this, name](CEditorFileDialog& dialog) {
            dialog.setDirectory(m_layout.Root());
            dialog.selectFile(name);
            return true;
        });
    };
    const QString path = Write(u"first.txt"_s, "a\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"b"_s);
    chooseName(u"second.txt"_s);
    document->OnFileSaveAs();
    // Save As moves the document to the new path, so the second change below belongs to
    // second.txt. Save Copy As leaves the path alone, and with it the mark.
    EXPECT_EQ(document->GetPathName(), PathOf(u"second.txt"_s));
    EXPECT_EQ(Read(PathOf(u"second.txt"_s)), "b\n");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->GetTitle().endsWith(u'*'));
    m_boxes.asked.clear();
    EXPECT_TRUE(document->SaveModified());
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << "closing asks nothing";

    // Save Copy As writes the copy and keeps the document's own changes marked.
    SetLine(*document, 0, u"c"_s);
    chooseName(u"copy.txt"_s);
    document->OnFileSaveCopyAs();
    EXPECT_EQ(Read(PathOf(u"copy.txt"_s)), "c\n");
    EXPECT_EQ(document->GetPathName(), PathOf(u"second.txt"_s));
    EXPECT_TRUE(document->IsModified());

    auto* text = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".txt"_s));
    // An empty path makes an untitled document. It has no file to go to, so an ordinary save by
    // the user has to ask for a name.
    auto* untitled = dynamic_cast<CSourceDoc*>(text->OpenDocumentFileEx(QString(), {}));
    ASSERT_NE(untitled, nullptr);
    SetLine(*untitled, 0, u"new"_s);
    chooseName(u"named.txt"_s);
    ASSERT_TRUE(untitled->Save(SaveKind::User));
    EXPECT_EQ(untitled->GetPathName(), PathOf(u"named.txt"_s));
    EXPECT_FALSE(untitled->IsModified());
}

// A name that may not be written is refused in the Save As dialog, before
// the dialog asks whether to replace the file, and the dialog stays for
// another name (Cancel there ends the Save As); a writable file of that
// name is still asked about.
TEST_F(SourceDocTest, SaveAsRefusesAReadOnlyNameBeforeAskingToReplaceIt)
{
    const QString path = Write(u"locked.txt"_s, "on disk\n");
    const QString other = Write(u"other.txt"_s, "other\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // Exactly one box, naming the file and the reason. A second box, such as a question about
    // replacing the file, would make this false.
    const auto toldOfReadOnly = [&] {
        return m_boxes.asked.size() == 1 && m_boxes.asked.front().contains(path)
            && m_boxes.asked.front().contains(u"is a read-only file"_s);
    };
    {
        m_boxes.asked.clear();
        // Enters the given names one after another and cancels when there are none left. Here the
        // single name is refused, so the Save As ends with the document at its old path.
        CSaveDialogUser user({ path });
        document->OnFileSaveAs();
        EXPECT_EQ(user.dialogs, 1);
        EXPECT_TRUE(user.dialogQuestions.isEmpty()) << user.dialogQuestions.join(u" | "_s).toStdString();
        EXPECT_TRUE(toldOfReadOnly()) << m_boxes.asked.join(u" | "_s).toStdString();
        EXPECT_EQ(document->GetPathName(), path);
    }
    {
        m_boxes.asked.clear();
        CSaveDialogUser user({ path, other });
        document->OnFileSaveAs();
        EXPECT_EQ(user.dialogs, 1) << "the one dialog stayed for the second name";
        EXPECT_TRUE(toldOfReadOnly()) << m_boxes.asked.join(u" | "_s).toStdString();
        ASSERT_EQ(user.dialogQuestions.size(), 1) << "only the writable file is asked about";
        EXPECT_TRUE(user.dialogQuestions.front().contains(u"other.txt"_s));
        EXPECT_EQ(document->GetPathName(), other);
    }
    // The document was never edited, so the file chosen second now holds the text that was loaded
    // from the first.
    EXPECT_EQ(Read(other), "on disk\n");
    EXPECT_EQ(Read(path), "on disk\n");
}

TEST_F(SourceDocTest, TheProgramHearsOfTheFilesTheUserSavesNotOfAutomaticSaves)
{
    QStringList told;
    CBaseLinks links = BaseLinks();
    // The links are shared by the whole program. They are kept here and put back at the end,
    // because the new function refers to a local list that is gone after the test.
    const CBaseLinks before = links;
    links.fileSaved = [&told](const QString& path) { told << path; };
    SetBaseLinks(links);
    const QString path = Write(u"told.txt"_s, "first\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"automatic"_s);
    ASSERT_TRUE(document->Save(SaveKind::Automatic));
    EXPECT_TRUE(told.isEmpty());
    SetLine(*document, 0, u"by the user"_s);
    ASSERT_TRUE(document->Save(SaveKind::User));
    ASSERT_EQ(told.size(), 1);
    // Compared as files and not as strings, so that two spellings of the same path count as equal.
    EXPECT_EQ(QFileInfo(told.front()), QFileInfo(path));
    SetBaseLinks(before);
}
