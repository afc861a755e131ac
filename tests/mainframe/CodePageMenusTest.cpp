// The File menu's code-page menus against a real main window and real
// files: a file read again in the code page the user picks, a document saved
// in another one, and new documents saved in the default code page.

#include "FrameDocumentsFixture.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuModel.h"
#include "platform/AnsweredBoxes.h"
#include "platform/MessageBox.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

constexpr int DocumentLatin1 = cmd::FirstCodePageCommand; // the menus' first item: 1252
constexpr int DocumentUtf8 = cmd::FirstCodePageCommand + 1;
constexpr int DocumentUtf16LE = cmd::FirstCodePageCommand + 2;
constexpr int DefaultUtf16LE = cmd::FirstDefaultCodePageCommand + 2;

class CodePageMenus : public FrameDocumentsFixture {
protected:
    ~CodePageMenus() override { DocumentSettings().defaultCodePage = 0; }
    QAction* Item(int id) { return m_frame->Menus().FindItem(id); }
    // Opens the item's menu as the user would, so its marks are brought up to date.
    QAction* ShownItem(int id)
    {
        QAction* item = Item(id);
        if (item)
            emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
        return item;
    }
    // Runs the command, answering the reload question.
    void Choose(int id, int answer)
    {
        questions = 0;
        platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
            ++questions;
            EXPECT_TRUE(text.contains(u"code page"_s)) << text.toStdString();
            return answer;
        });
        ASSERT_TRUE(m_frame->Router().Execute(id));
    }

    int questions = 0;
};

} // namespace

TEST_F(CodePageMenus, TheMenusListTheCodePagesAndMarkTheDocumentsOwn)
{
    ASSERT_NE(Item(DocumentUtf8), nullptr);
    EXPECT_EQ(Item(DocumentUtf8)->text(), u"65001 - Unicode (UTF-8)"_s);
    EXPECT_FALSE(ShownItem(DocumentUtf8)->isEnabled()) << "no document to read again";
    EXPECT_TRUE(ShownItem(cmd::FirstDefaultCodePageCommand + 1)->isChecked())
        << "new documents are UTF-8 at first";
    ASSERT_NE(Open(Write(u"latin.txt"_s, "caf\xe9\n")), nullptr);
    Settle();
    EXPECT_TRUE(ShownItem(DocumentLatin1)->isEnabled());
    EXPECT_TRUE(ShownItem(DocumentLatin1)->isChecked());
    EXPECT_FALSE(ShownItem(DocumentUtf8)->isChecked());
}

// A UTF-16 file without its mark reads as single bytes; read again as UTF-16
// it shows its text, and it is saved with the mark that makes it read back.
TEST_F(CodePageMenus, AFileReadAgainInTheChosenCodePageIsSavedInIt)
{
    const QByteArray unmarked("c\0a\0f\0\xe9\0\n\0", 10);
    CSourceDoc* document = Open(Write(u"wide.txt"_s, unmarked));
    ASSERT_NE(document, nullptr);
    Settle();
    ASSERT_NE(document->Text(), u"caf\u00e9\n"_s);
    Choose(DocumentUtf16LE, platform::IDYES);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(document->Text(), u"caf\u00e9\n"_s);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(ShownItem(DocumentUtf16LE)->isChecked());
    Choose(DocumentUtf16LE, platform::IDYES);
    EXPECT_EQ(questions, 0) << "the code page in use is not asked about again";
    SetLine(*document, 0, u"caf\u00e9s"_s);
    ASSERT_TRUE(document->DoFileSave());
    EXPECT_EQ(Read(PathOf(u"wide.txt"_s)),
        QByteArray("\xff\xfe"
                   "c\0a\0f\0\xe9\0s\0\n\0",
            14));
}

// Keeping the text and choosing another code page saves the same text in it.
TEST_F(CodePageMenus, ADocumentKeptAsItIsIsSavedInTheChosenCodePage)
{
    CSourceDoc* document = Open(Write(u"notes.txt"_s, "caf\xc3\xa9\n"));
    ASSERT_NE(document, nullptr);
    Settle();
    Choose(DocumentLatin1, platform::IDNO);
    EXPECT_EQ(document->Text(), u"caf\u00e9\n"_s);
    SetLine(*document, 0, u"caf\u00e9!"_s);
    ASSERT_TRUE(document->DoFileSave());
    EXPECT_EQ(Read(PathOf(u"notes.txt"_s)), QByteArray("caf\xe9!\n"));
}

// Text kept in another code page is a change to save: the file is still in
// the old one, so Save is offered (and closing asks) without an edit. The
// code page the file is already in leaves nothing to save.
TEST_F(CodePageMenus, TextKeptInAnotherCodePageIsAChangeToSave)
{
    CSourceDoc* document = Open(Write(u"kept.txt"_s, "caf\xe9\n"));
    ASSERT_NE(document, nullptr);
    Settle();
    Choose(DocumentLatin1, platform::IDNO);
    EXPECT_FALSE(document->IsModified());
    Choose(DocumentUtf8, platform::IDNO);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(ShownItem(cmd::FileSave)->isEnabled());
    ASSERT_TRUE(document->DoFileSave());
    EXPECT_EQ(Read(PathOf(u"kept.txt"_s)), QByteArray("caf\xc3\xa9\n"));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(CodePageMenus, NewDocumentsAreSavedInTheDefaultCodePage)
{
    Choose(DefaultUtf16LE, platform::IDYES);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(ShownItem(DefaultUtf16LE)->isChecked());
    auto* document = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".txt"_s));
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"new"_s);
    ASSERT_TRUE(document->OnSaveDocument(PathOf(u"new.txt"_s)));
    EXPECT_EQ(Read(PathOf(u"new.txt"_s)), QByteArray("\xff\xfen\0e\0w\0", 8));
}
