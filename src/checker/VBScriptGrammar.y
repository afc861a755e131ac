/* The VBScript grammar of Check Syntax: the subset of the language that the
   checker's model evaluates. Statements are separated by the
   STARTOFSTATEMENT tokens the lexer makes; If in one-line and block form,
   Do loops with a While or Until condition, While and Wend, For with To and
   Step, For Each, Select Case, Dim, ReDim, Static, Erase, Exit, Set, Call,
   On Error Resume Next, Option Explicit, Randomize and the built-in
   functions with their fixed argument forms. A name, with or without
   arguments, is always a VBScript call node: the node decides when it is
   evaluated whether it reads an array element or calls. Every reduction
   builds its node at the position of the rule's first symbol; top-level
   statements and procedures go to the page as soon as they are read. */

%code top {
#include "platform/grammar/ParserLimits.h"
}

%code requires {
#include "checker/VBScriptLexer.h"

class CHtmlPageOM;

// The state of one VBScript parse: its lexer and the page it fills.
struct CVBScriptParse {
    CVBScriptParse(const char16_t* text, int firstLine, CHtmlPageOM& page)
        : lexer(text, firstLine, page)
        , page(page)
    {
    }
    CVBScriptLexer lexer;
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

int vblex(ParseValue* value, CVBScriptParse& parse);
void vberror(CVBScriptParse& parse, const char* message);

namespace {

template <class Node> Node* Of(const ParseValue& value)
{
    return static_cast<Node*>(value.node);
}

// A built-in function's call at its keyword, with up to four arguments.
CObjectModel* B(const ParseValue& keyword, CObjectModel* first = nullptr, CObjectModel* second = nullptr,
    CObjectModel* third = nullptr, CObjectModel* fourth = nullptr)
{
    return NewNode<CCallVBBuiltInMethodOM>(keyword.Text(), first, second, third, fourth, keyword.Position());
}

// A name written as a built-in's argument, positioned at the keyword.
CObjectModel* Name(const ParseValue& name, const ParseValue& keyword)
{
    return NewNode<CGetObjectRefOM>(name.Text(), keyword.Position());
}

// A plain name: a call node with no object and no arguments.
CObjectModel* PlainName(const ParseValue& name, PositionRecord at)
{
    return NewNode<CCallVBMethodOM>(nullptr, name.Text(), NewNode<CArgsOM>(), at);
}

CObjectModel* Procedure(const ParseValue& first, const ParseValue& name, CObjectModel* parameters, CObjectModel* body)
{
    return NewNode<CScriptMethodOM>(first.Position(), name.Text(),
        parameters ? static_cast<CFormalArgsOM*>(parameters) : NewNode<CFormalArgsOM>(), body);
}

CObjectModel* Loop(PositionRecord at, CObjectModel* body)
{
    return NewNode<CIterationBlockOM>(at, body);
}

// A string token's text without its quotes.
QStringView Unquoted(const ParseValue& value)
{
    return value.length >= 2 ? QStringView(value.text + 1, value.length - 2) : QStringView();
}

} // namespace
}

%define api.prefix {vb}
%define api.pure full
%define api.value.type {ParseValue}
%define api.token.prefix {VB_}
%param {CVBScriptParse& parse}

/* The empty program against the first separator (the first statement or
   procedure starts the program), a parenthesised reference read as a
   reference, and the Else of nested one-line Ifs, which belongs to the
   nearest If: all resolved by shifting. */
%expect 3

%token BYREF BYVAL CALL CASE DIM DO EACH ELSE ELSEIF END ERASE ERR ERROR EXIT EXPLICIT FOR FUNCTION IF IN LOOP
%token NEXT ON OPTION PRESERVE SET RANDOMIZE REDIM REM RESUME SELECT STATIC STEP SUB THEN TO UNTIL WHILE WEND
%token ABS ARRAY ASC ASCB ATN CBOOL CBYTE CDATE CDBL CHR CHRB CINT CLNG COS CSNG CSTR CVERR DATE DATESERIAL
%token DATEVALUE DAY EXP FIX HEX HOUR INPUTBOX INSTR INSTRB INT ISARRAY ISDATE ISEMPTY ISERROR ISNULL ISNUMERIC
%token ISOBJECT LBOUND LCASE LEFT LEFTB LEN LENB LOG LTRIM MID MIDB MINUTE MONTH MSGBOX NOW OCT RIGHT RIGHTB RND
%token RTRIM SECOND SGN SIN SPACE SQR STRCOMP STRING TAN TIME TIMESERIAL TIMEVALUE TRIM UBOUND UCASE VAL VARTYPE
%token WEEKDAY YEAR AND EQV GE GT IMP IS LE LT MOD NE NOT OR XOR IDENTIFIER LITERALNUMBER LITERALOCTNUMBER
%token LITERALHEXNUMBER LITERALSTRING TRUE RESERVED FALSE NULL NOTHING EMPTY EOL STARTOFARGUMENTS STARTOFSTATEMENT
%token BEGININGOFFUNCTION UNARYPLUS UNARYMINUS INTDIV

%left IMP
%left EQV
%left XOR
%left OR
%left AND
%precedence NOT
%left '=' NE LT LE GT GE IS
%left '&'
%left '+' '-'
%left MOD
%left INTDIV
%left '*' '/'
%precedence UNARYPLUS UNARYMINUS
%left '^'

%start program

%%

program:
    STARTOFSTATEMENT statement          { parse.page.AddStatement($2.node); }
  | program STARTOFSTATEMENT statement  { parse.page.AddStatement($3.node); }
  | procedure
  | program procedure
  | %empty                              { }
  ;

procedure:
    STARTOFSTATEMENT sub_procedure      { parse.page.AddFunction($2.node); }
  | STARTOFSTATEMENT function_definition
                                        { parse.page.AddFunction($2.node); }
  ;

sub_procedure:
    SUB IDENTIFIER '(' parameter_list ')' statement_list STARTOFSTATEMENT END SUB
        { $$.node = Procedure($1, $2, $4.node, $6.node); }
  | SUB IDENTIFIER '(' parameter_list ')' STARTOFSTATEMENT END SUB
        { $$.node = Procedure($1, $2, $4.node, nullptr); }
  | SUB IDENTIFIER statement_list STARTOFSTATEMENT END SUB
        { $$.node = Procedure($1, $2, nullptr, $3.node); }
  | SUB IDENTIFIER STARTOFSTATEMENT END SUB
        { $$.node = Procedure($1, $2, nullptr, nullptr); }
  ;

function_definition:
    FUNCTION IDENTIFIER '(' parameter_list ')' statement_list STARTOFSTATEMENT END FUNCTION
        { $$.node = Procedure($1, $2, $4.node, $6.node); }
  | FUNCTION IDENTIFIER '(' parameter_list ')' STARTOFSTATEMENT END FUNCTION
        { $$.node = Procedure($1, $2, $4.node, nullptr); }
  | FUNCTION IDENTIFIER statement_list STARTOFSTATEMENT END FUNCTION
        { $$.node = Procedure($1, $2, nullptr, $3.node); }
  | FUNCTION IDENTIFIER STARTOFSTATEMENT END FUNCTION
        { $$.node = Procedure($1, $2, nullptr, nullptr); }
  ;

parameter_list:
    IDENTIFIER                          { $$.node = NewNode<CFormalArgsOM>($1.Text(), true); }
  | BYVAL IDENTIFIER                    { $$.node = NewNode<CFormalArgsOM>($2.Text(), true); }
  | BYREF IDENTIFIER                    { $$.node = NewNode<CFormalArgsOM>($2.Text(), false); }
  | parameter_list ',' IDENTIFIER       { Of<CFormalArgsOM>($1)->AddName($3.Text(), true); }
  | parameter_list ',' BYVAL IDENTIFIER { Of<CFormalArgsOM>($1)->AddName($4.Text(), true); }
  | parameter_list ',' BYREF IDENTIFIER { Of<CFormalArgsOM>($1)->AddName($4.Text(), false); }
  | %empty                              { $$.node = NewNode<CFormalArgsOM>(); }
  ;

statement_list:
    STARTOFSTATEMENT statement          { $$.node = NewNode<CStatementListOM>($2.Position(), $2.node); }
  | statement_list STARTOFSTATEMENT statement
        { if ($3.node) Of<CStatementListOM>($1)->Append($3.node); }
  ;

statement:
    assignment
  | call_statement
  | declaration
  | exit_statement
  | for_statement
  | for_each_statement
  | if_statement
  | select_statement
  | DO WHILE expression statement_list STARTOFSTATEMENT LOOP
        { $$.node = NewNode<CWhileStmtOM>($$.Position(), $3.node, Loop($$.Position(), $4.node)); }
  | DO statement_list STARTOFSTATEMENT LOOP WHILE expression
        { $$.node = NewNode<CWhileStmtOM>($$.Position(), $6.node, Loop($$.Position(), $2.node)); }
  | DO UNTIL expression statement_list STARTOFSTATEMENT LOOP
        { $$.node = NewNode<CUntilStmtOM>($$.Position(), $3.node, Loop($$.Position(), $4.node)); }
  | DO statement_list STARTOFSTATEMENT LOOP UNTIL expression
        { $$.node = NewNode<CUntilStmtOM>($$.Position(), $6.node, Loop($$.Position(), $2.node)); }
  | WHILE expression statement_list STARTOFSTATEMENT WEND
        { $$.node = NewNode<CWhileStmtOM>($$.Position(), $2.node, Loop($$.Position(), $3.node)); }
  | ERASE IDENTIFIER                    { $$.node = NewNode<CEraseOM>($2.Text(), $$.Position()); }
  | ON ERROR RESUME NEXT                { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | OPTION EXPLICIT                     { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | RANDOMIZE                           { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | RANDOMIZE expression                { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | SET IDENTIFIER '=' expression
        { $$.node = NewNode<CAssignOM>($$.Position(), PlainName($2, $$.Position()), $4.node); }
  ;

assignment:
    reference '=' expression            { $$.node = NewNode<CAssignOM>($$.Position(), $1.node, $3.node); }
  ;

call_statement:
    CALL reference                      { $$.node = NewNode<CEmptyOM>($$.Position()); }
  | reference                           { $$.node = NewNode<CEmptyOM>($$.Position()); }
  ;

exit_statement:
    EXIT DO                             { $$.node = NewNode<CVBExitDoOM>($$.Position()); }
  | EXIT FOR                            { $$.node = NewNode<CVBExitForOM>($$.Position()); }
  | EXIT FUNCTION                       { $$.node = NewNode<CVBExitFunctionOM>($$.Position()); }
  | EXIT SUB                            { $$.node = NewNode<CVBExitSubOM>($$.Position()); }
  ;

declaration:
    DIM dim_list                        { $$.node = $2.node; }
  | STATIC dim_list                     { $$.node = $2.node; }
  | REDIM redim_list                    { $$.node = $2.node; }
  | REDIM PRESERVE redim_preserve_list  { $$.node = $3.node; }
  ;

dim_list:
    IDENTIFIER
        { $$.node = NewNode<CStatementListOM>($$.Position(), NewNode<CDefineVarOM>($1.Text(), $$.Position())); }
  | IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CStatementListOM>(
              $$.Position(), NewNode<CDefineArrayVarOM>($1.Text(), $3.node, $$.Position())); }
  | dim_list ',' IDENTIFIER
        { Of<CStatementListOM>($1)->Append(NewNode<CDefineVarOM>($3.Text(), $$.Position())); }
  | dim_list ',' IDENTIFIER '(' arguments ')'
        { Of<CStatementListOM>($1)->Append(NewNode<CDefineArrayVarOM>($3.Text(), $5.node, $$.Position())); }
  ;

redim_list:
    IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CStatementListOM>(
              $$.Position(), NewNode<CRedefineArrayVarOM>($1.Text(), $3.node, false, $$.Position())); }
  | redim_list ',' IDENTIFIER '(' arguments ')'
        { Of<CStatementListOM>($1)->Append(
              NewNode<CRedefineArrayVarOM>($3.Text(), $5.node, false, $$.Position())); }
  ;

redim_preserve_list:
    IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CStatementListOM>(
              $$.Position(), NewNode<CRedefineArrayVarOM>($1.Text(), $3.node, true, $$.Position())); }
  | redim_preserve_list ',' IDENTIFIER '(' arguments ')'
        { Of<CStatementListOM>($1)->Append(
              NewNode<CRedefineArrayVarOM>($3.Text(), $5.node, true, $$.Position())); }
  ;

if_statement:
    IF expression THEN statement        { $$.node = NewNode<CIfStmtOM>($$.Position(), $2.node, $4.node); }
  | IF expression THEN statement ELSE statement
        { $$.node = NewNode<CIfElseStmtOM>($$.Position(), $2.node, $4.node, $6.node); }
  | IF expression THEN statement_list if_tail
        { $$.node = NewNode<CIfElseSequenceOM>($$.Position(), $2.node, $4.node, $5.node); }
  ;

if_tail:
    STARTOFSTATEMENT ELSEIF expression THEN statement_list if_tail
        { $$.node = NewNode<CIfElseSequenceOM>($$.Position(), $3.node, $5.node, $6.node); }
  | STARTOFSTATEMENT ELSE statement_list if_tail
        { $$.node = NewNode<CIfElseSequenceOM>($$.Position(), nullptr, $3.node, $4.node); }
  | STARTOFSTATEMENT END IF             { $$.node = NewNode<CEmptyOM>($$.Position()); }
  ;

for_statement:
    FOR IDENTIFIER '=' expression TO expression statement_list STARTOFSTATEMENT NEXT
        { $$.node = NewNode<CVBForStmtOM>($$.Position(), PlainName($2, $$.Position()), $4.node, $6.node,
              NewNode<CConstNumberOM>($$.Position(), u"1"), Loop($$.Position(), $7.node)); }
  | FOR IDENTIFIER '=' expression TO expression STEP expression statement_list STARTOFSTATEMENT NEXT
        { $$.node = NewNode<CVBForStmtOM>($$.Position(), PlainName($2, $$.Position()), $4.node, $6.node,
              $8.node, Loop($$.Position(), $9.node)); }
  ;

for_each_statement:
    FOR EACH IDENTIFIER IN reference statement_list STARTOFSTATEMENT NEXT
        { $$.node = NewNode<CForVarInStmtOM>($3.Text(), $5.node, Loop($$.Position(), $6.node), $$.Position()); }
  | FOR EACH IDENTIFIER IN reference statement_list STARTOFSTATEMENT NEXT IDENTIFIER
        { $$.node = NewNode<CForVarInStmtOM>($3.Text(), $5.node, Loop($$.Position(), $6.node), $$.Position()); }
  ;

select_statement:
    SELECT CASE expression case_tail    { $$.node = NewNode<CVBSelectOM>($$.Position(), $3.node, $4.node); }
  ;

case_tail:
    STARTOFSTATEMENT CASE case_values statement_list case_tail
        { $$.node = NewNode<CCaseSequenceOM>($$.Position(), $3.node, $4.node, $5.node); }
  | STARTOFSTATEMENT CASE ELSE statement_list case_tail
        { $$.node = NewNode<CCaseElseOM>($$.Position(), $4.node, $5.node); }
  | STARTOFSTATEMENT END SELECT         { $$.node = NewNode<CEmptyOM>($$.Position()); }
  ;

case_values:
    expression                          { $$.node = NewNode<CCaseValueListOM>($$.Position(), $1.node); }
  | expression TO expression
        { $$.node = NewNode<CCaseValueListOM>(
              $$.Position(), NewNode<CCaseValueRangeOM>($$.Position(), $1.node, $3.node)); }
  | case_values ',' expression          { Of<CCaseValueListOM>($1)->Append($3.node); }
  | case_values ',' expression TO expression
        { Of<CCaseValueListOM>($1)->Append(NewNode<CCaseValueRangeOM>($3.Position(), $3.node, $5.node)); }
  ;

expression:
    '(' expression ')'                  { $$.node = $2.node; }
  | '-' expression %prec UNARYMINUS     { $$.node = NewNode<CNegateOM>($$.Position(), $2.node); }
  | '+' expression %prec UNARYPLUS      { $$.node = $2.node; }
  | NOT expression                      { $$.node = NewNode<CNotOM>($$.Position(), $2.node); }
  | comparison
  | expression '^' expression           { $$.node = NewNode<CPowOM>($$.Position(), $1.node, $3.node); }
  | expression '&' expression
        { $$.node = NewNode<CConcantateStringOM>($$.Position(), $1.node, $3.node); }
  | expression '+' expression           { $$.node = NewNode<CAddOM>($$.Position(), $1.node, $3.node); }
  | expression '-' expression           { $$.node = NewNode<CSubtactOM>($$.Position(), $1.node, $3.node); }
  | expression '*' expression           { $$.node = NewNode<CMultiplyOM>($$.Position(), $1.node, $3.node); }
  | expression '/' expression           { $$.node = NewNode<CDivideOM>($$.Position(), $1.node, $3.node); }
  | expression INTDIV expression        { $$.node = NewNode<CDivideOM>($$.Position(), $1.node, $3.node); }
  | expression AND expression           { $$.node = NewNode<CLogicalAndOM>($$.Position(), $1.node, $3.node); }
  | expression OR expression            { $$.node = NewNode<CLogicalOrOM>($$.Position(), $1.node, $3.node); }
  | expression XOR expression           { $$.node = NewNode<CLogicalOrOM>($$.Position(), $1.node, $3.node); }
  | expression MOD expression           { $$.node = NewNode<CModOM>($$.Position(), $1.node, $3.node); }
  | expression IMP expression           { $$.node = NewNode<CImpOM>($$.Position(), $1.node, $3.node); }
  | expression EQV expression           { $$.node = NewNode<CEqvOM>($$.Position(), $1.node, $3.node); }
  | TRUE                                { $$.node = NewNode<CBooleanOM>($$.Position(), true); }
  | FALSE                               { $$.node = NewNode<CBooleanOM>($$.Position(), false); }
  | NULL                                { $$.node = NewNode<CNullOM>($$.Position()); }
  | LITERALSTRING                       { $$.node = NewNode<CStringOM>($1.Text(), $$.Position()); }
  | LITERALNUMBER                       { $$.node = NewNode<CNumberOM>($1.Text(), $$.Position()); }
  | LITERALOCTNUMBER                    { $$.node = NewNode<CNumberOctOM>($1.Text(), $$.Position()); }
  | LITERALHEXNUMBER                    { $$.node = NewNode<CNumberHexOM>($1.Text(), $$.Position()); }
  | reference                           { $$.node = NewNode<CVariableRefOM>($$.Position(), $1.node); }
  ;

comparison:
    expression '=' expression           { $$.node = NewNode<CEQOM>($$.Position(), $1.node, $3.node); }
  | expression NE expression            { $$.node = NewNode<CNEOM>($$.Position(), $1.node, $3.node); }
  | expression LT expression            { $$.node = NewNode<CLTOM>($$.Position(), $1.node, $3.node); }
  | expression LE expression            { $$.node = NewNode<CLEOM>($$.Position(), $1.node, $3.node); }
  | expression GE expression            { $$.node = NewNode<CGEOM>($$.Position(), $1.node, $3.node); }
  | expression GT expression            { $$.node = NewNode<CGTOM>($$.Position(), $1.node, $3.node); }
  | expression IS expression            { $$.node = NewNode<CIsOM>($$.Position(), $1.node, $3.node); }
  ;

reference:
    IDENTIFIER                          { $$.node = PlainName($1, $$.Position()); }
  | IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CCallVBMethodOM>(nullptr, $1.Text(), Of<CArgsOM>($3), $$.Position()); }
  | '(' reference ')'                   { $$.node = $2.node; }
  | reference '.' IDENTIFIER
        { $$.node = NewNode<CCallVBMethodOM>($1.node, $3.Text(), NewNode<CArgsOM>(), $$.Position()); }
  | reference '.' LITERALSTRING
        { $$.node = NewNode<CCallVBMethodOM>($1.node, Unquoted($3), NewNode<CArgsOM>(), $$.Position()); }
  | reference '.' IDENTIFIER '(' arguments ')'
        { $$.node = NewNode<CCallVBMethodOM>($1.node, $3.Text(), Of<CArgsOM>($5), $$.Position()); }
  | builtin_call
  ;

arguments:
    argument_list
  | %empty                              { $$.node = NewNode<CArgsOM>(); }
  ;

argument_list:
    expression                          { $$.node = NewNode<CArgsOM>($1.node); }
  | argument_list ',' expression        { Of<CArgsOM>($1)->Append($3.node); }
  ;

builtin_call:
    ABS '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ASC '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ASCB '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ATN '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CBOOL '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CBYTE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CDATE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CDBL '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CHR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CHRB '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CINT '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CLNG '(' expression ')'
        { $$.node = B($1, $3.node); }
  | COS '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CSNG '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CSTR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | CVERR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | DATEVALUE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | DAY '(' expression ')'
        { $$.node = B($1, $3.node); }
  | EXP '(' expression ')'
        { $$.node = B($1, $3.node); }
  | FIX '(' expression ')'
        { $$.node = B($1, $3.node); }
  | HEX '(' expression ')'
        { $$.node = B($1, $3.node); }
  | HOUR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | INT '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISDATE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISEMPTY '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISERROR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISNULL '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISNUMERIC '(' expression ')'
        { $$.node = B($1, $3.node); }
  | ISOBJECT '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LCASE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LEN '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LENB '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LOG '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LTRIM '(' expression ')'
        { $$.node = B($1, $3.node); }
  | MINUTE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | MONTH '(' expression ')'
        { $$.node = B($1, $3.node); }
  | OCT '(' expression ')'
        { $$.node = B($1, $3.node); }
  | RTRIM '(' expression ')'
        { $$.node = B($1, $3.node); }
  | SECOND '(' expression ')'
        { $$.node = B($1, $3.node); }
  | SGN '(' expression ')'
        { $$.node = B($1, $3.node); }
  | SIN '(' expression ')'
        { $$.node = B($1, $3.node); }
  | SPACE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | SQR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | TAN '(' expression ')'
        { $$.node = B($1, $3.node); }
  | TIMEVALUE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | TRIM '(' expression ')'
        { $$.node = B($1, $3.node); }
  | UCASE '(' expression ')'
        { $$.node = B($1, $3.node); }
  | VAL '(' expression ')'
        { $$.node = B($1, $3.node); }
  | YEAR '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LEFT '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | LEFTB '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | RIGHT '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | RIGHTB '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | STRING '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | DATESERIAL '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | TIMESERIAL '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | INSTR '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | INSTR '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | INSTR '(' expression ',' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node, $9.node); }
  | INSTRB '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | INSTRB '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | INSTRB '(' expression ',' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node, $9.node); }
  | MID '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | MID '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | MIDB '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | MIDB '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | STRCOMP '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | STRCOMP '(' expression ',' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node, $7.node); }
  | LBOUND '(' expression ')'
        { $$.node = B($1, $3.node); }
  | LBOUND '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | WEEKDAY '(' expression ')'
        { $$.node = B($1, $3.node); }
  | WEEKDAY '(' expression ',' expression ')'
        { $$.node = B($1, $3.node, $5.node); }
  | UBOUND '(' IDENTIFIER ')'
        { $$.node = B($1, Name($3, $$)); }
  | UBOUND '(' IDENTIFIER ',' expression ')'
        { $$.node = B($1, Name($3, $$), $5.node); }
  | ISARRAY '(' IDENTIFIER ')'
        { $$.node = B($1, Name($3, $$)); }
  | VARTYPE '(' IDENTIFIER ')'
        { $$.node = B($1, Name($3, $$)); }
  | ARRAY '(' arguments ')'
        { $$.node = B($1, $3.node); }
  | INPUTBOX '(' arguments ')'
        { $$.node = B($1, $3.node); }
  | MSGBOX '(' arguments ')'
        { $$.node = B($1, $3.node); }
  | DATE
        { $$.node = B($1); }
  | DATE '(' ')'
        { $$.node = B($1); }
  | NOW
        { $$.node = B($1); }
  | NOW '(' ')'
        { $$.node = B($1); }
  | TIME
        { $$.node = B($1); }
  | TIME '(' ')'
        { $$.node = B($1); }
  | RND
        { $$.node = B($1); }
  | RND '(' expression ')'
        { $$.node = B($1, $3.node); }
  ;

%%

// The automaton the productions above make; a change of the grammar that
// changes its shape must be deliberate.
static_assert(YYNSTATES == 640, "the VBScript automaton has 640 states");
static_assert(YYNRULES == 212, "211 VBScript productions and the start production");

int vblex(ParseValue* value, CVBScriptParse& parse)
{
    return parse.lexer.Next(*value);
}

void vberror(CVBScriptParse& parse, const char* message)
{
    parse.lexer.ReportSyntaxError(
        platform::grammar::IsStackFullMessage(message) ? checktext::TooComplex : checktext::SyntaxError);
}

int ParseVBScript(const char16_t* text, int firstLine, CHtmlPageOM& page)
{
    CVBScriptParse parse(text, firstLine, page);
    return vbparse(parse) == 0 ? 0 : 1;
}
