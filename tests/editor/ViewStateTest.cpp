/*
 * Stores a source view's scroll position and selection, loads them into a second view on the same
 * document, and checks that the two agree. The fixture opens one 200-line text and one view on it
 * for each test. Two byte forms are read back word by word, and the state struct is then applied
 * directly with values the text can't hold.
 */
#include "editor/ViewState.h"

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "platform/Archive.h"

#include <QtEndian>

// The view state: the scroll position and the selection (with the frame's
// placement) as 64 archive bytes and as the 68-byte record.

namespace {

// The index counts four-byte little-endian words, so index 10 reads bytes 40 to 43. Nothing checks
// the range; callers assert the size first.
qint32 WordAt(const QByteArray& bytes, int index)
{
    return qFromLittleEndian<qint32>(bytes.constData() + 4 * index);
}

} // namespace

class ViewStateTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_document = OpenText(NumberedText(200, "state line "));
        ASSERT_NE(m_document, nullptr);
        m_view = MakeView(m_document);
    }
    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

TEST_F(ViewStateTest, TheArchiveFormRoundTripsScrollAndSelection)
{
    m_view->ScrollTo(40, 3);
    m_view->SetSelectionRows(CRowPos(45, 2), CRowPos(47, 9));
    // The inner block ends the storing archive before its bytes are measured and loaded again.
    QByteArray bytes;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        SaveViewState(*m_view, archive);
    }
    ASSERT_EQ(bytes.size(), 64);
    // Words 10 to 15 fill bytes 40 to 63: first row, first column, then row and column of each
    // selection end.
    EXPECT_EQ(WordAt(bytes, 10), 40);
    EXPECT_EQ(WordAt(bytes, 11), 3);
    EXPECT_EQ(WordAt(bytes, 12), 45);
    EXPECT_EQ(WordAt(bytes, 13), 2);
    EXPECT_EQ(WordAt(bytes, 14), 47);
    EXPECT_EQ(WordAt(bytes, 15), 9);

    CSourceEdit* other = MakeView(m_document);
    platform::Archive archive(platform::ArchiveMode::Load, &bytes);
    LoadViewState(*other, archive);
    EXPECT_EQ(other->Geometry().firstRow, 40);
    EXPECT_EQ(other->Geometry().firstColumn, 3);
    EXPECT_EQ(other->SelStart(), CRowPos(45, 2));
    EXPECT_EQ(other->SelEnd(), CRowPos(47, 9));
}

TEST_F(ViewStateTest, TheMemoryRecordIsCheckedBeforeItIsTaken)
{
    m_view->SetCaret(12, 4, CaretScroll::Keep);
    QByteArray record = GetViewPlacement(*m_view);
    ASSERT_EQ(record.size(), 68);
    // The length word counts itself and the 40 placement bytes; the six view words after it bring
    // the record to 68.
    EXPECT_EQ(WordAt(record, 0), 44);
    CSourceEdit* other = MakeView(m_document);
    ASSERT_TRUE(SetViewPlacement(*other, record));
    EXPECT_EQ(other->SelStart(), CRowPos(12, 4));
    EXPECT_FALSE(other->HasSelection());

    // A wrong length word or an all-zero placement leaves the view as it was.
    other->SetCaret(3, 1, CaretScroll::Keep);
    QByteArray wrongLength = record;
    qToLittleEndian<qint32>(40, wrongLength.data());
    EXPECT_FALSE(SetViewPlacement(*other, wrongLength));
    QByteArray zeroPlacement = record;
    std::fill(zeroPlacement.begin() + 4, zeroPlacement.begin() + 44, '\0');
    EXPECT_FALSE(SetViewPlacement(*other, zeroPlacement));
    EXPECT_FALSE(SetViewPlacement(*other, record.left(60)));
    EXPECT_EQ(other->SelStart(), CRowPos(3, 1));
}

TEST_F(ViewStateTest, AStateFromAnotherTextIsKeptInsideThisOne)
{
    CViewState state = GetViewState(*m_view);
    state.firstRow = 5;
    // Column 300 is cut to 13: "state line " has 11 characters and the row's number two.
    state.selStart = CRowPos(10, 300); // past the line's end
    state.selEnd = CRowPos(11, 2);
    SetViewState(*m_view, state, FrameShow::AsStored);
    EXPECT_EQ(m_view->SelStart(), CRowPos(10, 13));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(11, 2));
    // Rows that do not exist leave the selection as it was; a first row past the end starts at the top.
    state.firstRow = 5000;
    state.selStart = CRowPos(900, 0);
    state.selEnd = CRowPos(901, 0);
    SetViewState(*m_view, state, FrameShow::AsStored);
    EXPECT_EQ(m_view->Geometry().firstRow, 0);
    EXPECT_EQ(m_view->Geometry().firstColumn, 0);
    EXPECT_EQ(m_view->SelStart(), CRowPos(10, 13));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(11, 2));
}
