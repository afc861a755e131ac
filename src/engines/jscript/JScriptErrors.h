#pragma once

#include <QString>
#include <cstdint>

namespace engines {

// JScript's error numbers: the low 16 bits of an error's `number`, which
// scripts test, so they keep their documented values.
enum class JsError : int {
    None = 0,
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    ArrayFixed = 10,
    DivisionByZero = 11,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    CannotPerform = 17,
    OutOfStack = 28,
    InternalError = 51,
    ObjectRequired = 424,
    CannotCreateObject = 429,
    NoAutomation = 430,
    ClassNotFound = 432,
    NoSuchMember = 438,
    AutomationError = 440,
    NoSuchAction = 445,
    NoNamedArguments = 446,
    NamedArgumentNotFound = 448,
    ArgumentNotOptional = 449,
    WrongArgumentCount = 450,
    NotACollection = 451,
    UnsupportedType = 458,
    CannotAssignToVariable = 501,
    ExceptionOccurred = 507,
    // Compile errors.
    CompileOutOfMemory = 1001,
    Syntax = 1002,
    ExpectedColon = 1003,
    ExpectedSemicolon = 1004,
    ExpectedOpenParen = 1005,
    ExpectedCloseParen = 1006,
    ExpectedCloseBracket = 1007,
    ExpectedOpenBrace = 1008,
    ExpectedCloseBrace = 1009,
    ExpectedIdentifier = 1010,
    ExpectedEquals = 1011,
    ExpectedSlash = 1012,
    InvalidCharacter = 1014,
    UnterminatedString = 1015,
    UnterminatedComment = 1016,
    ReturnOutsideFunction = 1018,
    BreakOutsideLoop = 1019,
    ContinueOutsideLoop = 1020,
    ExpectedHexDigit = 1023,
    ExpectedWhile = 1024,
    LabelRedefined = 1025,
    LabelNotFound = 1026,
    DuplicateDefault = 1027,
    ExpectedPropertyName = 1028,
    ExpectedCcEnd = 1029,
    CcTurnedOff = 1030,
    ExpectedConstant = 1031,
    ExpectedAt = 1032,
    ExpectedCatch = 1033,
    ExpectedVar = 1034,
    ThrowWithoutExpression = 1035,
    // Runtime errors of the language itself.
    CannotAssignToThis = 5000,
    NumberExpected = 5001,
    FunctionExpected = 5002,
    CannotAssignToResult = 5003,
    CannotIndex = 5004,
    StringExpected = 5005,
    DateExpected = 5006,
    ObjectExpected = 5007,
    IllegalAssignment = 5008,
    UndefinedIdentifier = 5009,
    BooleanExpected = 5010,
    FreedScript = 5011,
    MemberExpected = 5012,
    VBArrayExpected = 5013,
    JScriptObjectExpected = 5014,
    EnumeratorExpected = 5015,
    RegExpExpected = 5016,
    RegExpSyntax = 5017,
    UnexpectedQuantifier = 5018,
    ExpectedRegExpBracket = 5019,
    ExpectedRegExpParen = 5020,
    InvalidRange = 5021,
    UncaughtException = 5022,
    InvalidPrototype = 5023,
    UriInvalidCharacter = 5024,
    UriInvalidEncoding = 5025,
    FractionDigitsOutOfRange = 5026,
    PrecisionOutOfRange = 5027,
    ArrayOrArgumentsExpected = 5028,
    ArrayLengthInvalid = 5029,
    ArrayLengthAssignment = 5030,
    ArrayExpected = 5031,
};

// The constructor whose prototype an error of that number has in JScript.
enum class JsErrorKind {
    Error,
    TypeError,
    RangeError,
    SyntaxError,
    ReferenceError,
    URIError,
    EvalError,
    RegExpError,
};
constexpr int JsErrorKindCount = 8;

// The error as JScript raises it: its number, its text and its kind.
struct JsErrorInfo {
    JsError error = JsError::None;
    QString description;
    JsErrorKind kind = JsErrorKind::Error;

    std::int32_t Number() const;
};

// JScript's text for an error number ("'%1' is undefined" keeps its place
// holder); empty for numbers the table does not hold.
QString JsErrorText(JsError error);
// The error number as scripts see it: 0x800A0000 | error, as a signed value.
std::int32_t JsErrorNumber(JsError error);
QString JsErrorKindName(JsErrorKind kind);

// The JScript error an error number stands for, with its text.
JsErrorInfo MakeJsError(JsError error, const QString& argument = {});

} // namespace engines
