// The macro lines the find and replace commands record: the user's texts
// enter them only as escaped string literals.

#include "editor/MacroLines.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MacroLines, TextsAreEscapedStringLiterals)
{
    struct Case {
        QString text;
        QString literal;
    };
    const Case cases[] = {
        {u"plain"_s, u"plain"_s},
        {u"a\"); Quit(); (\""_s, u"a\\\"); Quit(); (\\\""_s},
        {u"back\\slash"_s, u"back\\\\slash"_s},
        {u"line\r\nbreak\ttab"_s, u"line\\r\\nbreak\\ttab"_s},
        {u"sep\u2028par\u2029"_s, u"sep\\u2028par\\u2029"_s},
        {u"%1 %2"_s, u"%1 %2"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroStringLiteral(c.text), c.literal) << c.text.toStdString();
    EXPECT_EQ(FindMacroLine(u"say \"%2\""_s, false, true, false, true),
              u"\tFind(\"say \\\"%2\\\"\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), false, true, false, "
              u"true, \"\");\n"_s);
    EXPECT_EQ(FindReplaceMacroLine(u"a\\b"_s, true, true, false, false, u"\"x\""_s),
              u"\tFindReplace(\"a\\\\b\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, true, true, "
              u"false, false, \"\\\"x\\\"\");\n"_s);
}
