#include "spelling/SpellingDialog.h"

#include "FrameDocumentsFixture.h"
#include "HunspellPeer.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/EditScope.h"
#include "editor/SourceEdit.h"
#include "editor/WordUnderlines.h"
#include "spelling/SpellDictionaries.h"
#include "spelling/SpellEngine.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The view's lines joined by line feeds.
QString TextOf(CSourceEdit& view)
{
    QStringList lines;
    for (int line = 0; line <= view.LastLine(); ++line) {
        if (const CTextLine* textLine = view.GetLine(line))
            lines << textLine->Text();
    }
    return lines.join(u'\n');
}

} // namespace

// The Spelling dialog over real editor windows of a shown main window, with
// an engine of its own over the system's dictionaries.
class SpellingDialogTest : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        if (!HasEnglishDictionary())
            GTEST_SKIP() << "hunspell-en-us is not installed";
        FrameDocumentsFixture::SetUp();
        m_engine = std::make_unique<CSpellEngine>(
            CSpellEngine::CPaths { m_data.path(), SystemDictionaryFolder() });
        m_engine->InitSpellEngine();
    }
    void TearDown() override
    {
        m_dialog.reset();
        FrameDocumentsFixture::TearDown();
    }

    CSourceEdit* OpenView(const QString& name, const QByteArray& text)
    {
        CSourceDoc* document = Open(Write(name, text));
        Settle();
        for (CSourceEdit* view : CSourceEdit::AllEditors()) {
            if (view->Document() == document)
                return view;
        }
        ADD_FAILURE() << "no editor for " << name.toStdString();
        return nullptr;
    }
    // Starts the check and waits for the first word or the end.
    void StartCheck(CSourceEdit& view)
    {
        m_dialog = std::make_unique<CSpellingDialog>(*m_engine, m_frame.get());
        m_dialog->SetCheckRange(view);
        m_dialog->show();
        Settle();
        WaitForWalk();
    }
    void WaitForWalk()
    {
        ASSERT_TRUE(testsupport::PumpUntil([this] { return !m_dialog->IsWalking(); }));
    }
    QString Shown() const { return Shown(*m_dialog); }
    static QString Shown(const CSpellingDialog& dialog)
    {
        return dialog.findChild<QLineEdit*>(u"1381"_s)->text();
    }
    void Press(int id)
    {
        QPushButton* button = m_dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_TRUE(button && button->isEnabled()) << id;
        button->click();
        WaitForWalk();
    }
    // Ignores every word shown until the check ends, the words in order.
    QStringList IgnoreToTheEnd()
    {
        QStringList words;
        while (!Shown().isEmpty()) {
            words << Shown();
            Press(1373);
        }
        return words;
    }
    bool Completed() const { return m_boxes.asked.contains(u"Spelling check is complete"_s); }

    QTemporaryDir m_data;
    std::unique_ptr<CSpellEngine> m_engine;
    std::unique_ptr<CSpellingDialog> m_dialog;
};

TEST_F(SpellingDialogTest, PlainTextReportsAndUnderlinesExactlyTheWordsHunspellLists)
{
    const QByteArray text = testsupport::ReadFile(testsupport::FixturePath(u"spelling/prose.txt"_s));
    // Hunspell itself does not split mixed words.
    m_engine->Settings().checkSubWords = 0;
    CSourceEdit* view = OpenView(u"prose.txt"_s, text);
    ASSERT_TRUE(view);
    StartCheck(*view);
    const QStringList expected = HunspellUnknownWords(text);
    EXPECT_EQ(WordUnderlines::Count(*view), std::size_t(expected.size()));
    // The first unknown word is selected and underlined in red.
    EXPECT_EQ(view->SelectedText(), u"wich"_s);
    view->ClearSelection();
    const QImage shot = view->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixelColor(x, y) == QColor(220, 0, 0) ? 1 : 0;
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(IgnoreToTheEnd(), expected);
    EXPECT_TRUE(Completed());
}

TEST_F(SpellingDialogTest, SourceFilesOfferCommentsAndStringsButNotCode)
{
    const QByteArray code = "// a mispeled comment\nvar mispeled = \"mispeled string\";\n";
    CSourceEdit* view = OpenView(u"code.js"_s, code);
    ASSERT_TRUE(view);
    StartCheck(*view);
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(0, 5));
    Press(1373);
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(1, 16));
    EXPECT_EQ(IgnoreToTheEnd(), QStringList { u"mispeled"_s });
    EXPECT_EQ(WordUnderlines::Count(*view), 2u);

    // The whole document again (the last word shown is still selected).
    m_engine->Settings().checkCode = 1;
    m_dialog->done(QDialog::Accepted);
    view->ClearSelection();
    StartCheck(*view);
    EXPECT_EQ(IgnoreToTheEnd(), (QStringList { u"mispeled"_s, u"mispeled"_s, u"mispeled"_s }));
}

TEST_F(SpellingDialogTest, ChangesUndoOneByOneAndReachTheEditorAsOneStep)
{
    const QByteArray text = "teh cat and teh dog and teh bird\n";
    CSourceEdit* view = OpenView(u"pets.txt"_s, text);
    ASSERT_TRUE(view);
    StartCheck(*view);
    auto* changeTo = m_dialog->findChild<QLineEdit*>(u"1380"_s);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Shown(), u"teh"_s);
        changeTo->setText(u"the"_s);
        Press(1375);
    }
    EXPECT_EQ(TextOf(*view), u"the cat and the dog and the bird"_s);
    auto* undoLast = m_dialog->findChild<QPushButton*>(u"1403"_s);
    for (int i = 0; i < 3; ++i)
        Press(1403);
    EXPECT_EQ(TextOf(*view), u"teh cat and teh dog and teh bird"_s);
    EXPECT_FALSE(undoLast->isEnabled());
    ASSERT_EQ(Shown(), u"teh"_s);
    changeTo->setText(u"the"_s);
    Press(1375);
    m_dialog->reject();
    CUndoRecord* top = HistoryOf(*view).UndoTop();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->IsGroup());
    EXPECT_EQ(top->MenuWord(), u"Spell changes"_s);
}

TEST_F(SpellingDialogTest, ChangeAllReplacesLaterOccurrencesWithoutStopping)
{
    CSourceEdit* view = OpenView(u"list.txt"_s, "teh one\nteh two\nand teh three\n");
    ASSERT_TRUE(view);
    StartCheck(*view);
    m_dialog->findChild<QLineEdit*>(u"1380"_s)->setText(u"the"_s);
    Press(1376);
    EXPECT_EQ(TextOf(*view), u"the one\nthe two\nand the three"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(Completed());
}

TEST_F(SpellingDialogTest, ASelectionCheckGoesOnThroughTheRestWhenAsked)
{
    CSourceEdit* view = OpenView(u"parts.txt"_s, "aaaz first\nbbbz second\ncccz third\n");
    ASSERT_TRUE(view);
    view->SelectRange(CTextPos(1, 0), CTextPos(2, 0));
    m_boxes.answers = { platform::IDYES };
    StartCheck(*view);
    EXPECT_EQ(IgnoreToTheEnd(), (QStringList { u"bbbz"_s, u"cccz"_s, u"aaaz"_s }));
    EXPECT_TRUE(m_boxes.asked.contains(
        u"Finished the spell check for the selection.\nDo you want to spell check the rest of the document?"_s));
    EXPECT_TRUE(Completed());
}

// Run modally, as the Spell Check command runs it, the dialog ends however
// the check ends: by itself when a selection holds nothing unknown and the
// rest is declined (even within the first slice of the check), by Escape on
// a word, by Close once the check is complete.
TEST_F(SpellingDialogTest, RunModallyTheDialogEndsByItselfByEscapeAndByClose)
{
    enum class End { Itself, Escape, Close };
    const struct {
        const char* name;
        QByteArray text;
        bool selectFirstLine;
        End end;
        int result;
    } cases[] = {
        { "selection declined", "good words\nzorblat\n", true, End::Itself, QDialog::Accepted },
        { "escape on a word", "good zorblat words\n", false, End::Escape, QDialog::Rejected },
        { "close when complete", "good words\n", false, End::Close, QDialog::Rejected },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CSourceEdit* view
            = OpenView(QString::fromLatin1(test.name).replace(u' ', u'-') + u".txt"_s, test.text);
        ASSERT_TRUE(view);
        if (test.selectFirstLine)
            view->SelectRange(CTextPos(0, 0), CTextPos(1, 0));
        m_boxes.answers = { platform::IDNO };
        CSpellingDialog dialog(*m_engine, m_frame.get());
        dialog.SetCheckRange(*view);
        // Acts as the user once the check waits; a dialog hidden while its
        // loop still runs could never be ended by the user: the watcher
        // counts that and shows it again to end the loop.
        int hiddenInLoop = 0;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!dialog.isVisible()) {
                if (++hiddenInLoop >= 2) {
                    dialog.show();
                    dialog.reject();
                }
                return;
            }
            if (dialog.IsWalking())
                return;
            if (test.end == End::Escape && !Shown(dialog).isEmpty())
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (test.end == End::Close && Completed())
                dialog.findChild<QPushButton*>(u"2"_s)->click();
        });
        user.start();
        const int result = dialog.exec();
        user.stop();
        EXPECT_LT(hiddenInLoop, 2);
        EXPECT_EQ(result, test.result);
        EXPECT_FALSE(dialog.isVisible());
        m_boxes.asked.clear();
    }
}

// The dialog keeps off the line of the word it shows, so the word can be
// read in its place.
TEST_F(SpellingDialogTest, TheDialogKeepsOffTheLineOfTheWordItShows)
{
    CSourceEdit* view = OpenView(u"covered.txt"_s, "fine words\nzorblat here\nquuxle there\nmore words\n");
    ASSERT_TRUE(view);
    StartCheck(*view);
    ASSERT_EQ(Shown(), u"zorblat"_s);
    const auto lineBand = [view] {
        const int top = view->viewport()->mapToGlobal(view->RowCharToPoint(view->SelStart())).y();
        return std::pair { top, top + view->Geometry().lineHeight };
    };
    const auto covers = [this](std::pair<int, int> band) {
        const QRect frame = m_dialog->frameGeometry();
        return frame.top() < band.second && frame.bottom() >= band.first;
    };
    EXPECT_FALSE(covers(lineBand()));
    // Put over the next word's line, the dialog moves off it when it shows that word.
    m_dialog->move(m_dialog->x(), lineBand().first);
    Settle();
    ASSERT_TRUE(covers(lineBand()));
    Press(1373);
    ASSERT_EQ(Shown(), u"quuxle"_s);
    EXPECT_FALSE(covers(lineBand())) << m_dialog->frameGeometry().top() << " " << lineBand().first;
}

TEST_F(SpellingDialogTest, AddAndIgnoreAllTakeTheWordOutOfTheRestOfTheCheck)
{
    CSourceEdit* view = OpenView(u"names.txt"_s, "zorblat quuxle\nzorblat quuxle\n");
    ASSERT_TRUE(view);
    StartCheck(*view);
    ASSERT_EQ(Shown(), u"zorblat"_s);
    Press(1024);
    ASSERT_EQ(Shown(), u"quuxle"_s);
    Press(1374);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(WordUnderlines::Count(*view), 0u);
    EXPECT_EQ(testsupport::ReadFile(m_engine->UserLexiconPath()), "zorblat\n");
}

TEST_F(SpellingDialogTest, AHugeTextIsCheckedInSlicesThatStopOnRequest)
{
    QByteArray text;
    text.reserve(12 << 20);
    for (int i = 0; i < 400000; ++i)
        text += "the quick brown fox jumps over the lazy dog\n";
    text += "zorblat\n";
    CSourceEdit* view = OpenView(u"huge.txt"_s, text);
    ASSERT_TRUE(view);
    m_dialog = std::make_unique<CSpellingDialog>(*m_engine, m_frame.get());
    m_dialog->SetCheckRange(*view);
    m_dialog->show();
    Settle();
    // The events of the user interface are served while the check runs.
    ASSERT_TRUE(m_dialog->IsWalking());
    QPushButton* stop = m_dialog->findChild<QPushButton*>(u"40166"_s);
    ASSERT_TRUE(stop && stop->isVisible());
    stop->click();
    EXPECT_FALSE(m_dialog->IsWalking());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(SpellingDialogTest, ItsOptionsGoWithTheWindowUnderTheDialog)
{
    // The window under the Spelling dialog goes away while its Options
    // dialog is open (a floating window a script closes): both dialogs go
    // with it, and nothing is freed twice.
    QPointer<QWidget> window = new QWidget;
    window->show();
    QPointer<CSpellingDialog> dialog = new CSpellingDialog(*m_engine, window);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window && QApplication::activeModalWidget())
            delete window.data();
    });
    closer.start(10);
    QPushButton* options = dialog->findChild<QPushButton*>(u"1372"_s);
    ASSERT_TRUE(options);
    options->click();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialog.isNull());
}
