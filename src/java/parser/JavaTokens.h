#pragma once

// The token codes of the Java tokenizer and grammar. Single-character tokens
// are their own character code; 0 is the end of the input.
namespace JavaToken {
inline constexpr int EndOfInput = 0;
inline constexpr int Error = 256;
// The keywords 257 to 302 run in alphabetical order ("abstract" ... "while").
inline constexpr int FirstKeyword = 257;
inline constexpr int LastKeyword = 302;
inline constexpr int Class = 265;
inline constexpr int Interface = 283;
inline constexpr int PlusPlus = 303;
inline constexpr int MinusMinus = 304;
inline constexpr int ShiftLeft = 305;
inline constexpr int ShiftRight = 306;
inline constexpr int UnsignedShiftRight = 307;
inline constexpr int GreaterEqual = 308;
inline constexpr int LessEqual = 309;
inline constexpr int EqualEqual = 310;
inline constexpr int NotEqual = 311;
inline constexpr int AndAnd = 312;
inline constexpr int OrOr = 313;
inline constexpr int StarAssign = 314;
inline constexpr int SlashAssign = 315;
inline constexpr int PercentAssign = 316;
inline constexpr int PlusAssign = 317;
inline constexpr int MinusAssign = 318;
inline constexpr int ShiftLeftAssign = 319;
inline constexpr int ShiftRightAssign = 320;
inline constexpr int UnsignedShiftRightAssign = 321;
inline constexpr int AndAssign = 322;
inline constexpr int XorAssign = 323;
inline constexpr int OrAssign = 324;
inline constexpr int Identifier = 325;
inline constexpr int IntegerLiteral = 326; // octal or hexadecimal, or a backslash escape outside a literal
inline constexpr int NumberLiteral = 327;
inline constexpr int StringLiteral = 328;
inline constexpr int CharacterLiteral = 329;
inline constexpr int BooleanLiteral = 330;
inline constexpr int Null = 331;
inline constexpr int TypeArgsOpen = 332;
inline constexpr int TypeArgsClose = 333;
inline constexpr int Void = 334;
inline constexpr int Super = 335;
inline constexpr int This = 336;
inline constexpr int Assert = 337;
inline constexpr int Ellipsis = 338;
inline constexpr int Enum = 339;
inline constexpr int Strictfp = 340;
// Contextual words the tokenizer reads as keywords where a declaration needs
// them; elsewhere they are identifiers.
inline constexpr int Record = 341;
inline constexpr int Permits = 342;
inline constexpr int Sealed = 343; // `sealed` and `non-sealed`
inline constexpr int ColonColon = 344;
// Codes the parse gives the grammar from the bytes around a token; the
// tokenizer itself never returns them (see CJavaParse::Scan).
inline constexpr int LambdaOpen = 345; // a '(' whose list is a lambda's parameters
inline constexpr int Arrow = 346; // "->"
inline constexpr int Yield = 347; // `yield` that begins a statement
} // namespace JavaToken
