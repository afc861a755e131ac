/* The JavaScript grammar of Check Syntax: the subset of the language that
   the checker's model evaluates. Statements are separated by the
   ENDOFSTATEMENT tokens the lexer makes; there is no do, switch, try or
   function expression, no object or array literal, and an assignment is a
   statement, not an expression. Every reduction builds the node of its rule
   at the position of the rule's first symbol; top-level statements and
   functions go to the page as soon as they are read. The first token no
   state takes ends the parse with its report. */

%code top {
#include "platform/grammar/ParserLimits.h"
}

%code requires {
#include "checker/JavaScriptLexer.h"

class CHtmlPageOM;

// The state of one JavaScript parse: its lexer and the page it fills.
struct CJavaScriptParse {
    CJavaScriptParse(const char16_t* text, int firstLine, CHtmlPageOM& page)
        : lexer(text, firstLine, page)
        , page(page)
    {
    }
    CJavaScriptLexer lexer;
    CHtmlPageOM& page;
};
}

%code {
#include "checker/CallNodes.h"
#include "checker/CheckerTexts.h"
#include "checker/ObjectModelContext.h"
#include "checker/OperatorNodes.h"
#include "checker/PageModel.h"
#include "checker/ReferenceNodes.h"
#include "checker/ScriptParsers.h"
#include "checker/StatementNodes.h"

int jslex(ParseValue* value, CJavaScriptParse& parse);
void jserror(CJavaScriptParse& parse, const char* message);

namespace {

template <class Node> Node* Of(const ParseValue& value)
{
    return static_cast<Node*>(value.node);
}

// The value of a new-expression: the four built-in classes make their
// value, any other name is a call of that name.
CObjectModel* NewExpression(const ParseValue& name, PositionRecord at, CArgsOM* arguments)
{
    const QStringView className = name.Text();
    if (className == u"Date")
        return NewNode<CDateOM>(at);
    if (className == u"String")
        return NewNode<CStringOM>(at);
    if (className == u"Object")
        return NewNode<CObjectOM>();
    if (className == u"Array")
        return NewNode<CArrayOM>();
    return NewNode<CNewObjectOM>(at, className, arguments ? arguments : NewNode<CArgsOM>());
}

// A string token's text without its quotes.
QStringView Unquoted(const ParseValue& value)
{
    return value.length >= 2 ? QStringView(value.text + 1, value.length - 2) : QStringView();
}

} // namespace
}

%define api.prefix {js}
%define api.pure full
%define api.value.type {ParseValue}
%define api.token.prefix {JS_}
%param {CJavaScriptParse& parse}

/* The empty program against the first separator or function (the first
   statement starts the program), a parenthesised reference read as a
   reference, and the dangling else, which belongs to the nearest if: all
   resolved by shifting. */
%expect 4

%token BREAK CONTINUE ELSE EQ FALSE FOR FUNCTION GE GT IDENTIFIER IF IN LE LT NE NEW NULL NUMBER RETURN STRING
%token THIS TRUE WHILE WITH VAR RESERVED ESCAPE EVAL ISNAN PARSEFLOAT PARSEINT UNESCAPE EOL ENDOFSTATEMENT
%token BEGININGOFFUNCTION UNARYPLUS UNARYMINUS OP_INC OP_DEC OP_SHL OP_SHR OP_SHRR OP_LE OP_LT OP_GE OP_GT
%token OP_EQ OP_NE OP_LAND OP_LOR ASSIGN_ADD ASSIGN_SUBTRACT ASSIGN_MULTIPLY ASSIGN_DIVIDE ASSIGN_MOD
%token ASSIGN_SHL ASSIGN_SHR ASSIGN_SHRR ASSIGN_BITWISE_AND ASSIGN_BITWISE_OR ASSIGN_BITWISE_XOR

%right '?' ':'
%left OP_LOR
%left OP_LAND
%left '|'
%left '^'
%left '&'
%left OP_EQ OP_NE
%left OP_LT OP_LE OP_GT OP_GE
%left OP_SHL OP_SHR OP_SHRR
%left '+' '-'
%left '*' '/' '%'
%precedence '!' UNARYPLUS UNARYMINUS
%precedence OP_INC OP_DEC

%start program

%%

program:
    ENDOFSTATEMENT statement            { parse.page.AddStatement($2.node); }
  | function_definition                 { parse.page.AddFunction($1.node); }
  | program ENDOFSTATEMENT statement    { parse.page.AddStatement($3.node); }
  | program function_definition         { parse.page.AddFunction($2.node); }
  | %empty                              { }
  ;

function_definition:
    FUNCTION IDENTIFIER '(' formal_parameters ')' '{' statement_list '}'
        { $$.node = NewNode<CScriptMethodOM>($$.Position(), $2.Text(), Of<CFormalArgsOM>($4), $7.node); }
  | FUNCTION IDENTIFIER '(' formal_parameters ')' '{' '}'
        { $$.node = NewNode<CScriptMethodOM>($$.Position(), $2.Text(), Of<CFormalArgsOM>($4), nullptr); }
  ;

formal_parameters:
    formal_parameters ',' IDENTIFIER    { Of<CFormalArgsOM>($1)->AddName($3.Text(), true); }
  | IDENTIFIER                          { $$.node = NewNode<CFormalArgsOM>($1.Text(), true); }
  | %empty                              { $$.node = NewNode<CFormalArgsOM>(); }
  ;

statement_list:
    statement_list ENDOFSTATEMENT statement
        { if ($3.node) Of<CStatementListOM>($1)->Append($3.node); }
  | ENDOFSTATEMENT statement            { $$.node = NewNode<CStatementListOM>($2.Position(), $2.node); }
  ;

block:
    '{' statement_list '}'              { $$.node = $2.node; }
  | '{' '}'                             { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | ENDOFSTATEMENT statement            { $$.node = $2.node; }
  ;

loop_body:
    block                               { $$.node = NewNode<CIterationBlockOM>($$.Position(), $1.node); }
  ;

statement:
    assignment
  | if_statement
  | for_in_statement
  | expression
  | return_statement
  | while_statement
  | with_statement
  | jump_statement
  | var_statement
  | for_head loop_body                  { Of<CForStmtOM>($1)->SetBody($2.node); }
  ;

if_statement:
    IF '(' expression ')' block ELSE block
        { $$.node = NewNode<CIfElseStmtOM>($$.Position(), $3.node, $5.node, $7.node); }
  | IF '(' expression ')' block         { $$.node = NewNode<CIfStmtOM>($$.Position(), $3.node, $5.node); }
  ;

while_statement:
    WHILE '(' expression ')' loop_body  { $$.node = NewNode<CWhileStmtOM>($$.Position(), $3.node, $5.node); }
  ;

with_statement:
    WITH '(' reference ')' block        { $$.node = NewNode<CWithStmtOM>($$.Position(), $3.node, $5.node); }
  ;

for_head:
    FOR '(' for_initialiser for_condition ')'
        { $$.node = NewNode<CForStmtOM>($$.Position(), $3.node, $4.node, NewNode<CEmptyOM>($$.Position())); }
  | FOR '(' for_initialiser for_condition for_update ')'
        { $$.node = NewNode<CForStmtOM>($$.Position(), $3.node, $4.node, $5.node); }
  ;

for_initialiser:
    VAR IDENTIFIER '=' expression ';'
        { $$.node = NewNode<CDefineVarAndAssignOM>($2.Text(), $$.Position(), $4.node); }
  | reference '=' expression ';'        { $$.node = NewNode<CAssignOM>($$.Position(), $1.node, $3.node); }
  | ';'                                 { $$.node = nullptr; }
  ;

for_condition:
    expression ';'
  | ';'                                 { $$.node = NewNode<CEmptyOM>($$.Position()); }
  ;

for_update:
    expression
  ;

for_in_statement:
    FOR '(' VAR IDENTIFIER IN reference ')' loop_body
        { $$.node = NewNode<CForVarInStmtOM>($4.Text(), $6.node, $8.node, $$.Position()); }
  | FOR '(' IDENTIFIER IN reference ')' loop_body
        { $$.node = NewNode<CForVarInStmtOM>($3.Text(), $5.node, $7.node, $$.Position()); }
  ;

return_statement:
    RETURN expression                   { $$.node = NewNode<CReturnOM>($$.Position(), $2.node); }
  | RETURN                              { $$.node = NewNode<CReturnOM>($$.Position(), nullptr); }
  ;

jump_statement:
    BREAK                               { $$.node = NewNode<CBreakOM>($$.Position()); }
  | CONTINUE                            { $$.node = NewNode<CContinueOM>($$.Position()); }
  ;

var_statement:
    VAR variable_list                   { $$.node = $2.node; }
  | VAR IDENTIFIER '=' expression
        { $$.node = NewNode<CDefineVarAndAssignOM>($2.Text(), $$.Position(), $4.node); }
  ;

variable_list:
    IDENTIFIER
        { $$.node = NewNode<CStatementListOM>($$.Position(), NewNode<CDefineVarOM>($1.Text(), $$.Position())); }
  | variable_list ',' IDENTIFIER
        { Of<CStatementListOM>($1)->Append(NewNode<CDefineVarOM>($3.Text(), $$.Position())); }
  ;

assignment:
    reference '=' expression            { $$.node = NewNode<CAssignOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_ADD expression     { $$.node = NewNode<CAssignAddOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_SUBTRACT expression
        { $$.node = NewNode<CAssignSubtractOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_MULTIPLY expression
        { $$.node = NewNode<CAssignMultiplyOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_DIVIDE expression  { $$.node = NewNode<CAssignDivideOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_MOD expression     { $$.node = NewNode<CAssignModOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_SHL expression     { $$.node = NewNode<CAssignSHLOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_SHR expression     { $$.node = NewNode<CAssignSHROM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_SHRR expression    { $$.node = NewNode<CAssignSHRROM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_BITWISE_AND expression
        { $$.node = NewNode<CAssignAndOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_BITWISE_OR expression
        { $$.node = NewNode<CAssignOrOM>($$.Position(), $1.node, $3.node); }
  | reference ASSIGN_BITWISE_XOR expression
        { $$.node = NewNode<CAssignXOrOM>($$.Position(), $1.node, $3.node); }
  ;

expression:
    '(' expression ')'                  { $$.node = $2.node; }
  | '-' expression %prec UNARYMINUS     { $$.node = NewNode<CNegateOM>($$.Position(), $2.node); }
  | '+' expression %prec UNARYPLUS      { $$.node = $2.node; }
  | '!' expression                      { $$.node = NewNode<CNotOM>($$.Position(), $2.node); }
  | OP_INC expression %prec UNARYPLUS   { $$.node = NewNode<CIncrementOM>($$.Position(), $2.node, true); }
  | expression OP_INC                   { $$.node = NewNode<CIncrementOM>($$.Position(), $1.node, false); }
  | OP_DEC expression %prec UNARYPLUS   { $$.node = NewNode<CDecrementOM>($$.Position(), $2.node, true); }
  | expression OP_DEC                   { $$.node = NewNode<CDecrementOM>($$.Position(), $1.node, false); }
  | expression OP_EQ expression         { $$.node = NewNode<CEQOM>($$.Position(), $1.node, $3.node); }
  | expression OP_NE expression         { $$.node = NewNode<CNEOM>($$.Position(), $1.node, $3.node); }
  | expression OP_LT expression         { $$.node = NewNode<CLTOM>($$.Position(), $1.node, $3.node); }
  | expression OP_LE expression         { $$.node = NewNode<CLEOM>($$.Position(), $1.node, $3.node); }
  | expression OP_GE expression         { $$.node = NewNode<CGEOM>($$.Position(), $1.node, $3.node); }
  | expression OP_GT expression         { $$.node = NewNode<CGTOM>($$.Position(), $1.node, $3.node); }
  | expression OP_LAND expression       { $$.node = NewNode<CLogicalAndOM>($$.Position(), $1.node, $3.node); }
  | expression OP_LOR expression        { $$.node = NewNode<CLogicalOrOM>($$.Position(), $1.node, $3.node); }
  | expression '^' expression           { $$.node = NewNode<CBitXOrOM>($$.Position(), $1.node, $3.node); }
  | expression '|' expression           { $$.node = NewNode<CBitOrOM>($$.Position(), $1.node, $3.node); }
  | expression '&' expression           { $$.node = NewNode<CBitAndOM>($$.Position(), $1.node, $3.node); }
  | expression '+' expression           { $$.node = NewNode<CAddOM>($$.Position(), $1.node, $3.node); }
  | expression '-' expression           { $$.node = NewNode<CSubtactOM>($$.Position(), $1.node, $3.node); }
  | expression '*' expression           { $$.node = NewNode<CMultiplyOM>($$.Position(), $1.node, $3.node); }
  | expression '/' expression           { $$.node = NewNode<CDivideOM>($$.Position(), $1.node, $3.node); }
  | expression '%' expression           { $$.node = NewNode<CModOM>($$.Position(), $1.node, $3.node); }
  | expression OP_SHL expression        { $$.node = NewNode<CShiftLeftOM>($$.Position(), $1.node, $3.node); }
  | expression OP_SHR expression
        { $$.node = NewNode<CShiftRightOM>($$.Position(), $1.node, $3.node, false); }
  | expression OP_SHRR expression
        { $$.node = NewNode<CShiftRightOM>($$.Position(), $1.node, $3.node, true); }
  | expression '?' expression ':' expression
        { $$.node = NewNode<CConditionExpressionOM>($$.Position(), $1.node, $3.node, $5.node); }
  | TRUE                                { $$.node = NewNode<CBooleanOM>($$.Position(), true); }
  | FALSE                               { $$.node = NewNode<CBooleanOM>($$.Position(), false); }
  | NULL                                { $$.node = NewNode<CNullOM>($$.Position()); }
  | STRING                              { $$.node = NewNode<CStringOM>($1.Text(), $$.Position()); }
  | NUMBER                              { $$.node = NewNode<CNumberOM>($1.Text(), $$.Position()); }
  | call
  | reference                           { $$.node = NewNode<CVariableRefOM>($$.Position(), $1.node); }
  | NEW IDENTIFIER                      { $$.node = NewExpression($2, $$.Position(), nullptr); }
  | NEW IDENTIFIER '(' arguments ')'    { $$.node = NewExpression($2, $$.Position(), Of<CArgsOM>($4)); }
  ;

arguments:
    argument_list
  | %empty                              { $$.node = NewNode<CArgsOM>(); }
  ;

argument_list:
    argument_list ',' expression        { Of<CArgsOM>($1)->Append($3.node); }
  | expression                          { $$.node = NewNode<CArgsOM>($1.node); }
  ;

call:
    reference '.' IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CCallMethodOM>($1.node, $3.Text(), Of<CArgsOM>($5), $$.Position()); }
  | call '.' IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CCallMethodOM>($1.node, $3.Text(), Of<CArgsOM>($5), $$.Position()); }
  | IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CCallMethodOM>(nullptr, $1.Text(), Of<CArgsOM>($3), $$.Position()); }
  | ESCAPE '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | EVAL '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | ISNAN '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | PARSEFLOAT '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | PARSEINT '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | UNESCAPE '(' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, nullptr, $$.Position()); }
  | PARSEINT '(' expression ',' expression ')'
        { $$.node = NewNode<CCallJSBuiltInMethodOM>($1.Text(), $3.node, $5.node, $$.Position()); }
  ;

reference:
    IDENTIFIER                          { $$.node = NewNode<CGetObjectRefOM>($1.Text(), $$.Position()); }
  | THIS                                { $$.node = NewNode<CGetThisRefOM>($$.Position()); }
  | '(' reference ')'                   { $$.node = $2.node; }
  | reference '.' IDENTIFIER
        { $$.node = NewNode<CGetDotObjectRefOM>($1.node, $3.Text(), $$.Position()); }
  | reference '.' STRING
        { $$.node = NewNode<CGetDotObjectRefOM>($1.node, Unquoted($3), $$.Position()); }
  | call '.' IDENTIFIER
        { $$.node = NewNode<CGetDotObjectRefOM>($1.node, $3.Text(), $$.Position()); }
  | reference '[' expression ']'
        { $$.node = NewNode<CGetIndexedObjectOM>($$.Position(), $1.node, $3.node); }
  ;

%%

// The automaton the productions above make; a change of the grammar that
// changes its shape must be deliberate.
static_assert(YYNSTATES == 250, "the JavaScript automaton has 250 states");
static_assert(YYNRULES == 119, "118 JavaScript productions and the start production");

int jslex(ParseValue* value, CJavaScriptParse& parse)
{
    const int token = parse.lexer.Next(*value);
    // The error token that the lexer makes before a misplaced "else" is a
    // token no state takes; bison's own error token would start a recovery.
    return token == CScriptScanner::ErrorToken ? JS_JSUNDEF : token;
}

void jserror(CJavaScriptParse& parse, const char* message)
{
    parse.lexer.ReportSyntaxError(
        platform::grammar::IsStackFullMessage(message) ? checktext::TooComplex : checktext::SyntaxError);
}

int ParseJavaScript(const char16_t* text, int firstLine, CHtmlPageOM& page)
{
    CJavaScriptParse parse(text, firstLine, page);
    return jsparse(parse) == 0 ? 0 : 1;
}
