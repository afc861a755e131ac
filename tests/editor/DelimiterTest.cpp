// Go to and Select to Delimiter as the user runs them: one delimiter
// selected, the command jumps to (or selects up to) its partner, skipping
// braces inside strings, escaped quotes and comments of either kind.

#include "EditorTestSupport.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorDelimiterCommands.h"
#include "text/TextPos.h"

using namespace Qt::StringLiterals;

namespace {

class DelimiterTest : public EditorTest { };

std::string SelectionOf(const CSourceEdit& view)
{
    const CTextPos start = view.GetSelStartLinePos(), end = view.GetSelEndLinePos();
    return QStringLiteral("%1:%2-%3:%4")
        .arg(start.m_line)
        .arg(start.m_char)
        .arg(end.m_line)
        .arg(end.m_char)
        .toStdString();
}

} // namespace

TEST_F(DelimiterTest, GoToDelimiterSkipsStringsAndComments)
{
    struct Case {
        const char* text;
        CTextPos selected; // the one delimiter selected
        const char* goTo; // the selection after Go to Delimiter, empty when not found
        const char* selectTo;
    };
    const Case cases[] = {
        // A brace in a string, in a character literal and in both kinds of comment does not count.
        { "f {a \"}\" '}' /* } */ b} // }\n", { 0, 2 }, "0:22-0:23", "0:2-0:23" },
        // Back from the closer over the same; Select to Delimiter stops before the closer.
        { "f {a \"{\" '{' /* { */ b}\n", { 0, 22 }, "0:2-0:3", "0:2-0:22" },
        // An escaped quote does not end the string.
        { "{ \"a\\\"}\" }\n", { 0, 0 }, "0:9-0:10", "0:0-0:10" },
        // Nesting over lines; a block comment that spans lines hides its braces.
        { "{\n  {\n  /* }\n  } */\n  }\n}\n", { 0, 0 }, "5:0-5:1", "0:0-5:1" },
        { "{\n  {\n  /* {\n  { */\n  }\n}\n", { 5, 0 }, "0:0-0:1", "0:0-5:0" },
        // A line comment ends at the line: the brace on the next line counts.
        { "{ // }\n}\n", { 0, 0 }, "1:0-1:1", "0:0-1:1" },
        // No partner: the selection stays.
        { "{ \"}\" /* } */\n", { 0, 0 }, "0:0-0:1", "0:0-0:1" },
    };
    int number = 0;
    for (const Case& c : cases) {
        CSourceDoc* document = OpenText(c.text, u"case%1.txt"_s.arg(++number));
        CSourceEdit* view = MakeView(document);
        const auto selectOne = [&] {
            view->SetSelectionLines(c.selected, CTextPos(c.selected.m_line, c.selected.m_char + 1));
        };
        selectOne();
        ASSERT_TRUE(CEditorDelimiterCommands(*view).CanGoToDelimiter()) << c.text;
        EXPECT_TRUE(view->OnCommand(editorcmd::GoToDelimiter));
        EXPECT_EQ(SelectionOf(*view), c.goTo) << c.text;
        selectOne();
        EXPECT_TRUE(view->OnCommand(editorcmd::SelectToDelimiter));
        EXPECT_EQ(SelectionOf(*view), c.selectTo) << c.text;
    }
}

TEST_F(DelimiterTest, GoToDelimiterWantsOneDelimiterSelected)
{
    CSourceEdit* view = MakeView(OpenText("{ ab }\n"));
    view->SetSelectionLines(CTextPos(0, 2), CTextPos(0, 3)); // a letter
    EXPECT_FALSE(CEditorDelimiterCommands(*view).CanGoToDelimiter());
    view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 2)); // two characters
    EXPECT_FALSE(CEditorDelimiterCommands(*view).CanGoToDelimiter());
    view->SetSelectionLines(CTextPos(0, 5), CTextPos(0, 6));
    EXPECT_TRUE(CEditorDelimiterCommands(*view).CanGoToDelimiter());
}
