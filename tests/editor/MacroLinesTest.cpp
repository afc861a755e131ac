// The macro lines the find and replace commands record: the user's texts
// enter them only as escaped string literals.

#include "editor/MacroLines.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MacroLines, TextsEnterOnlyAsEscapedLiterals)
{
    EXPECT_EQ(FindMacroLine(u"say \"%2\""_s, false, true, false, true),
        u"\tFind(\"say \\\"%2\\\"\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), false, true, "
        u"false, "
        u"true, \"\");\n"_s);
    EXPECT_EQ(FindMacroLine(u"x\r\n\u2028"_s, true, false, false, false),
        u"\tFind(\"x\\r\\n\\u2028\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), true, false, "
        u"false, "
        u"false, \"\");\n"_s);
    EXPECT_EQ(FindReplaceMacroLine(u"a\\b"_s, true, true, false, false, u"\"x\""_s),
        u"\tFindReplace(\"a\\\\b\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, true, "
        u"true, "
        u"false, false, \"\\\"x\\\"\");\n"_s);
}
