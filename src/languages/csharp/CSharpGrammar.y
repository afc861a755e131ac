/* The C# grammar: the language as it stood at version 1, with the later
   forms that decide whether a member or type is seen at all: expression
   bodies ("=>"), lambdas, accessor modifiers, property initializers,
   optional parameters, record and primary-constructor parameters, file-scoped
   namespaces, interface members with modifiers and bodies, "??", "default",
   object initializers, out variables and type patterns. The scanner hands
   over type argument lists, tuple types and lambda parameter lists joined to
   one name, and passes over nullable marks and contextual words (see
   CSharpScannerLaterForms.cpp). Statements and expressions are followed for
   their structure only; declarations are reported to the listener as they
   complete. Error productions among statements, members, namespace members,
   declarators, parameter lists and enum members let a construct the grammar
   does not know cost only the statement or member around it; a '{' group
   that the recovery drops is skipped whole (see CCSharpParse). */

%code top {
// The parse keeps up to 1000 states; deeper nesting abandons it. The stacks
// have all their entries from the start and never grow: the reduction of an
// empty rule copies the value above the stack's top before its action runs,
// and an entry of a grown stack would be memory no value was ever made in.
// That copy is a value left from an earlier reduction, so every empty rule
// makes the empty value instead of passing it on.
#define YYMAXDEPTH 1000
#define YYINITDEPTH YYMAXDEPTH
// The generated code to grow a stack, never run, moves values as bytes.
#define YYCOPY(To, From, Count) std::memcpy(static_cast<void*>(To), From, std::size_t(Count) * sizeof(*(From)))
#include <cstring>
#include "platform/grammar/ParserLimits.h"
}

%code requires {
#include "languages/csharp/CSharpParse.h"
// The value is a plain record, so the stack may move when it grows.
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpTokens.h"

#include <span>

int cslex(CSharpParseValue* value, CCSharpParse& parse);
void cserror(CCSharpParse& parse, const char* message);

namespace {

// The value of an identifier with its text: the token's own bytes, or none
// when they are too long for a record.
CSharpParseValue Named(const CSharpParseValue& token)
{
    CSharpParseValue named = token;
    const bool fits = token.record.rawLength >= 0 && token.record.rawLength < CParseToken::MaxTextBytes;
    named.record.text = fits ? token.record.rawText : nullptr;
    named.record.textLength = fits ? token.record.rawLength : 0;
    return named;
}

// Appends '.' and a name to a dotted name, which then stands where the name does.
void AppendName(CCSharpParse& parse, CSharpParseValue& dotted, const CSharpParseValue& name)
{
    const CSharpParseRecord part = Named(name).record;
    const std::string_view joined = parse.Names().Join(dotted.record.Text(), ".", part.Text());
    dotted.record.text = joined.data();
    dotted.record.textLength = int32_t(joined.size());
    dotted.record.line = part.line;
    dotted.record.column = part.column;
}

// A parameter's two records, the type's text after its prefix; null when the
// pool is used up.
CParseToken* Parameter(
    CCSharpParse& parse, const char* prefix, const CSharpParseRecord& type, const CSharpParseValue& name)
{
    CParseToken* typeRecord = parse.TakeRecord();
    if (!typeRecord)
        return nullptr;
    CParseToken* nameRecord = parse.TakeRecord();
    if (!nameRecord) {
        parse.ReleaseChain(typeRecord);
        return nullptr;
    }
    typeRecord->AppendText(prefix);
    typeRecord->AppendText(type.Text());
    typeRecord->line = type.line;
    typeRecord->column = type.column;
    nameRecord->AppendText(Named(name).record.Text());
    nameRecord->line = name.record.line;
    nameRecord->column = name.record.column;
    typeRecord->next = nameRecord;
    return typeRecord;
}

enum class Declared { Field, Local, Dropped };

// Reports a declaration's declarators in order: the first travels in
// `first`, the later ones wait in the queue from first.listStart on. The
// queue is cut back either way. False when the listener stopped the parse.
bool ReportDeclarators(CCSharpParse& parse, const CSharpParseValue& first, const CSharpParseRecord& typeRecord,
    unsigned modifiers, Declared kind)
{
    auto& queue = parse.Declarators();
    const std::size_t start = std::min(std::size_t(first.listStart), queue.size());
    bool goOn = !parse.Stopped();
    const CParseToken type = typeRecord.Token();
    auto report = [&](const CSharpParseValue& declarator) {
        if (!goOn || declarator.failed || kind == Declared::Dropped)
            return;
        CCSharpParseListener& listener = parse.Listener();
        goOn = parse.Report(kind == Declared::Field ? listener.AddField(declarator.record.Token(), type, modifiers)
                                                    : listener.AddLocal(declarator.record.Token(), type, modifiers));
    };
    report(first);
    for (std::size_t i = start; i < queue.size(); ++i)
        report(queue[i]);
    queue.resize(start);
    return goOn;
}

// Starts a list of later declarators or base names at the queue's end.
template <class Queue> int ListStart(const Queue& queue)
{
    return int(queue.size());
}

// The base names of a type header, from the queue; cut back afterwards.
std::span<const CParseToken> BaseNames(CCSharpParse& parse, const CSharpParseValue& bases)
{
    auto& queue = parse.BaseNames();
    const std::size_t start = std::min(std::size_t(bases.listStart), queue.size());
    return std::span<const CParseToken>(queue).subspan(start);
}

void EndBaseNames(CCSharpParse& parse, const CSharpParseValue& bases)
{
    auto& queue = parse.BaseNames();
    queue.resize(std::min(std::size_t(bases.listStart), queue.size()));
}

} // namespace

// Listener calls: a parse that was stopped or cancelled ends at once.
#define CALL(expression) \
    do { \
        if (parse.Stopped() || !parse.Report(expression)) \
            YYACCEPT; \
    } while (0)
#define NOTE(expression) \
    do { \
        if (parse.Stopped()) \
            YYACCEPT; \
        expression; \
    } while (0)
// An error production: report it, and drop a lookahead that stands inside a
// '{' group the recovery has left.
#define ABSORBED() \
    do { \
        if (parse.ErrorAbsorbed(yychar, yylval)) \
            yyclearin; \
    } while (0)
}

/* Every conflict is resolved by shifting. Besides version 1's six: "default"
   before '(' is default(T) (twice), a '?' after a lambda's body belongs to
   that body, and a '*' after the type of "is" makes it a pointer type. A
   "default" after a switch section's statement starts the next label, by
   precedence. The binary operators take their precedence from the %left
   lines, tightest last: one rule for all of them keeps an operand to a few
   reductions instead of one for every level. */
%expect 10
%precedence t_default
%precedence SECTION_END
%left t_op_lor
%left t_op_land
%left '|'
%left '^'
%left '&'
%left t_op_eq t_op_ne
%left '<' '>' t_op_le t_op_ge t_is t_as
%left t_op_shiftleft t_op_shiftright
%left '+' '-'
%left '*' '/' '%'
%define api.prefix {cs}
%define api.pure full
%define api.value.type {CSharpParseValue}
%define api.token.prefix {CS_}
%param {CCSharpParse& parse}

%token t_abstract 257 t_as 258 t_arglist 259 t_base 260 t_break 261 t_case 262 t_catch 263 t_checked 264
%token t_class 265 t_const 266 t_continue 267 t_default 268 t_delegate 269 t_do 270 t_enum 271 t_else 272
%token t_event 273 t_explicit 274 t_extern 275 t_false 276 t_finally 277 t_fixed 278 t_for 279 t_foreach 280
%token t_goto 281 t_if 282 t_in 283 t_interface 284 t_internal 285 t_implicit 286 t_is 287 t_lock 288
%token t_op_assignplus 289 t_op_assignminus 290 t_op_assignstar 291 t_op_assigndivide 292 t_op_assignmod 293
%token t_op_assignand 294 t_op_assignor 295 t_op_assignoreor 296 t_op_assignshiftleft 297
%token t_op_assignshiftright 298 t_op_dec 299 t_op_eq 300 t_op_land 301 t_op_lor 302 t_op_ne 303 t_op_ptr 304
%token t_op_shiftleft 305 t_op_shiftright 306 t_op_le 307 t_op_ge 308 t_op_inc 309 t_operator 310 t_out 311
%token t_override 312 t_namespace 313 t_new 314 t_null 315 t_params 316 t_paren_no_operator 317 t_private 318
%token t_protected 319 t_public 320 t_rank_specifier 321 t_readonly 322 t_ref 323 t_return 324 t_sealed 325
%token t_sizeof 326 t_stackalloc 327 t_starparen 328 t_starstar 329 t_static 330 t_struct 331 t_switch 332
%token t_this 333 t_true 334 t_throw 335 t_try 336 t_typeof 337 t_unchecked 338 t_unsafe 339 t_using 340
%token t_virtual 341 t_while 342 t_identifier 343 t_character_literal 344 t_integer_literal 345
%token t_real_literal 346 t_string_literal 347
%token t_op_lambda 348 t_op_coalesce 349 t_op_assigncoalesce 350

/* The recovery's view of a dropped '{'. Actions name the '{' they do not
   otherwise use, since a value with a destructor must be used. */
%destructor { parse.OpenBraceDropped($$, yymsg); } '{'
%destructor { parse.ReleaseChain($$.record.next); } formal_parameters_opt formal_parameters fixed_parameters fixed_parameter parameter_array type_parameters_opt

%%

compilation_unit
    : using_directives_opt global_attributes_opt namespace_members_opt
    ;

global_attributes_opt
    : %empty { $$ = CSharpParseValue(); }
    | attribute_sections
    ;

using_directives_opt
    : %empty { $$ = CSharpParseValue(); }
    | using_directives_opt using_directive
    ;

using_directive
    : t_using t_identifier '=' qualified_name ';'
        {
            const CSharpParseValue alias = Named($2);
            NOTE(parse.Listener().AddUsingAlias(QString::fromUtf8(alias.record.Text()), QString::fromUtf8($4.record.Text())));
            parse.Scanner().ResetStatementKeyword();
        }
    | t_using qualified_name ';'
        {
            NOTE(parse.Listener().AddUsingNamespace(QString::fromUtf8($2.record.Text())));
            parse.Scanner().ResetStatementKeyword();
        }
    | t_using t_static qualified_name ';' { parse.Scanner().ResetStatementKeyword(); }
    ;

namespace_members_opt
    : %empty { $$ = CSharpParseValue(); }
    | namespace_members_opt namespace_member
    ;

namespace_member
    : namespace_declaration
    | type_declaration
    | error { ABSORBED(); }
    ;

namespace_declaration
    : namespace_header '{' using_directives_opt namespace_members_opt '}' semicolons_opt
        {
            (void)$2;
            NOTE(parse.Listener().EndNamespace());
        }
    /* A file-scoped namespace stays open to the end of the text. */
    | namespace_header ';' using_directives_opt
    ;

namespace_header
    : t_namespace qualified_name { NOTE(parse.Listener().BeginNamespace($2.record.Token())); }
    ;

semicolons_opt
    : %empty { $$ = CSharpParseValue(); }
    | semicolons_opt ';'
    ;

type_declaration
    : class_declaration
    | struct_declaration
    | interface_declaration
    | enum_declaration
    | delegate_declaration
    ;

qualified_name
    : t_identifier { $$ = Named($1); }
    | qualified_name '.' t_identifier { AppendName(parse, $$, $3); }
    ;

/* Modifiers: the value's modifier bits. Attribute sections are dropped. */
modifiers_opt
    : %empty { $$ = CSharpParseValue(); }
    | modifiers
    ;

modifiers
    : attribute_sections { $$ = CSharpParseValue(); }
    | modifier_list
    | attribute_sections modifier_list { $$ = $2; }
    ;

modifier_list
    : modifier
    | modifier_list modifier { $$.record.modifiers |= $2.record.modifiers; }
    ;

modifier
    : t_new { $$.record.modifiers = CSharpModifier::New; }
    | t_public { $$.record.modifiers = CSharpModifier::Public; }
    | t_protected { $$.record.modifiers = CSharpModifier::Protected; }
    | t_internal { $$.record.modifiers = CSharpModifier::Internal; }
    | t_private { $$.record.modifiers = CSharpModifier::Private; }
    | t_static { $$.record.modifiers = CSharpModifier::Static; }
    | t_unsafe { $$.record.modifiers = CSharpModifier::Unsafe; }
    | t_virtual { $$.record.modifiers = CSharpModifier::Virtual; }
    | t_sealed { $$.record.modifiers = CSharpModifier::Sealed; }
    | t_override { $$.record.modifiers = CSharpModifier::Override; }
    | t_abstract { $$.record.modifiers = CSharpModifier::Abstract; }
    | t_extern { $$.record.modifiers = CSharpModifier::Extern; }
    | t_readonly { $$.record.modifiers = CSharpModifier::Readonly; }
    ;

attributes_opt
    : %empty { $$ = CSharpParseValue(); }
    | attribute_sections
    ;

attribute_sections
    : attribute_section
    | attribute_sections attribute_section
    ;

attribute_section
    : '[' attribute_list comma_opt ']'
    | '[' attribute_target attribute_list comma_opt ']'
    ;

attribute_target
    : t_identifier ':'
    | t_return ':'
    | t_event ':'
    ;

attribute_list
    : attribute
    | attribute_list ',' attribute
    ;

attribute
    : qualified_name
    | qualified_name '(' attribute_arguments_opt ')'
    ;

attribute_arguments_opt
    : %empty { $$ = CSharpParseValue(); }
    | positional_arguments
    | positional_arguments ',' named_arguments
    | named_arguments
    ;

positional_arguments
    : expression
    | positional_arguments ',' expression
    ;

named_arguments
    : named_argument
    | named_arguments ',' named_argument
    ;

named_argument
    : t_identifier '=' expression
    ;

comma_opt
    : %empty { $$ = CSharpParseValue(); }
    | ','
    ;

/* Types: the text is the qualified name alone. */
simple_type
    : qualified_name
    | simple_type t_rank_specifier
    ;

type
    : simple_type
    | simple_type '*'
    | simple_type t_starstar
    ;

rank_specifiers
    : t_rank_specifier
    | rank_specifiers t_rank_specifier
    ;

rank_specifiers_opt
    : %empty { $$ = CSharpParseValue(); }
    | rank_specifiers
    ;

/* Classes, structs and interfaces. */
class_declaration
    : class_header '{' class_members_opt '}' semicolons_opt
        {
            (void)$2;
            NOTE(parse.Listener().EndClass($4.record.Token()));
        }
    | class_header ';' { NOTE(parse.Listener().EndClass($2.record.Token())); }
    ;

class_header
    : modifiers_opt t_class t_identifier type_parameters_opt base_list_opt
        {
            parse.ReleaseChain($4.record.next);
            CALL(parse.Listener().BeginClass(Named($3).record.Token(), $1.record.modifiers, BaseNames(parse, $5)));
            EndBaseNames(parse, $5);
        }
    ;

struct_declaration
    : struct_header '{' class_members_opt '}' semicolons_opt
        {
            (void)$2;
            NOTE(parse.Listener().EndStruct($4.record.Token()));
        }
    | struct_header ';' { NOTE(parse.Listener().EndStruct($2.record.Token())); }
    ;

struct_header
    : modifiers_opt t_struct t_identifier type_parameters_opt base_list_opt
        {
            parse.ReleaseChain($4.record.next);
            CALL(parse.Listener().BeginStruct(Named($3).record.Token(), $1.record.modifiers, BaseNames(parse, $5)));
            EndBaseNames(parse, $5);
        }
    ;

interface_declaration
    : interface_header '{' interface_members_opt '}' semicolons_opt
        {
            (void)$2;
            NOTE(parse.Listener().EndInterface($4.record.Token()));
        }
    ;

interface_header
    : modifiers_opt t_interface t_identifier base_list_opt
        {
            CALL(parse.Listener().BeginInterface(Named($3).record.Token(), $1.record.modifiers, BaseNames(parse, $4)));
            EndBaseNames(parse, $4);
        }
    ;

base_list_opt
    : %empty { $$ = CSharpParseValue(); $$.listStart = ListStart(parse.BaseNames()); }
    | ':' base_list { $$ = $2; }
    ;

base_list
    : base_name
        {
            $$.listStart = ListStart(parse.BaseNames());
            parse.BaseNames().push_back($1.record.Token());
        }
    | base_list ',' base_name { parse.BaseNames().push_back($3.record.Token()); }
    ;

/* A record's or primary constructor's parameters, and the arguments its
   base takes from them. */
type_parameters_opt
    : %empty { $$ = CSharpParseValue(); }
    | '(' formal_parameters_opt ')' { $$ = $2; }
    ;

base_name
    : qualified_name
    | qualified_name '(' arguments_opt ')'
    ;

class_members_opt
    : %empty { $$ = CSharpParseValue(); }
    | class_members_opt class_member
    ;

class_member
    : constant_declaration
    | field_declaration
    | method_declaration
    | property_declaration
    | event_declaration
    | indexer_declaration
    | operator_declaration
    | constructor_declaration
    | destructor_declaration
    | type_declaration
    | error { ABSORBED(); }
    ;

interface_members_opt
    : %empty { $$ = CSharpParseValue(); }
    | interface_members_opt interface_member
    ;

/* Later versions let interface members have modifiers and bodies. */
interface_member
    : modifiers_opt type qualified_name '(' formal_parameters_opt ')' interface_method_body
        { parse.ReleaseChain($5.record.next); }
    | modifiers_opt type qualified_name '{' accessor_declarations '}' { (void)$4; }
    | modifiers_opt type qualified_name arrow_body
    | modifiers_opt t_event type qualified_name ';'
    | modifiers_opt type t_this '[' formal_parameters ']' '{' accessor_declarations '}'
        {
            (void)$7;
            parse.ReleaseChain($5.record.next);
        }
    | modifiers_opt type t_operator overloadable_operator '(' operands ')' method_body
    | type_declaration
    | error { ABSORBED(); }
    ;

interface_method_body
    : ';' semicolons_opt
    | block
    | arrow_body
    ;

/* Enums and delegates. */
enum_declaration
    : modifiers_opt t_enum t_identifier enum_base_opt enum_body semicolons_opt
    ;

enum_base_opt
    : %empty { $$ = CSharpParseValue(); }
    | ':' qualified_name
    ;

enum_body
    : '{' '}'
    | '{' enum_members '}'
    | '{' enum_members ',' '}'
    ;

enum_members
    : enum_member
    | enum_members ',' enum_member
    ;

enum_member
    : attributes_opt t_identifier
    | attributes_opt t_identifier '=' expression
    | error { ABSORBED(); }
    ;

delegate_declaration
    : modifiers_opt t_delegate type t_identifier '(' formal_parameters_opt ')' ';'
        { parse.ReleaseChain($6.record.next); }
    ;

/* Members. */
constant_declaration
    : modifiers_opt t_const type constant_declarators ';'
        { ReportDeclarators(parse, $4, $3.record, 0, Declared::Dropped); }
    ;

constant_declarators
    : constant_declarator { $$.listStart = ListStart(parse.Declarators()); }
    | constant_declarators ',' constant_declarator { parse.Declarators().push_back($3); }
    ;

constant_declarator
    : t_identifier '=' expression { $$ = Named($1); }
    ;

field_declaration
    : modifiers_opt type variable_declarators ';'
        { CALL(ReportDeclarators(parse, $3, $2.record, $1.record.modifiers, Declared::Field)); }
    ;

variable_declarators
    : variable_declarator { $$.listStart = ListStart(parse.Declarators()); }
    | variable_declarators ',' variable_declarator { parse.Declarators().push_back($3); }
    ;

variable_declarator
    : t_identifier { $$ = Named($1); }
    | t_identifier '=' variable_initializer { $$ = Named($1); }
    | error
        {
            ABSORBED();
            $$ = CSharpParseValue();
            $$.failed = true;
        }
    ;

/* Later forms: a collection expression ("[]" comes as a rank specifier)
   and, among the entries of an object initializer, an index initializer. */
variable_initializer
    : expression
    | array_initializer
    | t_stackalloc type '[' expression ']'
    | t_rank_specifier
    | '[' collection_elements comma_opt ']'
    | '[' collection_elements comma_opt ']' '=' variable_initializer
    ;

collection_elements
    : collection_element
    | collection_elements ',' collection_element
    ;

/* A spread: the scanner hands ".." over as two dots. */
collection_element
    : expression
    | '.' '.' expression
    ;

array_initializer
    : '{' '}'
    | '{' variable_initializers comma_opt '}'
    ;

variable_initializers
    : variable_initializer
    | variable_initializers ',' variable_initializer
    ;

method_declaration
    : method_header method_body { NOTE(parse.Listener().EndMethod($2.record.Token())); }
    ;

method_header
    : modifiers_opt type qualified_name '(' formal_parameters_opt ')'
        {
            CParseToken* parameters = $5.record.next;
            $5.record.next = nullptr;
            const bool goOn = !parse.Stopped()
                && parse.Report(parse.Listener().BeginMethod($1.record.modifiers, $2.record.Token(), $3.record.Token(), parameters));
            parse.ReleaseChain(parameters);
            if (!goOn)
                YYACCEPT;
        }
    ;

method_body
    : block
    | ';'
    | arrow_body
    ;

/* An expression body; its value is the closing ';'. */
arrow_body
    : t_op_lambda expression ';' { $$ = $3; }
    | t_op_lambda t_throw expression ';' { $$ = $4; }
    | t_op_lambda error ';'
        {
            ABSORBED();
            $$ = $3;
        }
    ;

formal_parameters_opt
    : %empty { $$ = CSharpParseValue(); }
    | formal_parameters
    ;

formal_parameters
    : fixed_parameters
    | fixed_parameters ',' parameter_array
        {
            $$.record.next = CCSharpParse::Chain($1.record.next, $3.record.next);
            $3.record.next = nullptr;
        }
    | parameter_array
    | t_arglist
        {
            $$ = CSharpParseValue();
            if (CParseToken* record = parse.TakeRecord()) {
                record->line = $1.record.line;
                record->column = $1.record.column;
                $$.record.next = record;
            }
        }
    | error
        {
            ABSORBED();
            $$ = CSharpParseValue();
        }
    ;

fixed_parameters
    : fixed_parameter
    | fixed_parameters ',' fixed_parameter
        {
            $$.record.next = CCSharpParse::Chain($1.record.next, $3.record.next);
            $3.record.next = nullptr;
        }
    ;

fixed_parameter
    : attributes_opt parameter_modifier_opt type t_identifier default_value_opt
        {
            $$ = CSharpParseValue();
            const char* prefix = $2.record.modifiers == 1 ? "ref " : $2.record.modifiers == 2 ? "out " : "";
            $$.record.next = Parameter(parse, prefix, $3.record, $4);
        }
    ;

/* "this" marks an extension method's first parameter, "in" a read-only
   reference; the type's text stays as written. */
parameter_modifier_opt
    : %empty { $$ = CSharpParseValue(); }
    | t_ref { $$.record.modifiers = 1; }
    | t_out { $$.record.modifiers = 2; }
    | t_this { $$ = CSharpParseValue(); }
    | t_in { $$ = CSharpParseValue(); }
    | t_ref t_readonly { $$ = CSharpParseValue(); $$.record.modifiers = 1; }
    ;

default_value_opt
    : %empty { $$ = CSharpParseValue(); }
    | '=' expression
    ;

parameter_array
    : attributes_opt t_params qualified_name rank_specifiers t_identifier
        {
            $$ = CSharpParseValue();
            $$.record.next = Parameter(parse, "params ", $3.record, $5);
        }
    ;

property_declaration
    : modifiers_opt type qualified_name '{' accessor_declarations '}' property_initializer_opt
        {
            (void)$4;
            CALL(parse.Listener().AddField($3.record.Token(), $2.record.Token(), $1.record.modifiers));
        }
    | modifiers_opt type qualified_name arrow_body
        { CALL(parse.Listener().AddField($3.record.Token(), $2.record.Token(), $1.record.modifiers)); }
    ;

property_initializer_opt
    : %empty { $$ = CSharpParseValue(); }
    | '=' variable_initializer ';'
    ;

accessor_declarations
    : accessor_declaration
    | accessor_declarations accessor_declaration
    ;

/* An abstract, extern or automatic accessor has no body. */
accessor_declaration
    : modifiers_opt t_identifier method_body
    ;

event_declaration
    : modifiers_opt t_event type variable_declarators ';'
        { ReportDeclarators(parse, $4, $3.record, 0, Declared::Dropped); }
    | modifiers_opt t_event type qualified_name '{' accessor_declarations '}' { (void)$5; }
    ;

indexer_declaration
    : modifiers_opt type t_this '[' formal_parameters ']' '{' accessor_declarations '}'
        {
            (void)$7;
            parse.ReleaseChain($5.record.next);
        }
    | modifiers_opt type t_this '[' formal_parameters ']' arrow_body { parse.ReleaseChain($5.record.next); }
    | modifiers_opt type qualified_name '.' t_this '[' formal_parameters ']' '{' accessor_declarations '}'
        {
            (void)$9;
            parse.ReleaseChain($7.record.next);
        }
    ;

operator_declaration
    : modifiers_opt type t_operator overloadable_operator '(' operands ')' method_body
    | modifiers_opt conversion_kind t_operator type '(' operands ')' method_body
    ;

operands
    : operand
    | operand ',' operand
    ;

operand
    : attributes_opt parameter_modifier_opt type t_identifier
    ;

conversion_kind
    : t_implicit
    | t_explicit
    ;

overloadable_operator
    : '+' | '-' | '!' | '~' | t_op_inc | t_op_dec | t_true | t_false | '*' | '/' | '%' | '&' | '|' | '^'
    | t_op_shiftleft | t_op_shiftright | t_op_eq | t_op_ne | '>' | '<' | t_op_ge | t_op_le
    ;

/* An extern constructor has no body. */
constructor_declaration
    : constructor_header constructor_initializer_opt method_body
        { NOTE(parse.Listener().EndConstructor($3.record.Token())); }
    ;

constructor_header
    : modifiers_opt t_identifier '(' formal_parameters_opt ')'
        {
            CParseToken* parameters = $4.record.next;
            $4.record.next = nullptr;
            const bool goOn = !parse.Stopped()
                && parse.Report(parse.Listener().BeginConstructor($1.record.modifiers, Named($2).record.Token(), parameters));
            parse.ReleaseChain(parameters);
            if (!goOn)
                YYACCEPT;
        }
    ;

constructor_initializer_opt
    : %empty { $$ = CSharpParseValue(); }
    | ':' t_base '(' arguments_opt ')'
    | ':' t_this '(' arguments_opt ')'
    ;

destructor_declaration
    : modifiers_opt '~' t_identifier '(' ')' method_body
    ;

/* Statements. A block's value is its closing '}'. */
block
    : '{' statements_opt '}'
        {
            (void)$1;
            $$ = $3;
        }
    ;

statements_opt
    : %empty { $$ = CSharpParseValue(); }
    | statements_opt statement
    ;

statement
    : t_identifier ':' statement
    | local_variable_declaration ';'
    | local_constant_declaration ';'
    | local_function
    | t_using local_variable_declaration ';'
    | embedded_statement
    | error { ABSORBED(); }
    ;

/* Its locals are reported as the enclosing member's. */
local_function
    : type t_identifier '(' formal_parameters_opt ')' method_body { parse.ReleaseChain($4.record.next); }
    ;

local_variable_declaration
    : type variable_declarators { CALL(ReportDeclarators(parse, $2, $1.record, 0, Declared::Local)); }
    ;

local_constant_declaration
    : t_const type constant_declarators
        { CALL(ReportDeclarators(parse, $3, $2.record, CSharpModifier::Readonly, Declared::Local)); }
    ;

embedded_statement
    : block
    | ';'
    | expression ';'
    | t_if '(' expression ')' embedded_statement
    | t_if '(' expression ')' embedded_statement t_else embedded_statement
    | t_switch '(' expression ')' '{' switch_sections_opt '}' { (void)$5; }
    | t_while '(' expression ')' embedded_statement
    | t_do embedded_statement t_while '(' expression ')' ';'
    | t_for '(' for_initializer_opt ';' expression_opt ';' expressions_opt ')' embedded_statement
    | t_foreach '(' type t_identifier t_in expression ')' embedded_statement
    | t_break ';'
    | t_continue ';'
    | t_goto t_identifier ';'
    | t_goto t_case expression ';'
    | t_goto t_default ';'
    | t_return expression_opt ';'
    | t_throw expression_opt ';'
    | t_try block catch_clauses
    | t_try block t_finally block
    | t_try block catch_clauses t_finally block
    | t_checked block
    | t_unchecked block
    | t_lock '(' expression ')' embedded_statement
    | t_using '(' resource_acquisition ')' embedded_statement
    | t_unsafe block
    | t_fixed '(' type fixed_declarators ')' embedded_statement
    ;

switch_sections_opt
    : %empty { $$ = CSharpParseValue(); }
    | switch_sections_opt switch_section
    ;

switch_section
    : switch_labels statements %prec SECTION_END
    ;

switch_labels
    : switch_label
    | switch_labels switch_label
    ;

switch_label
    : t_case expression ':'
    | t_default ':'
    ;

statements
    : statement
    | statements statement
    ;

for_initializer_opt
    : %empty { $$ = CSharpParseValue(); }
    | local_variable_declaration
    | expressions
    ;

expressions_opt
    : %empty { $$ = CSharpParseValue(); }
    | expressions
    ;

expressions
    : expression
    | expressions ',' expression
    ;

expression_opt
    : %empty { $$ = CSharpParseValue(); }
    | expression
    ;

catch_clauses
    : specific_catch_clauses
    | specific_catch_clauses general_catch_clause
    | general_catch_clause
    ;

specific_catch_clauses
    : specific_catch_clause
    | specific_catch_clauses specific_catch_clause
    ;

specific_catch_clause
    : t_catch '(' qualified_name ')' catch_filter_opt block
    | t_catch '(' qualified_name t_identifier ')' catch_filter_opt block
    ;

/* when (condition) */
catch_filter_opt
    : %empty { $$ = CSharpParseValue(); }
    | t_identifier '(' expression ')'
    ;

general_catch_clause
    : t_catch block
    ;

resource_acquisition
    : local_variable_declaration
    | expression
    ;

fixed_declarators
    : t_identifier '=' expression
    | fixed_declarators ',' t_identifier '=' expression
    ;

/* Expressions, loosest first. */
expression
    : unary assignment_operator expression
    | coalescing
    | coalescing '?' expression ':' expression
    | lambda
    ;

/* The scanner joins a parenthesised parameter list into one name. */
lambda
    : t_identifier t_op_lambda expression
    | t_identifier t_op_lambda block
    ;

assignment_operator
    : '=' | t_op_assignplus | t_op_assignminus | t_op_assignstar | t_op_assigndivide | t_op_assignmod
    | t_op_assignand | t_op_assignor | t_op_assignoreor | t_op_assignshiftleft | t_op_assignshiftright
    | t_op_assigncoalesce
    ;

coalescing
    : binary
    | binary t_op_coalesce coalescing
    | binary t_op_coalesce t_throw expression
    ;

binary
    : unary
    | binary t_op_lor binary
    | binary t_op_land binary
    | binary '|' binary
    | binary '^' binary
    | binary '&' binary
    | binary t_op_eq binary
    | binary t_op_ne binary
    | binary '<' binary
    | binary '>' binary
    | binary t_op_le binary
    | binary t_op_ge binary
    | binary t_is type
    | binary t_is type t_identifier
    | binary t_is t_null
    | binary t_as type
    | binary t_op_shiftleft binary
    | binary t_op_shiftright binary
    | binary '+' binary
    | binary '-' binary
    | binary '*' binary
    | binary '/' binary
    | binary '%' binary
    ;

unary
    : primary
    | '+' unary
    | '-' unary
    | '!' unary
    | '~' unary
    | t_op_inc unary
    | t_op_dec unary
    | '*' unary
    | t_starstar unary
    | '&' unary
    | '(' simple_type t_paren_no_operator unary
    | '(' simple_type t_starparen unary
    ;

primary
    : literal
    | simple_type
    | '(' expression ')'
    | primary '.' t_identifier
    | primary '(' arguments_opt ')'
    | primary '[' expressions ']'
    | t_this
    | t_base '.' t_identifier
    | t_base '[' expressions ']'
    | primary t_op_inc
    | primary t_op_dec
    | object_creation
    | t_typeof '(' type ')'
    | t_checked '(' expression ')'
    | t_unchecked '(' expression ')'
    | primary t_op_ptr t_identifier
    | t_sizeof '(' type ')'
    | t_arglist
    | t_default '(' type ')'
    | t_default
    | '(' expression ',' expressions ')'
    | t_delegate '(' formal_parameters_opt ')' block { parse.ReleaseChain($3.record.next); }
    | t_delegate block
    ;

literal
    : t_true | t_false | t_null | t_integer_literal | t_real_literal | t_character_literal | t_string_literal
    ;

object_creation
    : t_new qualified_name '(' arguments_opt ')'
    | t_new qualified_name '(' arguments_opt ')' array_initializer
    | t_new qualified_name array_initializer
    | t_new '(' arguments_opt ')'
    | t_new '(' arguments_opt ')' array_initializer
    | t_new array_initializer
    | t_new t_rank_specifier array_initializer
    | t_new qualified_name '[' expressions ']' rank_specifiers_opt
    | t_new qualified_name '[' expressions ']' rank_specifiers_opt array_initializer
    | t_new qualified_name rank_specifiers array_initializer
    ;

arguments_opt
    : %empty { $$ = CSharpParseValue(); }
    | arguments
    ;

arguments
    : argument
    | arguments ',' argument
    ;

argument
    : expression
    | t_ref expression
    | t_out expression
    | t_out type t_identifier
    | t_identifier ':' expression
    ;

%%

int cslex(CSharpParseValue* value, CCSharpParse& parse)
{
    return parse.Lex(*value);
}

void cserror(CCSharpParse&, const char*)
{
    // Errors are reported where their production absorbs them, or when the
    // parse is abandoned.
}

int ParseCSharpSource(CCSharpParseListener& listener)
{
    CCSharpParse parse(listener);
    const int answer = csparse(parse);
    if (answer == 0 || parse.Stopped())
        return 0;
    listener.OnSyntaxError(parse.Line(), true);
    return 1;
}
