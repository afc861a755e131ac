/* The Java grammar: the language as of its fifth edition (generics, enums,
   annotations, variable arity, the enhanced for, assert, static imports),
   and of the later forms those a class view needs: records, sealed types
   and their permits, interface methods with bodies, instanceof patterns and
   method references; and those a method body is full of: lambdas, switch
   rules and switch expressions with yield, resources and multi-catch.
   Each symbol's value is one token slot; the actions compose texts in the
   slots (type names, dotted names, declarators, parameter chains) and tell
   the listener where a declaration or a reference is complete. Optional
   parts are written out as productions of their own rather than as empty
   rules, so that each combination is decided by the tables alone. The error
   productions at the level of type declarations, class members, declarators,
   formal parameters, interface types and block statements let a parse report
   a construct it cannot read and go on with the next one: a construct it
   cannot read costs the statement or initializer around it. A '{' group the recovery drops goes whole, so that
   its '}' never closes the declaration around it. The conflicts are resolved as yacc resolves them, the shift before the
   reduction and the earlier production first; the count below pins them, so
   a change of the grammar that adds one is seen. */

%code top {
// The stacks hold CJavaParserBase::PoolSize entries and start small: they
// grow on the heap only for a text nested deep enough to need it.
#define YYMAXDEPTH 1000
#define YYINITDEPTH 64
#define YYSTYPE_IS_TRIVIAL 1
// Growing a stack moves its values as bytes, which is a whole copy of each.
#define YYCOPY(To, From, Count) std::memcpy(static_cast<void*>(To), From, std::size_t(Count) * sizeof(*(From)))
#include <cstring>
#include "platform/grammar/ParserLimits.h"
}

%code requires {
#include "java/parser/JavaParse.h"
}

%code {
// An error production reduced while no token is pending follows a token
// that recovery threw away: the parser took the error token again, for the
// same error, which is reported once rather than once per token it costs.
// When the recovery popped a '{' whose group holds the pending token, the
// token goes and the rest of the group is skipped, since the group's '}'
// must not close the declaration around it.
#define SYNTAX_ERROR() \
    do { \
        if (parse.ErrorAbsorbed(yychar != JT_JAVAEMPTY, yychar, yylval)) \
            yyclearin; \
    } while (0)

int javalex(CJavaParseValue* value, CJavaParse& parse);
void javaerror(CJavaParse& parse, const char* message);
}

%define api.prefix {java}
%define api.pure full
%define api.value.type {CJavaParseValue}
%define api.token.prefix {JT_}
%param {CJavaParse& parse}
// The shift wins each of these: a ';' after a class, enum, interface,
// method, constructor or block body belongs to it (14); type arguments after
// a name belong to its type (1); a '.' after a name goes on with the name
// (Name.this, Name.class, Name.new) rather than ending a type (4), and one
// after type arguments names a nested type (Outer<T>.Inner) (5: three of
// them where a method reference (List<T>::new) or a cast of a lambda could
// follow the same type arguments); an annotation type's body belongs to the
// declaration being read (2).
%expect 26
%start CompilationUnit

%token YYUNDEF 1000
%token ABSTRACT 257
%token BOOLEAN 258
%token BREAK 259
%token BYTE 260
%token BYVALUE 261
%token CASE 262
%token CATCH 263
%token CHAR 264
%token CLASS 265
%token CONST 266
%token CONTINUE 267
%token DEFAULT 268
%token DO 269
%token DOUBLE 270
%token ELSE 271
%token EXTENDS 272
%token FINAL 273
%token FINALLY 274
%token FLOAT 275
%token FOR 276
%token GOTO 277
%token IF 278
%token IMPLEMENTS 279
%token IMPORT 280
%token INSTANCEOF 281
%token INT 282
%token INTERFACE 283
%token LONG 284
%token NATIVE 285
%token NEW 286
%token PACKAGE 287
%token PRIVATE 288
%token PROTECTED 289
%token PUBLIC 290
%token RETURN 291
%token SHORT 292
%token STATIC 293
%token SWITCH 294
%token SYNCHRONIZED 295
%token THREADSAFE 296
%token THROW 297
%token THROWS 298
%token TRANSIENT 299
%token TRY 300
%token VOLATILE 301
%token WHILE 302
%token PLUSPLUS 303
%token MINUSMINUS 304
%token SHL 305
%token SHR 306
%token USHR 307
%token GE 308
%token LE 309
%token EQ 310
%token NE 311
%token ANDAND 312
%token OROR 313
%token MULASSIGN 314
%token DIVASSIGN 315
%token MODASSIGN 316
%token ADDASSIGN 317
%token SUBASSIGN 318
%token SHLASSIGN 319
%token SHRASSIGN 320
%token USHRASSIGN 321
%token ANDASSIGN 322
%token XORASSIGN 323
%token ORASSIGN 324
%token IDENTIFIER 325
%token INTEGERLITERAL 326
%token NUMBERLITERAL 327
%token STRINGLITERAL 328
%token CHARACTERLITERAL 329
%token BOOLEANLITERAL 330
%token NULLLITERAL 331
%token TYPEARGSOPEN 332
%token TYPEARGSCLOSE 333
%token VOID 334
%token SUPER 335
%token THIS 336
%token ASSERT 337
%token ELLIPSIS 338
%token ENUM 339
%token STRICTFP 340
%token RECORD 341
%token PERMITS 342
%token SEALED 343
%token COLONCOLON 344
%token LAMBDAOPEN 345
%token ARROW 346
%token YIELD 347

/* The recovery's view of a dropped '{': its group goes as one. Actions name
   the '{' they do not otherwise use, since a value with a destructor must be
   used. */
%destructor { parse.OpenBraceDropped($$, yymsg); } '{'

%%

Literal
    : INTEGERLITERAL
    | NUMBERLITERAL
    | BOOLEANLITERAL
    | CHARACTERLITERAL
    | STRINGLITERAL
    | NULLLITERAL
    ;

Semicolons
    : ';'
    | Semicolons ';'
    ;

Type
    : PrimitiveType { parse.ReportType($$); }
    | ReferenceType { parse.ReportType($$); }
    ;

PrimitiveType
    : NumericType
    | BOOLEAN { $$.Assign($1); }
    ;

NumericType
    : IntegralType
    | FloatingPointType
    ;

IntegralType
    : BYTE { $$.Assign($1); }
    | SHORT { $$.Assign($1); }
    | INT { $$.Assign($1); }
    | LONG { $$.Assign($1); }
    | CHAR { $$.Assign($1); }
    ;

FloatingPointType
    : DOUBLE { $$.Assign($1); }
    | FLOAT { $$.Assign($1); }
    ;

ReferenceType
    : ClassOrInterfaceType
    | ArrayType
    ;

ClassOrInterfaceType
    : Name TypeArguments
    | Name TypeArguments '.' ClassOrInterfaceType { $$.AppendJoined(".", $4); }
    | Name
    ;

TypeArguments
    : TYPEARGSOPEN TypeArgumentList TYPEARGSCLOSE
    ;

TypeArgumentList
    : TypeArgument
    | TypeArgumentList ',' TypeArgument
    ;

TypeArgument
    : ReferenceType
    | Wildcard
    ;

Wildcard
    : '?' WildcardBounds
    | '?'
    ;

WildcardBounds
    : EXTENDS ReferenceType
    | SUPER ReferenceType
    ;

ClassType
    : ClassOrInterfaceType
    ;

InterfaceType
    : ClassOrInterfaceType { parse.AddInterface($$); }
    | error { SYNTAX_ERROR(); }
    ;

ArrayType
    : PrimitiveType Dims { $$.Append($2); }
    | Name Dims { $$.Append($2); }
    | Name TypeArguments Dims { $$.Append($3); }
    ;

Dims
    : '[' ']' { $$.AppendText("[]"); }
    | Dims '[' ']' { $$.AppendText("[]"); }
    ;

TypeParameters
    : TYPEARGSOPEN TypeParameterList TYPEARGSCLOSE
    ;

TypeParameterList
    : TypeParameter
    | TypeParameterList ',' TypeParameter
    ;

TypeParameter
    : Name TypeBound
    | Name
    ;

TypeBound
    : EXTENDS ClassOrInterfaceType AdditionalBoundList { parse.m_interfaces.clear(); }
    | EXTENDS ClassOrInterfaceType { parse.m_interfaces.clear(); }
    ;

AdditionalBoundList
    : AdditionalBound AdditionalBoundList
    | AdditionalBound
    ;

AdditionalBound
    : '&' InterfaceType { parse.m_interfaces.clear(); }
    ;

Name
    : SimpleName
    | QualifiedName
    ;

SimpleName
    : IDENTIFIER { $$.Assign($1); }
    ;

QualifiedName
    : Name '.' IDENTIFIER { parse.JoinName($$, $3); }
    | Name '.' THIS { $$.AppendText(".this"); }
    | Name '.' CLASS { $$.AppendText(".class"); }
    | Name '.' TypeArguments IDENTIFIER { parse.JoinName($$, $4); }
    ;

CompilationUnit
    : PackageDeclaration ImportDeclarations TypeDeclarations
    | PackageDeclaration ImportDeclarations
    | PackageDeclaration TypeDeclarations
    | PackageDeclaration
    | ImportDeclarations TypeDeclarations
    | ImportDeclarations
    | TypeDeclarations
    ;

PackageDeclaration
    : Annotation PACKAGE Name ';' { parse.m_listener.OnPackage($3.text); }
    | PACKAGE Name ';' { parse.m_listener.OnPackage($2.text); }
    ;

ImportDeclarations
    : ImportDeclaration
    | ImportDeclarations ImportDeclaration
    ;

TypeDeclarations
    : TypeDeclaration
    | TypeDeclarations TypeDeclaration
    ;

ImportDeclaration
    : IMPORT STATIC Name ';' { parse.m_listener.OnImport($3.text); }
    | IMPORT Name ';' { parse.m_listener.OnImport($2.text); }
    | IMPORT STATIC Name '.' '*' ';' { parse.m_listener.OnImportOnDemand($3.text); }
    | IMPORT Name '.' '*' ';' { parse.m_listener.OnImportOnDemand($2.text); }
    ;

TypeDeclaration
    : ClassDeclaration
    | InterfaceDeclaration
    | ';'
    | error { SYNTAX_ERROR(); }
    ;

Modifiers
    : Modifier
    | Modifiers Modifier { $$.modifiers |= $2.modifiers; }
    ;

Modifier
    : ABSTRACT { $$.modifiers = JavaModifier::Abstract; }
    | FINAL { $$.modifiers = JavaModifier::Final; }
    | PUBLIC { $$.modifiers = JavaModifier::Public; }
    | PROTECTED { $$.modifiers = JavaModifier::Protected; }
    | PRIVATE { $$.modifiers = JavaModifier::Private; }
    | STATIC { $$.modifiers = JavaModifier::Static; }
    | TRANSIENT { $$.modifiers = JavaModifier::Transient; }
    | VOLATILE { $$.modifiers = JavaModifier::Volatile; }
    | NATIVE { $$.modifiers = JavaModifier::Native; }
    | SYNCHRONIZED { $$.modifiers = JavaModifier::Synchronized; }
    | STRICTFP { $$.modifiers = 0; }
    | SEALED { $$.modifiers = 0; }
    | Annotation { $$.modifiers = 0; }
    ;

ClassDeclaration
    : ClassHeader ClassBody Semicolons { parse.End(&CJavaParserBase::OnClassEnd, $2); }
    | ClassHeader ClassBody { parse.End(&CJavaParserBase::OnClassEnd, $2); }
    | ClassHeader Permits ClassBody Semicolons { parse.End(&CJavaParserBase::OnClassEnd, $3); }
    | ClassHeader Permits ClassBody { parse.End(&CJavaParserBase::OnClassEnd, $3); }
    | RecordHeader ClassBody Semicolons { parse.RecordEnd(); parse.End(&CJavaParserBase::OnClassEnd, $2); }
    | RecordHeader ClassBody { parse.RecordEnd(); parse.End(&CJavaParserBase::OnClassEnd, $2); }
    | EnumHeader EnumBody Semicolons { parse.End(&CJavaParserBase::OnClassEnd, $2); }
    | EnumHeader EnumBody { parse.End(&CJavaParserBase::OnClassEnd, $2); }
    ;

EnumHeader
    : Modifiers ENUM IDENTIFIER Interfaces { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | Modifiers ENUM IDENTIFIER { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | ENUM IDENTIFIER Interfaces { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    | ENUM IDENTIFIER { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    ;

EnumBody
    : '{' EnumConstants ',' EnumBodyDeclarations '}' { (void)$1; $$ = $5; }
    | '{' EnumConstants ',' '}' { (void)$1; $$ = $4; }
    | '{' EnumConstants EnumBodyDeclarations '}' { (void)$1; $$ = $4; }
    | '{' EnumConstants '}' { (void)$1; $$ = $3; }
    | '{' ',' EnumBodyDeclarations '}' { (void)$1; $$ = $4; }
    | '{' ',' '}' { (void)$1; $$ = $3; }
    | '{' EnumBodyDeclarations '}' { (void)$1; $$ = $3; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

EnumConstants
    : EnumConstant
    | EnumConstants ',' EnumConstant
    ;

EnumConstant
    : EnumConstantName Arguments ClassBody
    | EnumConstantName Arguments
    | EnumConstantName ClassBody
    | EnumConstantName
    ;

/* A constant may be annotated, as any declaration may. */
EnumConstantName
    : IDENTIFIER
    | Modifiers IDENTIFIER
    ;

Arguments
    : '(' ArgumentList ')'
    | '(' ')'
    ;

EnumBodyDeclarations
    : ';' ClassBodyDeclarations
    | ';'
    ;

ClassHeader
    : Modifiers CLASS IDENTIFIER TypeParameters Super Interfaces { if (!parse.ClassBegin($3, &$5, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER TypeParameters Super { if (!parse.ClassBegin($3, &$5, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER TypeParameters Interfaces { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER TypeParameters { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER Super Interfaces { if (!parse.ClassBegin($3, &$4, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER Super { if (!parse.ClassBegin($3, &$4, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER Interfaces { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | Modifiers CLASS IDENTIFIER { if (!parse.ClassBegin($3, nullptr, &$1)) YYACCEPT; }
    | CLASS IDENTIFIER TypeParameters Super Interfaces { if (!parse.ClassBegin($2, &$4, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER TypeParameters Super { if (!parse.ClassBegin($2, &$4, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER TypeParameters Interfaces { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER TypeParameters { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER Super Interfaces { if (!parse.ClassBegin($2, &$3, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER Super { if (!parse.ClassBegin($2, &$3, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER Interfaces { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    | CLASS IDENTIFIER { if (!parse.ClassBegin($2, nullptr, nullptr)) YYACCEPT; }
    ;

Super
    : EXTENDS ClassType { $$ = $2; }
    ;

Permits
    : PERMITS ClassTypeList
    ;

/* A record is a class whose components are its fields. */
RecordHeader
    : RecordName RecordComponents Interfaces { if (!parse.RecordBegin($1, $2)) YYACCEPT; }
    | RecordName RecordComponents { if (!parse.RecordBegin($1, $2)) YYACCEPT; }
    ;

RecordName
    : Modifiers RECORD IDENTIFIER TypeParameters { $$ = $3; $$.modifiers = $1.modifiers; }
    | Modifiers RECORD IDENTIFIER { $$ = $3; $$.modifiers = $1.modifiers; }
    | RECORD IDENTIFIER TypeParameters { $$ = $2; }
    | RECORD IDENTIFIER { $$ = $2; }
    ;

RecordComponents
    : '(' FormalParameterList ')' { $$ = $2; }
    | '(' ')' { $$ = CParseToken(); }
    ;

Interfaces
    : IMPLEMENTS InterfaceTypeList
    ;

InterfaceTypeList
    : InterfaceType
    | InterfaceTypeList ',' InterfaceType
    ;

AnonymousClassStart
    : '{' { (void)$1; if (!parse.AnonymousClassBegin()) YYACCEPT; }
    ;

AnonymousClassBody
    : AnonymousClassStart ClassBodyDeclarations '}' { $$ = $3; }
    | AnonymousClassStart '}' { $$ = $2; }
    ;

ClassBody
    : '{' ClassBodyDeclarations '}' { (void)$1; $$ = $3; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

ClassBodyDeclarations
    : ClassBodyDeclaration
    | ClassBodyDeclarations ClassBodyDeclaration
    ;

ClassBodyDeclaration
    : ClassMemberDeclaration
    | StaticInitializer
    | ConstructorDeclaration
    | CompactConstructorDeclaration
    | Block
    ;

ClassMemberDeclaration
    : FieldDeclarationStatement
    | MethodDeclaration ';'
    | MethodDeclaration
    | InterfaceDeclaration
    | ClassDeclaration
    ;

FieldDeclarationStatement
    : FieldDeclaration ';'
    | ';'
    | error { SYNTAX_ERROR(); }
    ;

FieldDeclaration
    : Modifiers Type VariableDeclarators { if (!parse.Field($3, $2, &$1)) YYACCEPT; }
    | Type VariableDeclarators { if (!parse.Field($2, $1, nullptr)) YYACCEPT; }
    ;

VariableDeclarators
    : VariableDeclarator
    | VariableDeclarators ',' VariableDeclarator { parse.AddExtraDeclarator($3); }
    ;

/* An initializer the grammar cannot read costs only itself: the variable
   keeps its name. */
VariableDeclarator
    : VariableDeclaratorId
    | VariableDeclaratorAssign VariableInitializer { parse.m_anonymousPrefix.clear(); }
    | VariableDeclaratorAssign error { parse.m_anonymousPrefix.clear(); SYNTAX_ERROR(); }
    | error { SYNTAX_ERROR(); }
    ;

VariableDeclaratorAssign
    : VariableDeclaratorId '=' { parse.m_anonymousPrefix = QByteArray($1.text); }
    ;

VariableDeclaratorId
    : IDENTIFIER { $$.Assign($1); }
    | VariableDeclaratorId '[' ']' { $$.AppendText("[]"); }
    ;

VariableInitializer
    : Expression
    | ArrayInitializer
    ;

MethodDeclaration
    : MethodHeader MethodBody { parse.End(&CJavaParserBase::OnMethodEnd, $2); }
    ;

MethodHeader
    : Modifiers TypeParameters Type MethodDeclarator Throws { if (!parse.MethodBegin(&$1, $3, $4, &$5)) YYACCEPT; }
    | Modifiers TypeParameters Type MethodDeclarator { if (!parse.MethodBegin(&$1, $3, $4, nullptr)) YYACCEPT; }
    | Modifiers Type MethodDeclarator Throws { if (!parse.MethodBegin(&$1, $2, $3, &$4)) YYACCEPT; }
    | Modifiers Type MethodDeclarator { if (!parse.MethodBegin(&$1, $2, $3, nullptr)) YYACCEPT; }
    | TypeParameters Type MethodDeclarator Throws { if (!parse.MethodBegin(nullptr, $2, $3, &$4)) YYACCEPT; }
    | TypeParameters Type MethodDeclarator { if (!parse.MethodBegin(nullptr, $2, $3, nullptr)) YYACCEPT; }
    | Type MethodDeclarator Throws { if (!parse.MethodBegin(nullptr, $1, $2, &$3)) YYACCEPT; }
    | Type MethodDeclarator { if (!parse.MethodBegin(nullptr, $1, $2, nullptr)) YYACCEPT; }
    | Modifiers TypeParameters VOID MethodDeclarator Throws { $3.Assign($3); if (!parse.MethodBegin(&$1, $3, $4, &$5)) YYACCEPT; }
    | Modifiers TypeParameters VOID MethodDeclarator { $3.Assign($3); if (!parse.MethodBegin(&$1, $3, $4, nullptr)) YYACCEPT; }
    | Modifiers VOID MethodDeclarator Throws { $2.Assign($2); if (!parse.MethodBegin(&$1, $2, $3, &$4)) YYACCEPT; }
    | Modifiers VOID MethodDeclarator { $2.Assign($2); if (!parse.MethodBegin(&$1, $2, $3, nullptr)) YYACCEPT; }
    | TypeParameters VOID MethodDeclarator Throws { $2.Assign($2); if (!parse.MethodBegin(nullptr, $2, $3, &$4)) YYACCEPT; }
    | TypeParameters VOID MethodDeclarator { $2.Assign($2); if (!parse.MethodBegin(nullptr, $2, $3, nullptr)) YYACCEPT; }
    | VOID MethodDeclarator Throws { $1.Assign($1); if (!parse.MethodBegin(nullptr, $1, $2, &$3)) YYACCEPT; }
    | VOID MethodDeclarator { $1.Assign($1); if (!parse.MethodBegin(nullptr, $1, $2, nullptr)) YYACCEPT; }
    ;

MethodDeclarator
    : IDENTIFIER '(' FormalParameterList ')' { $$.Assign($1); $$.next = nullptr; parse.m_listener.AppendToChain($$, $3); }
    | IDENTIFIER '(' ')' { $$.Assign($1); $$.next = nullptr; }
    | MethodDeclarator '[' ']' { $$.Assign($1); $$.AppendText("[]"); }
    ;

FormalParameterList
    : LastFormalParameter
    | FormalParameters ',' LastFormalParameter { parse.AppendParameter($$, $3); }
    ;

LastFormalParameter
    : Modifiers Type ELLIPSIS VariableDeclaratorId { parse.Parameter($$, $2, &$1, true, $4); }
    | Modifiers Type VariableDeclaratorId { parse.Parameter($$, $2, &$1, false, $3); }
    | Type ELLIPSIS VariableDeclaratorId { parse.Parameter($$, $1, nullptr, true, $3); }
    | Type VariableDeclaratorId { parse.Parameter($$, $1, nullptr, false, $2); }
    | error { SYNTAX_ERROR(); }
    ;

FormalParameters
    : FormalParameter
    | FormalParameters ',' FormalParameter { parse.AppendParameter($$, $3); }
    ;

FormalParameter
    : Modifiers Type VariableDeclaratorId { parse.Parameter($$, $2, &$1, false, $3); }
    | Type VariableDeclaratorId { parse.Parameter($$, $1, nullptr, false, $2); }
    | error { SYNTAX_ERROR(); }
    ;

Throws
    : THROWS ClassTypeList { $$ = $2; }
    ;

ClassTypeList
    : ClassType
    | ClassTypeList ',' ClassType { $$.AppendJoined(", ", $3); }
    ;

MethodBody
    : Block
    | ';'
    ;

StaticInitializer
    : STATIC Block
    ;

ConstructorDeclaration
    : ConstructorHeader ConstructorBody ';' { parse.End(&CJavaParserBase::OnConstructorEnd, $2); }
    | ConstructorHeader ConstructorBody { parse.End(&CJavaParserBase::OnConstructorEnd, $2); }
    ;

ConstructorHeader
    : Modifiers TypeParameters SimpleName '(' FormalParameterList ')' Throws { if (!parse.ConstructorBegin(&$1, $3, &$5, &$7)) YYACCEPT; }
    | Modifiers TypeParameters SimpleName '(' FormalParameterList ')' { if (!parse.ConstructorBegin(&$1, $3, &$5, nullptr)) YYACCEPT; }
    | Modifiers TypeParameters SimpleName '(' ')' Throws { if (!parse.ConstructorBegin(&$1, $3, nullptr, &$6)) YYACCEPT; }
    | Modifiers TypeParameters SimpleName '(' ')' { if (!parse.ConstructorBegin(&$1, $3, nullptr, nullptr)) YYACCEPT; }
    | Modifiers SimpleName '(' FormalParameterList ')' Throws { if (!parse.ConstructorBegin(&$1, $2, &$4, &$6)) YYACCEPT; }
    | Modifiers SimpleName '(' FormalParameterList ')' { if (!parse.ConstructorBegin(&$1, $2, &$4, nullptr)) YYACCEPT; }
    | Modifiers SimpleName '(' ')' Throws { if (!parse.ConstructorBegin(&$1, $2, nullptr, &$5)) YYACCEPT; }
    | Modifiers SimpleName '(' ')' { if (!parse.ConstructorBegin(&$1, $2, nullptr, nullptr)) YYACCEPT; }
    | TypeParameters SimpleName '(' FormalParameterList ')' Throws { if (!parse.ConstructorBegin(nullptr, $2, &$4, &$6)) YYACCEPT; }
    | TypeParameters SimpleName '(' FormalParameterList ')' { if (!parse.ConstructorBegin(nullptr, $2, &$4, nullptr)) YYACCEPT; }
    | TypeParameters SimpleName '(' ')' Throws { if (!parse.ConstructorBegin(nullptr, $2, nullptr, &$5)) YYACCEPT; }
    | TypeParameters SimpleName '(' ')' { if (!parse.ConstructorBegin(nullptr, $2, nullptr, nullptr)) YYACCEPT; }
    | SimpleName '(' FormalParameterList ')' Throws { if (!parse.ConstructorBegin(nullptr, $1, &$3, &$5)) YYACCEPT; }
    | SimpleName '(' FormalParameterList ')' { if (!parse.ConstructorBegin(nullptr, $1, &$3, nullptr)) YYACCEPT; }
    | SimpleName '(' ')' Throws { if (!parse.ConstructorBegin(nullptr, $1, nullptr, &$4)) YYACCEPT; }
    | SimpleName '(' ')' { if (!parse.ConstructorBegin(nullptr, $1, nullptr, nullptr)) YYACCEPT; }
    ;

ConstructorBody
    : '{' ExplicitConstructorInvocation BlockStatements '}' { (void)$1; $$ = $4; }
    | '{' ExplicitConstructorInvocation '}' { (void)$1; $$ = $3; }
    | '{' BlockStatements '}' { (void)$1; $$ = $3; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

/* A record's constructor that takes its components without naming them. */
CompactConstructorDeclaration
    : CompactConstructorHeader ConstructorBody { parse.End(&CJavaParserBase::OnConstructorEnd, $2); }
    ;

CompactConstructorHeader
    : Modifiers SimpleName { if (!parse.CompactConstructorBegin(&$1, $2)) YYACCEPT; }
    | SimpleName { if (!parse.CompactConstructorBegin(nullptr, $1)) YYACCEPT; }
    ;

ExplicitConstructorInvocation
    : TypeArguments THIS '(' ArgumentList ')' ';'
    | TypeArguments THIS '(' ')' ';'
    | THIS '(' ArgumentList ')' ';'
    | THIS '(' ')' ';'
    | TypeArguments SUPER '(' ArgumentList ')' ';'
    | TypeArguments SUPER '(' ')' ';'
    | SUPER '(' ArgumentList ')' ';'
    | SUPER '(' ')' ';'
    | Primary '.' TypeArguments SUPER '(' ArgumentList ')' ';'
    | Primary '.' TypeArguments SUPER '(' ')' ';'
    | Primary '.' SUPER '(' ArgumentList ')' ';'
    | Primary '.' SUPER '(' ')' ';'
    ;

InterfaceDeclaration
    : InterfaceHeader InterfaceBody { parse.End(&CJavaParserBase::OnInterfaceEnd, $2); parse.m_interfaces.clear(); }
    | InterfaceHeader Permits InterfaceBody { parse.End(&CJavaParserBase::OnInterfaceEnd, $3); parse.m_interfaces.clear(); }
    | AnnotationTypeHeader AnnotationTypeBody
    ;

InterfaceHeader
    : Modifiers INTERFACE IDENTIFIER TypeParameters ExtendsInterfaces { if (!parse.InterfaceBegin($3, &$1)) YYACCEPT; }
    | Modifiers INTERFACE IDENTIFIER TypeParameters { if (!parse.InterfaceBegin($3, &$1)) YYACCEPT; }
    | Modifiers INTERFACE IDENTIFIER ExtendsInterfaces { if (!parse.InterfaceBegin($3, &$1)) YYACCEPT; }
    | Modifiers INTERFACE IDENTIFIER { if (!parse.InterfaceBegin($3, &$1)) YYACCEPT; }
    | INTERFACE IDENTIFIER TypeParameters ExtendsInterfaces { if (!parse.InterfaceBegin($2, nullptr)) YYACCEPT; }
    | INTERFACE IDENTIFIER TypeParameters { if (!parse.InterfaceBegin($2, nullptr)) YYACCEPT; }
    | INTERFACE IDENTIFIER ExtendsInterfaces { if (!parse.InterfaceBegin($2, nullptr)) YYACCEPT; }
    | INTERFACE IDENTIFIER { if (!parse.InterfaceBegin($2, nullptr)) YYACCEPT; }
    ;

ExtendsInterfaces
    : EXTENDS InterfaceType
    | ExtendsInterfaces ',' InterfaceType
    ;

InterfaceBody
    : '{' InterfaceMemberDeclarations '}' ';' { (void)$1; $$ = $3; }
    | '{' InterfaceMemberDeclarations '}' { (void)$1; $$ = $3; }
    | '{' '}' ';' { (void)$1; $$ = $2; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

InterfaceMemberDeclarations
    : InterfaceMemberDeclaration
    | InterfaceMemberDeclarations InterfaceMemberDeclaration
    ;

/* An interface's methods may have bodies (default, static and private ones).
   `default` stands first or after the other modifiers: as a modifier
   everywhere it would be read as one before a switch's next label. */
InterfaceMemberDeclaration
    : ConstantDeclaration
    | MethodDeclaration
    | DEFAULT MethodDeclaration
    | Modifiers DEFAULT MethodDeclaration
    | InterfaceDeclaration
    | ClassDeclaration
    ;

ConstantDeclaration
    : FieldDeclarationStatement
    ;

ArrayInitializer
    : '{' '}'
    | '{' VariableInitializers ',' '}'
    | '{' VariableInitializers '}'
    ;

VariableInitializers
    : VariableInitializer
    | VariableInitializers ',' VariableInitializer
    ;

Block
    : '{' BlockStatements '}' ';' { (void)$1; $$ = $3; }
    | '{' BlockStatements '}' { (void)$1; $$ = $3; }
    | '{' '}' ';' { (void)$1; $$ = $2; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

BlockStatements
    : BlockStatement
    | BlockStatements BlockStatement
    ;

BlockStatement
    : LocalVariableDeclarationStatement
    | Statement
    | ClassDeclaration
    | error { SYNTAX_ERROR(); }
    ;

LocalVariableDeclarationStatement
    : LocalVariableDeclaration ';'
    ;

LocalVariableDeclaration
    : Modifiers Type VariableDeclarators { if (!parse.LocalVariable($3, $2, &$1)) YYACCEPT; }
    | Type VariableDeclarators { if (!parse.LocalVariable($2, $1, nullptr)) YYACCEPT; }
    ;

Statement
    : StatementWithoutTrailingSubstatement
    | LabeledStatement
    | IfThenStatement
    | IfThenElseStatement
    | WhileStatement
    | ForStatement
    ;

StatementNoShortIf
    : StatementWithoutTrailingSubstatement
    | LabeledStatementNoShortIf
    | IfThenElseStatementNoShortIf
    | WhileStatementNoShortIf
    | ForStatementNoShortIf
    ;

StatementWithoutTrailingSubstatement
    : Block
    | EmptyStatement
    | ExpressionStatement
    | SwitchStatement
    | DoStatement
    | BreakStatement
    | ContinueStatement
    | ReturnStatement
    | SynchronizedStatement
    | ThrowStatement
    | TryStatement
    | AssertStatement
    | YieldStatement
    ;

AssertStatement
    : ASSERT Expression ';'
    | ASSERT Expression ':' Expression ';'
    ;

EmptyStatement
    : ';'
    ;

LabeledStatement
    : IDENTIFIER ':' Statement
    ;

LabeledStatementNoShortIf
    : IDENTIFIER ':' StatementNoShortIf
    ;

ExpressionStatement
    : StatementExpression ';'
    ;

StatementExpression
    : Assignment
    | PreIncrementExpression
    | PreDecrementExpression
    | PostIncrementExpression
    | PostDecrementExpression
    | MethodInvocation
    | ClassInstanceCreationExpression
    ;

IfThenStatement
    : IF '(' Expression ')' Statement
    ;

IfThenElseStatement
    : IF '(' Expression ')' StatementNoShortIf ELSE Statement
    ;

IfThenElseStatementNoShortIf
    : IF '(' Expression ')' StatementNoShortIf ELSE StatementNoShortIf
    ;

SwitchStatement
    : SWITCH '(' Expression ')' SwitchBlock
    ;

SwitchBlock
    : '{' SwitchBlockStatementGroups SwitchLabels '}'
    | '{' SwitchBlockStatementGroups '}'
    | '{' SwitchLabels '}'
    | '{' SwitchRules '}'
    | '{' '}'
    ;

SwitchBlockStatementGroups
    : SwitchBlockStatementGroup
    | SwitchBlockStatementGroups SwitchBlockStatementGroup
    ;

SwitchBlockStatementGroup
    : SwitchLabels BlockStatements
    ;

SwitchLabels
    : SwitchLabel
    | SwitchLabels SwitchLabel
    ;

/* A case's constants are conditional expressions with no lambda in them,
   so that `case A ->` opens a rule, even after a '?' and ':'. */
SwitchLabel
    : CASE CaseConstants ':'
    | DEFAULT ':'
    ;

CaseConstants
    : CaseConstant
    | CaseConstants ',' CaseConstant
    ;

CaseConstant
    : ConditionalOrExpression
    | ConditionalOrExpression '?' Expression ':' CaseConstant
    ;

SwitchRules
    : SwitchRule
    | SwitchRules SwitchRule
    ;

SwitchRule
    : SwitchRuleLabel ARROW Expression ';'
    | SwitchRuleLabel ARROW Block
    | SwitchRuleLabel ARROW ThrowStatement
    ;

SwitchRuleLabel
    : CASE CaseConstants
    | DEFAULT
    ;

SwitchExpression
    : SWITCH '(' Expression ')' SwitchBlock
    ;

YieldStatement
    : YIELD Expression ';'
    ;

WhileStatement
    : WHILE '(' Expression ')' Statement
    ;

WhileStatementNoShortIf
    : WHILE '(' Expression ')' StatementNoShortIf
    ;

DoStatement
    : DO Statement WHILE '(' Expression ')' ';'
    ;

ForStatement
    : FOR '(' ForInit ';' Expression ';' ForUpdate ')' Statement
    | FOR '(' ForInit ';' Expression ';' ')' Statement
    | FOR '(' ForInit ';' ';' ForUpdate ')' Statement
    | FOR '(' ForInit ';' ';' ')' Statement
    | FOR '(' ';' Expression ';' ForUpdate ')' Statement
    | FOR '(' ';' Expression ';' ')' Statement
    | FOR '(' ';' ';' ForUpdate ')' Statement
    | FOR '(' ';' ';' ')' Statement
    | FOR '(' FormalParameter ':' Expression ')' Statement
    ;

ForStatementNoShortIf
    : FOR '(' ForInit ';' Expression ';' ForUpdate ')' StatementNoShortIf
    | FOR '(' ForInit ';' Expression ';' ')' StatementNoShortIf
    | FOR '(' ForInit ';' ';' ForUpdate ')' StatementNoShortIf
    | FOR '(' ForInit ';' ';' ')' StatementNoShortIf
    | FOR '(' ';' Expression ';' ForUpdate ')' StatementNoShortIf
    | FOR '(' ';' Expression ';' ')' StatementNoShortIf
    | FOR '(' ';' ';' ForUpdate ')' StatementNoShortIf
    | FOR '(' ';' ';' ')' StatementNoShortIf
    | FOR '(' FormalParameter ':' Expression ')' StatementNoShortIf
    ;

ForInit
    : StatementExpressionList
    | LocalVariableDeclaration
    ;

ForUpdate
    : StatementExpressionList
    ;

StatementExpressionList
    : StatementExpression
    | StatementExpressionList ',' StatementExpression
    ;

BreakStatement
    : BREAK IDENTIFIER ';'
    | BREAK ';'
    ;

ContinueStatement
    : CONTINUE IDENTIFIER ';'
    | CONTINUE ';'
    ;

ReturnStatement
    : RETURN Expression ';'
    | RETURN ';'
    ;

ThrowStatement
    : THROW Expression ';'
    ;

SynchronizedStatement
    : SYNCHRONIZED '(' Expression ')' Block
    ;

TryStatement
    : TRY Block Catches
    | TRY Block Finally
    | TRY Block Catches Finally
    | TRY ResourceSpecification Block
    | TRY ResourceSpecification Block Catches
    | TRY ResourceSpecification Block Finally
    | TRY ResourceSpecification Block Catches Finally
    ;

/* A resource declares a local variable, or names one declared before. */
ResourceSpecification
    : '(' Resources ')'
    | '(' Resources ';' ')'
    ;

Resources
    : Resource
    | Resources ';' Resource
    ;

Resource
    : LocalVariableDeclaration
    | Name { parse.m_listener.OnNameReference(&$$); }
    ;

Catches
    : CatchClause
    | Catches CatchClause
    ;

CatchClause
    : CatchHeader Block
    ;

/* A catch of several types declares its variable with the first of them. */
CatchHeader
    : CATCH '(' Modifiers Type VariableDeclaratorId ')' { parse.CatchParameter($5, $4); }
    | CATCH '(' Type VariableDeclaratorId ')' { parse.CatchParameter($4, $3); }
    | CATCH '(' Modifiers Type CatchAlternatives VariableDeclaratorId ')' { parse.CatchParameter($6, $4); }
    | CATCH '(' Type CatchAlternatives VariableDeclaratorId ')' { parse.CatchParameter($5, $3); }
    ;

CatchAlternatives
    : '|' Type
    | CatchAlternatives '|' Type
    ;

Finally
    : FINALLY Block
    ;

Primary
    : PrimaryNoNewArray
    | ArrayCreationExpression
    ;

PrimaryNoNewArray
    : Literal
    | '(' Expression ')'
    | ClassInstanceCreationExpression
    | FieldAccess
    | MethodInvocation
    | ArrayAccess
    | ClassType '.' THIS { $$.AppendText(".this"); }
    | ClassType '.' CLASS { $$.AppendText(".class"); }
    | PrimitiveType '.' CLASS { $$.AppendText(".class"); }
    | PrimitiveType Dims '.' CLASS { $$.AppendText("[].class"); }
    | VOID '.' CLASS { $$.Assign($1); $$.AppendText(".class"); }
    | THIS { $$.Assign($1); }
    | MethodReference
    ;

MethodReference
    : Name COLONCOLON IDENTIFIER
    | Name COLONCOLON NEW
    | Name TypeArguments COLONCOLON IDENTIFIER
    | Name TypeArguments COLONCOLON NEW
    | ArrayType COLONCOLON NEW
    | Primary COLONCOLON IDENTIFIER
    | SUPER COLONCOLON IDENTIFIER
    ;

ArrayCreationExpression
    : NEW PrimitiveType Dims ArrayInitializer
    | NEW PrimitiveType Dims
    | NEW PrimitiveType DimExprs Dims ArrayInitializer
    | NEW PrimitiveType DimExprs Dims
    | NEW PrimitiveType DimExprs ArrayInitializer
    | NEW PrimitiveType DimExprs
    | NEW ClassOrInterfaceType Dims ArrayInitializer { parse.m_interfaces.clear(); }
    | NEW ClassOrInterfaceType Dims { parse.m_interfaces.clear(); }
    | NEW ClassOrInterfaceType DimExprs Dims ArrayInitializer { parse.m_interfaces.clear(); }
    | NEW ClassOrInterfaceType DimExprs Dims { parse.m_interfaces.clear(); }
    | NEW ClassOrInterfaceType DimExprs ArrayInitializer { parse.m_interfaces.clear(); }
    | NEW ClassOrInterfaceType DimExprs
    ;

NewClassType
    : NEW ClassType TypeArguments { $$ = $2; parse.m_anonymousBase = $$; }
    | NEW ClassType { $$ = $2; parse.m_anonymousBase = $$; }
    ;

PrimaryNewInner
    : Primary '.' NEW IDENTIFIER TypeArguments { parse.InnerBase($$, $4); }
    | Primary '.' NEW IDENTIFIER { parse.InnerBase($$, $4); }
    ;

NameNewInner
    : Name '.' NEW IDENTIFIER TypeArguments { parse.InnerBase($$, $4); }
    | Name '.' NEW IDENTIFIER { parse.InnerBase($$, $4); }
    ;

ClassInstanceCreationExpression
    : NewClassType '(' ArgumentList ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $5); }
    | NewClassType '(' ArgumentList ')'
    | NewClassType '(' ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $4); }
    | NewClassType '(' ')'
    | PrimaryNewInner '(' ArgumentList ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $5); }
    | PrimaryNewInner '(' ArgumentList ')'
    | PrimaryNewInner '(' ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $4); }
    | PrimaryNewInner '(' ')'
    | NameNewInner '(' ArgumentList ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $5); }
    | NameNewInner '(' ArgumentList ')'
    | NameNewInner '(' ')' AnonymousClassBody { parse.End(&CJavaParserBase::OnAnonymousClassEnd, $4); }
    | NameNewInner '(' ')'
    ;

ArgumentList
    : Expression
    | ArgumentList ',' Expression
    ;

DimExprs
    : DimExpr
    | DimExprs DimExpr
    ;

DimExpr
    : '[' Expression ']'
    ;

FieldAccess
    : Primary '.' IDENTIFIER { parse.FieldReference($1, $3); }
    | SUPER '.' IDENTIFIER { parse.FieldReference($1, $3); }
    ;

MethodInvocation
    : MethodName '(' ArgumentList ')' { parse.MethodCall($1, &$3); }
    | MethodName '(' ')' { parse.MethodCall($1, nullptr); }
    ;

MethodName
    : TypeArguments Name { $$ = $2; }
    | Name { $$ = $1; }
    | Primary '.' TypeArguments IDENTIFIER { parse.SelectMember($$, $4); }
    | Primary '.' IDENTIFIER { parse.SelectMember($$, $3); }
    | SUPER '.' TypeArguments IDENTIFIER { parse.SelectMember($$, $4); }
    | SUPER '.' IDENTIFIER { parse.SelectMember($$, $3); }
    | Name '.' SUPER '.' TypeArguments IDENTIFIER { parse.SelectMember($$, $6); }
    | Name '.' SUPER '.' IDENTIFIER { parse.SelectMember($$, $5); }
    ;

ArrayAccess
    : Name '[' Expression ']' { parse.m_listener.OnNameReference(&$$); }
    | PrimaryNoNewArray '[' Expression ']'
    | Name Dims '.' CLASS { parse.m_listener.OnNameReference(&$$); }
    | PrimaryNoNewArray Dims '.' CLASS
    ;

PostfixExpression
    : Primary
    | Name { parse.m_listener.OnNameReference(&$$); }
    | PostIncrementExpression
    | PostDecrementExpression
    ;

PostIncrementExpression
    : PostfixExpression PLUSPLUS
    ;

PostDecrementExpression
    : PostfixExpression MINUSMINUS
    ;

UnaryExpression
    : PreIncrementExpression
    | PreDecrementExpression
    | '+' UnaryExpression
    | '-' UnaryExpression
    | UnaryExpressionNotPlusMinus
    ;

PreIncrementExpression
    : PLUSPLUS UnaryExpression
    ;

PreDecrementExpression
    : MINUSMINUS UnaryExpression
    ;

UnaryExpressionNotPlusMinus
    : PostfixExpression
    | '~' UnaryExpression
    | '!' UnaryExpression
    | CastExpression
    ;

PrimitiveCastType
    : PrimitiveType
    | PrimitiveType Dims { $$.Append($2); }
    ;

CastExpression
    : '(' PrimitiveCastType ')' UnaryExpression
    | '(' Expression ')' UnaryExpressionNotPlusMinus
    | '(' Name Dims ')' UnaryExpressionNotPlusMinus
    | '(' Name TypeArguments ')' UnaryExpressionNotPlusMinus
    | '(' Name TypeArguments Dims ')' UnaryExpressionNotPlusMinus
    ;

MultiplicativeExpression
    : UnaryExpression
    | MultiplicativeExpression '*' UnaryExpression
    | MultiplicativeExpression '/' UnaryExpression
    | MultiplicativeExpression '%' UnaryExpression
    ;

AdditiveExpression
    : MultiplicativeExpression
    | AdditiveExpression '+' MultiplicativeExpression
    | AdditiveExpression '-' MultiplicativeExpression
    ;

ShiftExpression
    : AdditiveExpression
    | ShiftExpression SHL AdditiveExpression
    | ShiftExpression SHR AdditiveExpression
    | ShiftExpression USHR AdditiveExpression
    ;

RelationalExpression
    : ShiftExpression
    | RelationalExpression '<' ShiftExpression
    | RelationalExpression '>' ShiftExpression
    | RelationalExpression LE ShiftExpression
    | RelationalExpression GE ShiftExpression
    | RelationalExpression INSTANCEOF ReferenceType
    | RelationalExpression INSTANCEOF ReferenceType IDENTIFIER { if (!parse.PatternVariable($4, $3, nullptr)) YYACCEPT; }
    | RelationalExpression INSTANCEOF Modifiers ReferenceType IDENTIFIER { if (!parse.PatternVariable($5, $4, &$3)) YYACCEPT; }
    ;

EqualityExpression
    : RelationalExpression
    | EqualityExpression EQ RelationalExpression
    | EqualityExpression NE RelationalExpression
    ;

AndExpression
    : EqualityExpression
    | AndExpression '&' EqualityExpression
    ;

ExclusiveOrExpression
    : AndExpression
    | ExclusiveOrExpression '^' AndExpression
    ;

InclusiveOrExpression
    : ExclusiveOrExpression
    | InclusiveOrExpression '|' ExclusiveOrExpression
    ;

ConditionalAndExpression
    : InclusiveOrExpression
    | ConditionalAndExpression ANDAND InclusiveOrExpression
    ;

ConditionalOrExpression
    : ConditionalAndExpression
    | ConditionalOrExpression OROR ConditionalAndExpression
    ;

ConditionalExpression
    : ConditionalOrExpression
    | ConditionalOrExpression '?' Expression ':' ConditionalExpression
    | ConditionalOrExpression '?' Expression ':' LambdaExpression
    ;

AssignmentExpression
    : ConditionalExpression
    | Assignment
    ;

Assignment
    : LeftHandSide AssignmentOperator AssignmentExpression
    | LeftHandSide AssignmentOperator WholeExpression
    ;

LeftHandSide
    : Name { parse.m_listener.OnNameReference(&$$); }
    | FieldAccess
    | ArrayAccess
    ;

AssignmentOperator
    : '='
    | MULASSIGN
    | DIVASSIGN
    | MODASSIGN
    | ADDASSIGN
    | SUBASSIGN
    | SHLASSIGN
    | SHRASSIGN
    | USHRASSIGN
    | ANDASSIGN
    | XORASSIGN
    | ORASSIGN
    ;

/* A lambda and a switch expression are whole expressions, never operands:
   they stand where an expression does, on an assignment's right and after a
   cast, and `switch` at a statement's start stays a statement. */
Expression
    : AssignmentExpression
    | WholeExpression
    ;

WholeExpression
    : LambdaExpression
    | SwitchExpression
    | '(' Expression ')' LambdaExpression
    | '(' Expression ')' SwitchExpression
    | '(' PrimitiveCastType ')' SwitchExpression
    | '(' Name TypeArguments ')' LambdaExpression
    | '(' Name TypeArguments ')' SwitchExpression
    | '(' Name TypeArguments AdditionalBoundList ')' LambdaExpression
    ;

/* A lambda's parameters are locals of the code around it. Its body's block
   takes no ';' of its own: the one after it ends the statement around it. */
LambdaExpression
    : LambdaParameters ARROW LambdaBody { parse.LambdaEnd(); }
    ;

LambdaParameters
    : IDENTIFIER { parse.LambdaBegin(); if (!parse.InferredParameter($1)) YYACCEPT; }
    | LambdaOpen ')'
    | LambdaOpen InferredParameters ')'
    | LambdaOpen FormalParameterList ')' { if (!parse.LambdaParameters($2)) YYACCEPT; }
    ;

LambdaOpen
    : LAMBDAOPEN { parse.LambdaBegin(); }
    ;

InferredParameters
    : IDENTIFIER { if (!parse.InferredParameter($1)) YYACCEPT; }
    | InferredParameters ',' IDENTIFIER { if (!parse.InferredParameter($3)) YYACCEPT; }
    ;

LambdaBody
    : Expression
    | '{' BlockStatements '}' { (void)$1; $$ = $3; }
    | '{' '}' { (void)$1; $$ = $2; }
    ;

AnnotationTypeDeclaration
    : Modifiers '@' INTERFACE IDENTIFIER AnnotationTypeBody
    | '@' INTERFACE IDENTIFIER AnnotationTypeBody
    ;

AnnotationTypeHeader
    : Modifiers '@' INTERFACE IDENTIFIER
    | '@' INTERFACE IDENTIFIER
    ;

AnnotationTypeBody
    : '{' AnnotationTypeElementDeclarations '}'
    | '{' '}'
    ;

AnnotationTypeElementDeclarations
    : AnnotationTypeElementDeclaration
    | AnnotationTypeElementDeclarations AnnotationTypeElementDeclaration
    ;

AnnotationTypeElementDeclaration
    : Modifiers Type IDENTIFIER '(' ')' DefaultValue ';'
    | Modifiers Type IDENTIFIER '(' ')' ';'
    | Type IDENTIFIER '(' ')' DefaultValue ';'
    | Type IDENTIFIER '(' ')' ';'
    | ConstantDeclaration
    | ClassDeclaration
    | InterfaceDeclaration
    | AnnotationTypeDeclaration
    ;

DefaultValue
    : DEFAULT ElementValue
    ;

Annotation
    : NormalAnnotation
    | MarkerAnnotation
    | SingleElementAnnotation
    ;

NormalAnnotation
    : '@' Name '(' ElementValuePairs ')'
    | '@' Name '(' ')'
    ;

ElementValuePairs
    : ElementValuePair
    | ElementValuePairs ',' ElementValuePair
    ;

ElementValuePair
    : SimpleName '=' ElementValue
    ;

ElementValue
    : ConditionalExpression
    | Annotation
    | ElementValueArrayInitializer
    ;

ElementValueArrayInitializer
    : '{' ElementValues ',' '}'
    | '{' ElementValues '}'
    | '{' ',' '}'
    | '{' '}'
    ;

ElementValues
    : ElementValue
    | ElementValues ',' ElementValue
    ;

MarkerAnnotation
    : '@' Name
    ;

SingleElementAnnotation
    : '@' Name '(' ElementValue ')'
    ;
%%

static_assert(YYNSTATES == 1127, "the Java automaton has 1127 states");
static_assert(YYNRULES == 641, "640 Java productions and the start production");

int javalex(CJavaParseValue* value, CJavaParse& parse)
{
    return parse.NextToken(value);
}

void javaerror(CJavaParse& parse, const char* message)
{
    parse.Error(message);
}

int CJavaParserBase::Parse()
{
    m_pool.Reset();
    CJavaParse parse(*this);
    const int answer = javaparse(parse);
    parse.m_interfaces.clear();
    parse.m_extraDeclarators.clear();
    if (answer == 0)
        return 0;
    OnSyntaxError(&parse.m_lex, true);
    return 1;
}
