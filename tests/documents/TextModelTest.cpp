/*
 * Shows that a text model works with a bare owner in place of a document: edits, line markers, the
 * save point and tab handling. The tests edit the text directly, and the model calls back into the
 * host, which records changes and repaints, and can refuse edits or supply tab settings.
 */
#include "documents/TextModel.h"

#include "documents/UndoHistory.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An owner of a text that is no document: no file, no view, no settings.
// It records what the text tells it.
class CBareHost final : public CTextModelHost {
public:
    std::vector<CSourceDocClient*> TextClients() const override { return {}; }
    bool RefusesEdits() const override { return refuses; }
    CTabSettings DefaultTabSettings(const CTabSettings&) const override { return tabs; }
    CTabSettings LoadTabSettings() const override { return tabs; }
    void TextWasEdited() override { }
    // Keeps the state from before the change: false means the text was still unmodified.
    void TextDidChange(bool wasModified) override { changes.push_back(wasModified); }
    void HistoryDidMove() override { }
    void LinesNeedRepaint(int firstLine, int lastLine) override
    {
        repainted.emplace_back(firstLine, lastLine);
    }
    void TextNeedsLayout() override { }
    bool ExpandFoldInView(int) override { return false; }

    bool refuses = false;
    CTabSettings tabs;
    std::vector<bool> changes;
    std::vector<std::pair<int, int>> repainted;
};

class TextModelTest : public ::testing::Test {
protected:
    // Gives the text its first line, so that position { 0, 0 } exists for the first insertion.
    TextModelTest() { text.ResetToOneEmptyLine(); }
    QString All() const
    {
        const int last = text.LineCount() - 1;
        return text.GetText({ 0, 0 }, { last, text.GetLine(last)->Length() });
    }

    // Must be declared before the text, which takes it by reference: members are built in this
    // order and destroyed in reverse.
    CBareHost host;
    CTextModel text { host };
};

} // namespace

TEST_F(TextModelTest, EditsAndMarkersNeedNoDocument)
{
    const CTextPos end = text.InsertText(u"one\ntwo\r\nthree"_s, { 0, 0 });
    EXPECT_EQ(end, (CTextPos { 2, 5 }));
    EXPECT_EQ(All(), u"one\r\ntwo\r\nthree"_s);
    EXPECT_TRUE(text.IsModified());
    auto marker = std::make_unique<CLineMarker>(u"b"_s, QString(), 2, -1, -1);
    ASSERT_TRUE(text.AddLineMarker(marker));
    EXPECT_EQ(host.repainted.back(), std::make_pair(2, 2));
    text.DeleteLines(0, 0);
    EXPECT_EQ(text.GetMarkerLine(u"b"_s), 1);
    EXPECT_EQ(All(), u"two\r\nthree"_s);
}

// The first insertion reports false and the second true. MarkSaved reports nothing itself but
// makes the text unmodified, so the third reports false again.
TEST_F(TextModelTest, TheOwnerHearsOfTheFirstChangeAfterTheSavePoint)
{
    text.InsertText(u"a"_s, { 0, 0 });
    text.InsertText(u"b"_s, { 0, 1 });
    text.History().MarkSaved();
    EXPECT_FALSE(text.IsModified());
    text.InsertText(u"c"_s, { 0, 2 });
    EXPECT_EQ(host.changes, (std::vector<bool> { false, true, false }));
}

// A refused insertion returns the position it was given, and refused deletions return null.
TEST_F(TextModelTest, ARefusingOwnerKeepsTheTextAndItsSavePoint)
{
    text.InsertText(u"kept"_s, { 0, 0 });
    text.History().MarkSaved();
    host.refuses = true;
    EXPECT_EQ(text.InsertText(u"x"_s, { 0, 0 }), (CTextPos { 0, 0 }));
    EXPECT_EQ(text.DeleteLines(0, 0), nullptr);
    EXPECT_EQ(text.DeleteRange({ 0, 0 }, { 0, 2 }), nullptr);
    EXPECT_EQ(All(), u"kept"_s);
    EXPECT_FALSE(text.IsModified());
}

// Whether tabs stay is a parameter of each edit, so one edit's choice
// never leaks into the next one.
TEST_F(TextModelTest, EachEditSaysWhetherItsTabsStay)
{
    host.tabs.tabsAsSpaces = true;
    host.tabs.indentWidth = 4;
    // The kept tab and the x take two positions, so the next insertion starts at 2. Its tab
    // becomes two spaces, which brings the y to position 4, a multiple of the indent width.
    text.InsertText(u"\tx"_s, { 0, 0 }, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
    text.InsertText(u"\ty"_s, { 0, 2 });
    EXPECT_EQ(All(), u"\tx  y"_s);
}
