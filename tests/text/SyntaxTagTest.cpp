/*
 * Checks the chain of syntax tags from three sides: the links that run through the document, the
 * stretch of them that belongs to a line, and the counted handles that outlive a tag. Each test
 * starts from the same five short lines and a root tag, adds tags by position in whatever order
 * suits it, then looks things up, edits or deletes and reads the links again. The later tests
 * build on that chain to check nesting, the reach of a change, copied text, words and sorted
 * lists. Tags are plain pointers here, so a test must not touch one after deleting it or removing
 * its line.
 */
#include "text/SyntaxTag.h"

#include "TextStoreTestSupport.h"
#include "text/DocumentColoring.h"
#include "text/LineTagState.h"
#include "text/LineTags.h"
#include "text/ScanContext.h"
#include "text/TagMemoryUsage.h"
#include "text/TagRefList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The tag chain on a real line index: tags are made by hand at lines and
// columns and linked as scanners link them.

namespace {

class SyntaxTagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillIndex(m_index, { u"zero"_s, u"one name=\"quoted \\\" text\" end"_s, u"two"_s, u""_s, u"four"_s });
        m_coloring = std::make_unique<CDocumentColoring>(m_index);
        // The root belongs to no line. It heads the chain and is the answer of the open-tag
        // lookups where no other tag is in effect.
        m_coloring->SetRootTag(std::make_unique<CSyntaxTag>(nullptr, 0, 0, 0));
        m_coloring->SetEscapeChar(u'\\');
    }
    void TearDown() override
    {
        // The coloring was built over the index and its tags point at lines, so it goes before the
        // lines are freed.
        m_coloring.reset();
        m_index.FreeAllLines();
    }

    CTextLine* Line(int number) { return m_index.GetLine(number); }
    CSyntaxTag* Root() { return m_coloring->FirstTag(); }

    // A tag at (line, column), linked as a scan links it.
    CSyntaxTag* Add(int line, int column, quint32 type, bool open = true, qint16 textLength = 0)
    {
        auto* tag = new CSyntaxTag(Line(line), column, type, textLength);
        tag->m_isOpen = open;
        // The place is looked for from the root, so tags may be added in any order. Linking also
        // makes the tag the coloring's last insertion, which holds a handle on it; the handle
        // counts below depend on that.
        tag->InsertInChain(Root(), *m_coloring);
        return tag;
    }

    std::vector<CSyntaxTag*> TagsOf(int line)
    {
        // Copied into a vector so that one comparison checks the tags, their number and their
        // order.
        const CLineTags tags = Line(line)->Tags();
        return std::vector<CSyntaxTag*>(tags.begin(), tags.end());
    }

    std::vector<CSyntaxTag*> Chain()
    {
        // Follows m_next alone, so a wrong m_prev does not show in the result.
        std::vector<CSyntaxTag*> tags;
        for (CSyntaxTag* tag = Root(); tag; tag = tag->m_next)
            tags.push_back(tag);
        return tags;
    }

    CLineIndex m_index;
    std::unique_ptr<CDocumentColoring> m_coloring;
};

} // namespace

TEST_F(SyntaxTagTest, ChainKeepsDocumentOrderAndSamePositionGoesLast)
{
    CSyntaxTag* late = Add(2, 1, STRINGTAG);
    CSyntaxTag* early = Add(1, 4, STRINGTAG);
    CSyntaxTag* first = Add(1, 2, EOLCOMMENTTAG);
    CSyntaxTag* same = Add(1, 4, EOLCOMMENTTAG, false);
    CSyntaxTag* sameAgain = Add(1, 4, MULTILINECOMMENTTAG);
    // Three tags share (1, 4) and stand in the order they were added; neither their type nor being
    // a close tag changes that.
    EXPECT_EQ(Chain(), (std::vector<CSyntaxTag*> { Root(), first, early, same, sameAgain, late }));
    // Checks the backward links, which Chain() does not read.
    for (CSyntaxTag* tag = Root(); tag->m_next; tag = tag->m_next)
        EXPECT_EQ(tag->m_next->m_prev, tag);
    // The last insertion is the tag linked most recently, not the one farthest down, which is late
    // at (2, 1).
    EXPECT_EQ(m_coloring->LastInsertRef().Tag(), sameAgain);
    EXPECT_EQ(TagsOf(1), (std::vector<CSyntaxTag*> { first, early, same, sameAgain }));
}

TEST_F(SyntaxTagTest, ALinesTagsAreItsStretchOfTheChainAsTagsComeAndGo)
{
    CSyntaxTag* middle = Add(2, 5, STRINGTAG);
    CSyntaxTag* last = Add(2, 9, STRINGTAG, false);
    CSyntaxTag* below = Add(4, 0, STRINGTAG);
    CSyntaxTag* first = Add(2, 1, EOLCOMMENTTAG);
    CSyntaxTag* above = Add(1, 3, STRINGTAG);
    EXPECT_EQ(TagsOf(2), (std::vector<CSyntaxTag*> { first, middle, last }));
    EXPECT_EQ(TagsOf(1), std::vector<CSyntaxTag*> { above });
    EXPECT_EQ(TagsOf(4), std::vector<CSyntaxTag*> { below });
    // An empty stretch between lines that have tags: neither the tags above nor those below are
    // taken for this line's.
    EXPECT_FALSE(Line(3)->HasTags());
    EXPECT_EQ(Line(2)->Tags().back(), last);
    delete first;
    EXPECT_EQ(TagsOf(2), (std::vector<CSyntaxTag*> { middle, last }));
    delete last;
    EXPECT_EQ(TagsOf(2), std::vector<CSyntaxTag*> { middle });
    Line(2)->RemoveTagsFrom(0);
    EXPECT_FALSE(Line(2)->HasTags());
    // With no tag left on its own line the lookup goes back to an earlier line and finds the tag
    // at (1, 3).
    EXPECT_EQ(Line(2)->FindTagAt(7), above);
    EXPECT_EQ(Chain(), (std::vector<CSyntaxTag*> { Root(), above, below }));
}

TEST_F(SyntaxTagTest, DestroyedTagLeavesChainLineAndHandles)
{
    CSyntaxTag* a = Add(1, 1, STRINGTAG);
    CSyntaxTag* b = Add(1, 5, STRINGTAG, false);
    CSyntaxTag* c = Add(2, 0, STRINGTAG);
    CTagHandle held(b);
    CSyntaxTagRef* counted = b->GetRef();
    // The three holds are the tag's own, the one in held and the one GetRef took. The last
    // insertion has moved on to c and no longer counts.
    EXPECT_EQ(counted->Count(), 3);
    delete b;
    EXPECT_EQ(held.Tag(), nullptr);
    // The handle outlives its tag while others hold it and then answers null, which is how a
    // holder learns that the tag is gone.
    EXPECT_EQ(counted->Tag(), nullptr);
    // GetRef took a hold that no object gives back by itself, so it is released by hand.
    counted->Release();
    EXPECT_EQ(a->m_next, c);
    EXPECT_EQ(c->m_prev, a);
    EXPECT_EQ(TagsOf(1), std::vector<CSyntaxTag*> { a });
}

// The pools count what tags and handles hold while they live, in whole
// blocks, so that the colouring benchmark can tell them from the pools' room.
TEST_F(SyntaxTagTest, ThePoolsCountTheBytesOfLiveTagsAndHandles)
{
    // The root tag already takes up room, so the checks compare differences from this count.
    const quint64 before = TagMemory::BytesInUse();
    // Not linked into the chain on purpose: as the last insertion it would get a handle at once
    // and the first difference would be too large.
    auto* tag = new CSyntaxTag(Line(1), 1, STRINGTAG, 0);
    EXPECT_EQ(TagMemory::BytesInUse() - before, sizeof(CSyntaxTag));
    CSyntaxTagRef* ref = tag->GetRef();
    EXPECT_EQ(TagMemory::BytesInUse() - before, sizeof(CSyntaxTag) + sizeof(CSyntaxTagRef));
    // This was the last hold besides the tag's own, so the handle's bytes go back although the tag
    // lives on.
    ref->Release();
    EXPECT_EQ(TagMemory::BytesInUse() - before, sizeof(CSyntaxTag));
    delete tag;
    EXPECT_EQ(TagMemory::BytesInUse(), before);
}

// The state is kept beside the tag: it lasts as long as the tag, and a tag
// made later in the same block starts without one.
TEST_F(SyntaxTagTest, AStateLastsAsLongAsItsTag)
{
    CSyntaxTag* a = Add(1, 1, STRINGTAG);
    CSyntaxTag* b = Add(2, 0, STRINGTAG);
    // -1 means that no state is set. 0 is a state like any other, as b shows, and setting -1 takes
    // the state away again.
    EXPECT_EQ(a->GetState(), -1);
    a->SetState(7);
    b->SetState(0);
    EXPECT_EQ(a->GetState(), 7);
    EXPECT_EQ(b->GetState(), 0);
    b->SetState(-1);
    EXPECT_EQ(b->GetState(), -1);
    EXPECT_EQ(a->m_line, Line(1)); // the flag beside the links leaves them whole
    EXPECT_EQ(a->m_column, 1);
    EXPECT_TRUE(a->m_isOpen);
    delete a;
    // The new tag may get the address a had. The 7 stored for a must not show through it.
    CSyntaxTag* reused = Add(1, 2, STRINGTAG);
    EXPECT_EQ(reused->GetState(), -1);
    reused->SetState(3);
    EXPECT_EQ(reused->GetState(), 3);
}

TEST_F(SyntaxTagTest, HandleGoesWhenOnlyTheTagHoldsItAndComesBackWhenAsked)
{
    CSyntaxTag* a = Add(1, 1, STRINGTAG);
    CSyntaxTag* b = Add(1, 5, STRINGTAG, false);
    // The scan's last insertion moved on from a: nobody else held its handle.
    EXPECT_EQ(a->m_selfRef, nullptr);
    // b was linked last, so the coloring still holds its handle.
    ASSERT_NE(b->m_selfRef, nullptr);
    {
        CTagHandle first(a);
        CTagHandle second(first);
        EXPECT_EQ(first.Tag(), a);
        // The tag, first and second: copying a handle object adds a hold on the same handle and
        // makes no new one.
        EXPECT_EQ(a->m_selfRef->Count(), 3);
        first.Clear();
        EXPECT_EQ(second.Tag(), a);
    }
    // second went with its scope, which left the tag as the sole holder, and the handle was
    // dropped.
    EXPECT_EQ(a->m_selfRef, nullptr);
    CTagHandle again(a);
    EXPECT_EQ(again.Tag(), a);
    delete a;
    EXPECT_EQ(again.Tag(), nullptr);
}

// A holder that alone holds a handle takes it along to the next tag (a scan
// marks every tag it links as its last insertion); a handle someone else also
// holds stays with its tag, and the holder gets a handle of its own.
TEST_F(SyntaxTagTest, ResetMovesAHandleOnlyWhenNobodyElseHoldsIt)
{
    CSyntaxTag* a = Add(1, 1, STRINGTAG);
    CSyntaxTag* b = Add(1, 5, STRINGTAG, false);
    CSyntaxTag* c = Add(2, 0, STRINGTAG);
    CTagHandle holder(a);
    CSyntaxTagRef* block = a->m_selfRef;
    // b has no handle at this point, since the last insertion is c, and a's is held by a and
    // holder alone. So the block can change tags without anybody noticing.
    holder.Reset(b);
    EXPECT_EQ(b->m_selfRef, block);
    EXPECT_EQ(a->m_selfRef, nullptr);
    EXPECT_EQ(block->Tag(), b);
    EXPECT_EQ(block->Count(), 2);

    CTagHandle other(holder);
    // With other the block has three holds, so it must stay with b, or other would suddenly point
    // to c. c already has a handle as the last insertion, and holder joins that one.
    holder.Reset(c);
    EXPECT_EQ(other.Tag(), b);
    EXPECT_EQ(b->m_selfRef, block);
    // b and other remain; holder has given up its hold.
    EXPECT_EQ(block->Count(), 2);
    EXPECT_EQ(holder.Tag(), c);
    EXPECT_NE(c->m_selfRef, block);

    // The tag died: the handle is the holder's alone and serves the next tag.
    m_coloring->LastInsertRef().Clear();
    CSyntaxTagRef* orphan = c->m_selfRef;
    // With the last insertion cleared, c and holder are the two holds. Deleting c then leaves the
    // handle to holder alone, free to be used for a.
    EXPECT_EQ(orphan->Count(), 2);
    delete c;
    EXPECT_EQ(holder.Tag(), nullptr);
    holder.Reset(a);
    EXPECT_EQ(a->m_selfRef, orphan);
    EXPECT_EQ(holder.Tag(), a);
    EXPECT_EQ(orphan->Count(), 2);
    holder.Clear();
    EXPECT_EQ(a->m_selfRef, nullptr);
}

// The chain reads: comment opens at (1, 4), a string runs from (1, 8) to (1, 12), and the comment
// closes at (2, 2). A tag takes effect at its own column, so column 8 is already in the string and
// column 12 is back in the comment.
TEST_F(SyntaxTagTest, OpenTagAtAPositionIsInEffectThereAndACloseTagHasEnded)
{
    CSyntaxTag* comment = Add(1, 4, MULTILINECOMMENTTAG, true, 2);
    CSyntaxTag* inner = Add(1, 8, STRINGTAG);
    CSyntaxTag* innerEnd = Add(1, 12, STRINGTAG, false);
    CSyntaxTag* close = Add(2, 2, MULTILINECOMMENTTAG, false);
    EXPECT_EQ(Root()->FindOpenTagAt(1, 3), Root());
    EXPECT_EQ(Root()->FindOpenTagAt(1, 4), comment);
    EXPECT_EQ(Root()->FindOpenTagAt(1, 8), inner);
    EXPECT_EQ(Root()->FindOpenTagAt(1, 10), inner);
    EXPECT_EQ(Root()->FindOpenTagAt(1, 12), comment);
    EXPECT_EQ(Root()->FindOpenTagAt(2, 0), comment);
    EXPECT_EQ(Root()->FindOpenTagAt(2, 2), Root());
    EXPECT_EQ(close->FindOpenTagAt(4, 0), Root());
    // From a tag after the position the walk goes back first.
    EXPECT_EQ(close->FindOpenTagAt(1, 9), inner);
    EXPECT_EQ(innerEnd->GetParent(true), comment);
    EXPECT_EQ(Line(2)->GetScanState(0, *m_coloring), comment);
    EXPECT_EQ(Line(3)->GetScanState(0, *m_coloring), Root());
}

TEST_F(SyntaxTagTest, ParentOfRootAndOfNestedTags)
{
    EXPECT_EQ(Root()->GetParent(false), nullptr);
    // The flag decides what the root answers for itself: null without it, the root with it.
    EXPECT_EQ(Root()->GetParent(true), Root());
    CSyntaxTag* outer = Add(1, 0, JAVASCRIPTTAG);
    CSyntaxTag* a = Add(1, 2, STRINGTAG);
    CSyntaxTag* aEnd = Add(1, 4, STRINGTAG, false);
    CSyntaxTag* b = Add(1, 6, STRINGTAG);
    CSyntaxTag* bEnd = Add(1, 8, STRINGTAG, false);
    CSyntaxTag* outerEnd = Add(2, 0, JAVASCRIPTTAG, false);
    EXPECT_EQ(a->GetParent(false), outer);
    EXPECT_EQ(b->GetParent(false), outer);
    // A close tag's parent encloses the element it closes.
    EXPECT_EQ(aEnd->GetParent(false), outer);
    EXPECT_EQ(bEnd->GetParent(false), outer);
    // The walk back from outerEnd has to step over two closed strings and its own open tag before
    // it arrives at the root.
    EXPECT_EQ(outerEnd->GetParent(false), Root());
    EXPECT_EQ(outer->GetParent(false), Root());
    // The cache is used while its tag lives and recomputed when it dies.
    delete outer;
    delete outerEnd;
    // b gave outer as its parent above. With both ends of that element deleted, the closed string
    // before b does not enclose it, so the root is next.
    EXPECT_EQ(b->GetParent(false), Root());
}

TEST_F(SyntaxTagTest, PartnersPassOverOtherTypes)
{
    CSyntaxTag* comment = Add(1, 0, MULTILINECOMMENTTAG);
    CSyntaxTag* string = Add(1, 3, STRINGTAG);
    CSyntaxTag* nested = Add(1, 5, MULTILINECOMMENTTAG);
    CSyntaxTag* nestedEnd = Add(1, 7, MULTILINECOMMENTTAG, false);
    CSyntaxTag* commentEnd = Add(2, 1, MULTILINECOMMENTTAG, false);
    // Partners are matched by nesting within one type. From comment the depth goes 1, 2 at nested,
    // 1 at nestedEnd and 0 at commentEnd; the unclosed string does not count.
    EXPECT_EQ(comment->FindPartner(), commentEnd);
    EXPECT_EQ(commentEnd->FindPartner(), comment);
    EXPECT_EQ(nested->FindPartner(), nestedEnd);
    EXPECT_EQ(string->FindPartner(), nullptr);
    // The next close or open ignores nesting: it is the nearest one of the same type, so here the
    // inner comment's. The string at column 3 is passed over.
    EXPECT_EQ(comment->FindNextClose(), nestedEnd);
    EXPECT_EQ(comment->FindNextOpen(), nested);
}

TEST_F(SyntaxTagTest, OutsideAndPastTheOpeningText)
{
    // The opening text covers columns 10 to 14 with both edges counted as inside, so 9 and 15 are
    // the first columns outside. On another line any column is outside.
    CSyntaxTag* four = Add(1, 10, MULTILINECOMMENTTAG, true, 4);
    for (int column : { 10, 11, 14 })
        EXPECT_FALSE(four->IsOutsideOpening(Line(1), column)) << column;
    for (int column : { 9, 15 })
        EXPECT_TRUE(four->IsOutsideOpening(Line(1), column)) << column;
    EXPECT_TRUE(four->IsOutsideOpening(Line(2), 12));
    CSyntaxTag* none = Add(1, 20, STRINGTAG, true, 0);
    CSyntaxTag* unknown = Add(1, 22, STRINGTAG, true, -1);
    // With a length of 0 or -1 there is no opening text to be outside of, so the answer is false
    // even far from the tag.
    EXPECT_FALSE(none->IsOutsideOpening(Line(1), 3));
    EXPECT_FALSE(unknown->IsOutsideOpening(Line(1), 30));
    // Past the opening starts at column plus length, 10 + 4 = 14. For length 0 the answer is true
    // even at column 0, before the tag; for -1 it is false however large the column.
    EXPECT_TRUE(four->IsPastOpening(14));
    EXPECT_FALSE(four->IsPastOpening(13));
    EXPECT_TRUE(none->IsPastOpening(0));
    EXPECT_FALSE(unknown->IsPastOpening(100));
}

TEST_F(SyntaxTagTest, ReachOfAChangedLine)
{
    const int lastLine = m_index.LastLine();
    CLineTagState same;
    Add(1, 0, EOLCOMMENTTAG);
    Add(1, 30, EOLCOMMENTTAG, false);
    same.CollectBefore(*Line(1), 0, lastLine);
    same.CollectAfter(*Line(1), 0, lastLine);
    // The state was collected twice with the same tags, so nothing differs and the argument comes
    // back: -1, no line affected.
    EXPECT_EQ(same.GetLastAffectedLine(-1), -1);

    // Typing the open text of a multi-line comment reaches its next close, or the end.
    CLineTagState opened;
    opened.CollectBefore(*Line(2), 0, lastLine);
    CSyntaxTag* open = Add(2, 0, MULTILINECOMMENTTAG);
    // Add leaves this flag alone, so it is set by hand on both ends of the comment.
    open->m_isMultiLine = true;
    opened.CollectAfter(*Line(2), 0, lastLine);
    EXPECT_EQ(opened.GetLastAffectedLine(-1), lastLine);
    CSyntaxTag* close = Add(4, 2, MULTILINECOMMENTTAG, false);
    close->m_isMultiLine = true;
    opened.CollectAfter(*Line(2), 0, lastLine);
    EXPECT_EQ(opened.GetLastAffectedLine(-1), 4);

    // Typing its close text reaches the end of the document.
    CLineTagState closed;
    // The state before has to be collected while the close tag still exists; after the delete it
    // could not be found any more.
    closed.CollectBefore(*Line(4), 0, lastLine);
    delete close;
    closed.CollectAfter(*Line(4), 0, lastLine);
    EXPECT_EQ(closed.GetLastAffectedLine(-1), lastLine);
}

TEST_F(SyntaxTagTest, ReachComparesEntriesInOrder)
{
    struct Case {
        std::vector<CLineTagState::Entry> before;
        std::vector<CLineTagState::Entry> after;
        int expected;
    };
    // The second number of an entry is the line it reaches. Entries found on both sides cancel out
    // and the farthest line of the rest is the result: in the third case { 1, 3 } drops out and {
    // 2, 7 } gives 7, in the last one 2 and 4 give 4.
    const Case cases[] = {
        { {}, {}, -1 },
        { { { 1, 3 } }, { { 1, 3 } }, -1 },
        { { { 1, 3 } }, { { 2, 7 }, { 1, 3 } }, 7 }, // one added
        { { { 2, 7 }, { 1, 3 } }, { { 1, 3 } }, 7 }, // one removed
        { { { 1, 3 }, { 4, 5 } }, { { 1, 3 }, { 4, 9 } }, 9 }, // both changed
        { { { 1, 3 } }, {}, 3 },
        { {}, { { 1, 2 }, { 5, 4 } }, 4 },
    };
    for (const Case& c : cases) {
        CLineTagState state;
        for (const auto& entry : c.before)
            state.AppendBefore(entry);
        for (const auto& entry : c.after)
            state.AppendAfter(entry);
        EXPECT_EQ(state.GetLastAffectedLine(-1), c.expected);
    }
}

TEST_F(SyntaxTagTest, ElementTextRunsToThePartnerOrTheEnd)
{
    CSyntaxTag* open = Add(1, 4, JAVASCRIPTTAG);
    QString text;
    // The last argument asks for a partner. Without one the call fails; when it is not asked for,
    // the text runs to the end of the document.
    EXPECT_FALSE(open->GetText(m_coloring.get(), text, true));
    EXPECT_TRUE(open->GetText(m_coloring.get(), text, false));
    EXPECT_EQ(text, u"name=\"quoted \\\" text\" end\r\ntwo\r\n\r\nfour"_s);
    Add(2, 2, JAVASCRIPTTAG, false);
    EXPECT_TRUE(open->GetText(m_coloring.get(), text, true));
    // The close tag at (2, 2) ends the text before its own column, so "tw" is left of "two".
    EXPECT_EQ(text, u"name=\"quoted \\\" text\" end\r\ntw"_s);
}

TEST_F(SyntaxTagTest, CopyTextIsClippedAndSaysWhereToGoOn)
{
    CSyntaxTag* a = Add(1, 4, JAVASCRIPTTAG);
    CSyntaxTag* b = Add(2, 1, JAVASCRIPTTAG, false);
    QString out;
    // The text runs from the tag to the next one, and that next tag is returned as the place to go
    // on from.
    EXPECT_EQ(a->CopyText(m_coloring.get(), out, 0, nullptr, nullptr), b);
    EXPECT_EQ(out, u"name=\"quoted \\\" text\" end\r\nt"_s);
    out.clear();
    const CTextPos from(1, 10);
    const CTextPos to(1, 14);
    // The range ends at column 14, before b is reached, so there is nothing to go on with. Its end
    // is exclusive: columns 10 to 13 are "quot".
    EXPECT_EQ(a->CopyText(m_coloring.get(), out, 0, &from, &to), nullptr);
    EXPECT_EQ(out, u"quot"_s);
    out.clear();
    // b is the last tag, so no text is copied for it although the document goes on.
    EXPECT_EQ(b->CopyText(m_coloring.get(), out, 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(SyntaxTagTest, WordsAroundAColumn)
{
    QString word;
    // After "name=" comes a quoted text; an escaped quote does not end it.
    EXPECT_TRUE(CSyntaxTag::GetWordAfter(Line(1), 8, m_coloring.get(), u" =>", word));
    // The outer quotes are left off, but the backslash stays in the word.
    EXPECT_EQ(word, u"quoted \\\" text"_s);
    EXPECT_TRUE(CSyntaxTag::GetWordAfter(Line(1), 3, m_coloring.get(), u" =>", word));
    EXPECT_EQ(word, u"name"_s);
    // At the end of a line the walk goes on to the next line that is not empty.
    EXPECT_TRUE(CSyntaxTag::GetWordAfter(Line(2), 2, m_coloring.get(), u" ", word));
    EXPECT_EQ(word, u"four"_s);
    // Nothing follows the last letter of the last line, so no word is found.
    EXPECT_FALSE(CSyntaxTag::GetWordAfter(Line(4), 3, m_coloring.get(), u" ", word));

    CTextPos start;
    EXPECT_TRUE(CSyntaxTag::GetWordBefore(8, m_coloring.get(), Line(1), u" =", word, &start));
    EXPECT_EQ(word, u"name"_s);
    EXPECT_EQ(start, CTextPos(1, 4));
    EXPECT_TRUE(CSyntaxTag::GetWordBefore(26, m_coloring.get(), Line(1), u" =", word, &start));
    // Looking backwards, the quotes stay part of the word, unlike in GetWordAfter, and the start
    // is the opening quote at column 9.
    EXPECT_EQ(word, u"\"quoted \\\" text\""_s);
    EXPECT_EQ(start, CTextPos(1, 9));
    EXPECT_TRUE(CSyntaxTag::GetWordBefore(0, m_coloring.get(), Line(4), u" ", word, &start));
    EXPECT_EQ(word, u"two"_s);
    EXPECT_EQ(start, CTextPos(2, 0));
}

TEST_F(SyntaxTagTest, SortedReferenceListsDropDeadTags)
{
    CTagRefList list;
    CSyntaxTag* c = Add(2, 0, STRINGTAG);
    CSyntaxTag* a = Add(1, 0, JAVASCRIPTTAG);
    CSyntaxTag* b = Add(1, 5, VBSCRIPTTAG);
    AddTagRefSorted(list, c);
    AddTagRefSorted(list, a);
    AddTagRefSorted(list, b);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Tag(), a);
    EXPECT_EQ(list[1]->Tag(), b);
    EXPECT_EQ(list[2]->Tag(), c);
    // The type argument is a mask. b at (1, 5) is the nearest match before c; without VBSCRIPTTAG
    // in the mask it is passed over and a is found.
    EXPECT_EQ(FindTagRefBefore(list, c, JAVASCRIPTTAG | VBSCRIPTTAG), b);
    EXPECT_EQ(FindTagRefBefore(list, c, JAVASCRIPTTAG), a);
    // The tag itself does not count as before itself, and a is first in the list, so even a mask
    // of all types finds nothing.
    EXPECT_EQ(FindTagRefBefore(list, a, ~0u), nullptr);
    delete b;
    EXPECT_EQ(FindTagRefBefore(list, c, JAVASCRIPTTAG | VBSCRIPTTAG), a);
    AddTagRefSorted(list, Add(1, 9, STRINGTAG));
    // Adding dropped the entry of the deleted b: three entries, less one, plus the new one.
    EXPECT_EQ(list.size(), 3u);
    ReleaseTagRefList(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(SyntaxTagTest, RemovingTagsFromAColumnKeepsCloseTagsAtIt)
{
    CSyntaxTag* before = Add(1, 2, STRINGTAG);
    Add(1, 6, STRINGTAG, false);
    CSyntaxTag* closeAt = Add(1, 8, EOLCOMMENTTAG, false);
    Add(1, 8, STRINGTAG);
    Add(1, 12, STRINGTAG, false);
    Line(1)->RemoveTagsFrom(8);
    // The open tag at 8 and the close tag at 12 are gone. The close tag at 8 ends text that lies
    // before column 8, so it stays.
    EXPECT_EQ(Line(1)->Tags().size(), 3u);
    EXPECT_EQ(Line(1)->Tags().back(), closeAt);
    Line(1)->RemoveTagsAfter(before);
    EXPECT_EQ(TagsOf(1), std::vector<CSyntaxTag*> { before });
    // before is now the end of the whole chain, not just of its line.
    EXPECT_EQ(before->m_next, nullptr);
    Line(1)->RemoveTagsFrom(0);
    EXPECT_FALSE(Line(1)->HasTags());
    EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(SyntaxTagTest, TagsMoveWithEditsAndTagsInDeletedTextGo)
{
    CSyntaxTag* at = Add(1, 4, STRINGTAG);
    CSyntaxTag* inside = Add(1, 8, STRINGTAG, false);
    CSyntaxTag* after = Add(1, 12, EOLCOMMENTTAG);
    // Three characters put in at column 4: the tag at 4 stays, while 8 becomes 11 and 12 becomes
    // 15.
    Line(1)->ShiftTags(*m_coloring, 4, 3);
    EXPECT_EQ(at->m_column, 4);
    EXPECT_EQ(inside->m_column, 11);
    EXPECT_EQ(after->m_column, 15);
    // Six characters taken out from column 6, that is columns 6 to 11. The tag at 11 stood in them
    // and goes; the one at 15 moves to 9.
    Line(1)->ShiftTags(*m_coloring, 6, -6);
    EXPECT_EQ(TagsOf(1), (std::vector<CSyntaxTag*> { at, after }));
    EXPECT_EQ(after->m_column, 9);
}

TEST_F(SyntaxTagTest, FindTagBeforeAndEnclosingOpenTag)
{
    CSyntaxTag* open = Add(1, 2, JAVASCRIPTTAG);
    CSyntaxTag* s = Add(1, 5, STRINGTAG);
    Add(1, 7, STRINGTAG, false);
    // Before means strictly before: column 5 still gives open, column 6 gives the string that
    // starts at 5. FindTagAt below also takes a tag at the column itself.
    EXPECT_EQ(CSyntaxTag::FindTagBefore(5, Line(1), Root()), open);
    EXPECT_EQ(CSyntaxTag::FindTagBefore(6, Line(1), Root()), s);
    EXPECT_EQ(CSyntaxTag::FindTagBefore(0, Line(3), Root())->m_column, 7);
    EXPECT_EQ(CSyntaxTag::FindTagBefore(0, Line(0), Root()), Root());
    EXPECT_EQ(CSyntaxTag::FindEnclosingOpenTag(Root(), 0, Line(2)), open);
    EXPECT_EQ(CSyntaxTag::FindEnclosingOpenTag(Root(), 6, Line(1)), s);
    EXPECT_EQ(Line(1)->FindTagAt(5), s);
    // Where just the root comes before, FindTagAt gives null, while FindTagBefore gives the root.
    EXPECT_EQ(Line(1)->FindTagAt(1), nullptr);
    // -1 lies before the first column, so the whole line is searched; open is passed over because
    // of its type.
    EXPECT_EQ(Line(1)->FindTagEntry(-1, STRINGTAG), s);
}

TEST_F(SyntaxTagTest, LineEditsMoveTagsAndRemovedLinesTakeTheirTagsAlong)
{
    CSyntaxTag* before = Add(1, 2, STRINGTAG);
    CSyntaxTag* after = Add(1, 12, STRINGTAG, false);
    CSyntaxTag* next = Add(2, 1, EOLCOMMENTTAG);
    CTagHandle held(after);
    // Edits through a site that does not colour: the tags keep their places in the text.
    CRecordingSite site;
    Line(1)->InsertText(u"abc", 5, 4, site, Recolor::Later);
    EXPECT_EQ(before->m_column, 2);
    // The three inserted characters moved the tag from 12 to 15, which puts it inside the range
    // deleted next.
    EXPECT_EQ(after->m_column, 15);
    Line(1)->DeleteRange(10, 20, site, Recolor::Later);
    EXPECT_EQ(held.Tag(), nullptr);
    EXPECT_EQ(before->m_next, next);

    // A removed line destroys its tags; the chain closes over them.
    m_index.PromoteRange(1, 1, nullptr);
    EXPECT_EQ(Root()->m_next, next);
    EXPECT_EQ(next->m_prev, Root());
    EXPECT_EQ(m_index.FirstTag(), Root());
}
