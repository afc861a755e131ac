#include "XHtmlEditorFixture.h"
#include "documents/SwapCopies.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "support/KeptCopies.h"
#include "support/WaitAssertions.h"

#include <QMdiSubWindow>
#include <chrono>

using namespace Qt::StringLiterals;

// What the page holds before it is stored into the source counts as the
// user's unsaved text: the document shows the mark while there is any, and
// the copies kept for safety hold it, without a store being made for them.
class XHtmlEditorUnstoredEditsTest : public XHtmlEditorTest {
protected:
    QString WindowTitle() const
    {
        const QList<QMdiSubWindow*> windows = m_area->subWindowList();
        return windows.size() == 1 ? windows.front()->windowTitle() : QString();
    }
    // The texts the running session keeps, after a pass.
    QStringList KeptTexts(CSwapCopies& swap) const
    {
        swap.Pass();
        swap.WaitForWriter();
        QStringList kept;
        for (const testsupport::CKeptCopy& copy : testsupport::KeptCopies(swap))
            kept << copy.text;
        return kept;
    }
    QString SwapRoot() const { return m_layout.Layout().data + u"/Backup"_s; }
};

TEST_F(XHtmlEditorUnstoredEditsTest, WordsTypedInThePageMarkTheDocumentUntilTheyAreUndone)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    ASSERT_FALSE(m_document->IsModified());
    ASSERT_FALSE(WindowTitle().contains(u'*'));

    TypeInSecondParagraph(u" Typed words."_s);
    ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
    EXPECT_TRUE(m_document->GetTitle().endsWith(u'*'));
    EXPECT_TRUE(WindowTitle().contains(u'*')) << WindowTitle().toStdString();
    EXPECT_TRUE(m_document->IsSaveEnabled());
    EXPECT_EQ(m_document->Text(), before) << "marking the page's edits stores nothing";
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());

    // Undone in the page, back to the text the source holds: nothing is left to store.
    ASSERT_TRUE(m_visual->OnCommand(CXHtmlEditor::UndoCommand));
    ASSERT_TRUE_WITHIN(!m_document->IsModified(), 10000);
    EXPECT_FALSE(m_document->GetTitle().endsWith(u'*'));
    EXPECT_FALSE(WindowTitle().contains(u'*'));
    EXPECT_EQ(m_document->Text(), before);
}

// A kill -9 after typing in the page loses no more than the typing since
// the last pass: the copy holds the source text as the next store makes it,
// with the file's own line breaks, and taking it changes neither the source
// nor its undo steps.
TEST_F(XHtmlEditorUnstoredEditsTest, TheCopyForSafetyHoldsThePageAsTheStoreWritesIt)
{
    const QByteArray crlfWithoutLastBreak = QByteArray(Page).replace("\n", "\r\n").chopped(2);
    const struct {
        const char* what;
        QByteArray page;
    } rows[] = { { "line feeds", Page }, { "CR LF, no break at the end", crlfWithoutLastBreak } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = Write(QString::fromLatin1(row.what).remove(u' ') + u".html"_s, row.page);
        ASSERT_NE(OpenVisual(path), nullptr);
        const QString before = m_document->Text();
        CSwapCopies swap(SwapRoot(), std::chrono::hours(1));

        TypeInSecondParagraph(u" Typed words."_s);
        ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
        QStringList kept = KeptTexts(swap);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept.front().contains(u"Second paragraph. Typed words."_s)) << kept.front().toStdString();
        EXPECT_EQ(m_document->Text(), before);
        EXPECT_FALSE(m_document->TextModel().History().CanUndo());
        EXPECT_EQ(Read(path), row.page);

        // More typing reaches the next pass's copy.
        TypeInSecondParagraph(u" More."_s);
        ASSERT_TRUE_WITHIN(KeptTexts(swap).value(0).contains(u"Typed words. More."_s), 10000);
        kept = KeptTexts(swap);
        ShowSource();
        EXPECT_EQ(m_document->Text().toStdString(), kept.value(0).toStdString())
            << "the copy is what the store wrote";
        ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
        EXPECT_EQ(m_document->Text(), before) << "the copies made no step of their own";
        EXPECT_FALSE(m_document->TextModel().History().CanUndo());
    }
}

// Saving stores the page as one step, writes it and ends both the mark and
// the copy.
TEST_F(XHtmlEditorUnstoredEditsTest, ASaveWritesThePageAndEndsTheMarkAndTheCopy)
{
    const QString path = Write(u"page.html"_s, Page);
    ASSERT_NE(OpenVisual(path), nullptr);
    const QString before = m_document->Text();
    CSwapCopies swap(SwapRoot(), std::chrono::hours(1));
    TypeInSecondParagraph(u" Typed words."_s);
    ASSERT_TRUE_WITHIN(m_document->IsModified(), 10000);
    ASSERT_EQ(KeptTexts(swap).size(), 1);

    ASSERT_TRUE(m_document->Save(SaveKind::User));
    EXPECT_TRUE(QString::fromUtf8(Read(path)).contains(u"Second paragraph. Typed words."_s));
    EXPECT_FALSE(m_document->IsModified());
    EXPECT_FALSE(WindowTitle().contains(u'*'));
    EXPECT_TRUE(KeptTexts(swap).isEmpty());
    ASSERT_TRUE(UndoLastStep(m_document->TextModel()));
    EXPECT_EQ(m_document->Text(), before) << "one undo takes the whole visual edit back";
    EXPECT_FALSE(m_document->TextModel().History().CanUndo());
}
