/* Nested parentheses, for the shared parser limits: every "(" pushes one
   state, so the nesting depth decides when the stack is full. */
%code top {
#include "platform/grammar/ParserLimits.h"
}
%code requires {
struct NestingParse {
    const char* next = nullptr; // the text still to read, NUL-ended
    bool stackFull = false; // the error function was told that the stack is full
    int errors = 0;
};
int ParseNesting(NestingParse& parse);
}
%code {
int nestinglex(NESTINGSTYPE* value, NestingParse& parse);
void nestingerror(NestingParse& parse, const char* message);
}
%define api.prefix {nesting}
%define api.pure full
%param {NestingParse& parse}

%%
text: %empty | group text ;
group: '(' text ')' ;
%%

int nestinglex(NESTINGSTYPE*, NestingParse& parse)
{
    const char c = *parse.next;
    if (c == '\0')
        return 0;
    ++parse.next;
    return c;
}

void nestingerror(NestingParse& parse, const char* message)
{
    parse.stackFull = platform::grammar::IsStackFullMessage(message);
    ++parse.errors;
}

int ParseNesting(NestingParse& parse)
{
    return nestingparse(parse);
}
