#include "platform/grammar/ParserLimits.h"

#include "NestingGrammar.h"

#include <gtest/gtest.h>
#include <string>

using platform::grammar::MaxParseStates;
using platform::grammar::ParseResult;
using platform::grammar::ResultOfBisonParse;

namespace {

struct Outcome {
    ParseResult result;
    bool stackFull;
    int errors;
};

Outcome Parse(const std::string& text)
{
    NestingParse parse;
    parse.next = text.c_str();
    const ParseResult result = ResultOfBisonParse(ParseNesting(parse));
    return { result, parse.stackFull, parse.errors };
}

std::string Nested(int depth)
{
    return std::string(std::size_t(depth), '(') + std::string(std::size_t(depth), ')');
}

} // namespace

// Every "(" of the test grammar holds one state on the stack, so the nesting
// depth at which the stack fills is the state limit less the few states
// around it.
TEST(ParserLimits, TheStateStackHoldsTheLimitAndNoMore)
{
    const Outcome shallow = Parse(Nested(MaxParseStates - 10));
    EXPECT_EQ(shallow.result, ParseResult::Accepted);
    EXPECT_EQ(shallow.errors, 0);

    const Outcome deep = Parse(Nested(MaxParseStates));
    EXPECT_EQ(deep.result, ParseResult::TooComplex);
    EXPECT_TRUE(deep.stackFull);
    EXPECT_EQ(deep.errors, 1);

    const Outcome veryDeep = Parse(Nested(100000));
    EXPECT_EQ(veryDeep.result, ParseResult::TooComplex);
}

TEST(ParserLimits, AnUnexpectedTokenIsASyntaxErrorNotAFullStack)
{
    const Outcome stray = Parse("())");
    EXPECT_EQ(stray.result, ParseResult::SyntaxError);
    EXPECT_FALSE(stray.stackFull);
    EXPECT_EQ(stray.errors, 1);
}
