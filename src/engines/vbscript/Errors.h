#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

namespace engines::vbscript {

struct SourceUnit;

// The language's own error numbers. Scripts see them in Err.Number and the site
// prints them, so they keep their documented values.
enum ErrorCode : int {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrArrayFixed = 10,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrOutOfStack = 28,
    ErrObjectNotSet = 91,
    ErrInvalidNull = 94,
    ErrObjectRequired = 424,
    ErrCannotCreate = 429,
    ErrNoSuchMember = 438,
    ErrNotOptional = 449,
    ErrWrongArgCount = 450,
    ErrNotCollection = 451,
    ErrUnsupportedType = 458,
    ErrUndefinedVariable = 500,
    ErrIllegalAssignment = 501,
    ErrClassNotDefined = 506,
    ErrSyntax = 1002,
    ErrExpectedLParen = 1005,
    ErrExpectedRParen = 1006,
    ErrExpectedIdentifier = 1010,
    ErrExpectedEquals = 1011,
    ErrExpectedIf = 1012,
    ErrExpectedTo = 1013,
    ErrExpectedEnd = 1014,
    ErrExpectedFunction = 1015,
    ErrExpectedSub = 1016,
    ErrExpectedThen = 1017,
    ErrExpectedWend = 1018,
    ErrExpectedLoop = 1019,
    ErrExpectedNext = 1020,
    ErrExpectedCase = 1021,
    ErrExpectedSelect = 1022,
    ErrExpectedExpression = 1023,
    ErrExpectedStatement = 1024,
    ErrExpectedEndOfStatement = 1025,
    ErrExpectedWith = 1029,
    ErrInvalidNumber = 1031,
    ErrInvalidCharacter = 1032,
    ErrUnterminatedString = 1033,
    ErrInvalidMe = 1037,
    ErrLoopWithoutDo = 1038,
    ErrInvalidExit = 1039,
    ErrInvalidForVariable = 1040,
    ErrNameRedefined = 1041,
    ErrParenthesesInSubCall = 1044,
    ErrExpectedIn = 1046,
    ErrExpectedClass = 1047,
    ErrExpectedPropertyKind = 1049,
    ErrExpectedProperty = 1050,
    ErrMultipleDefault = 1052,
    ErrClassEventArgs = 1053,
    ErrPropertyNeedsArg = 1054,
    ErrUnexpectedNext = 1055,
    ErrAutomation = 440,
    ErrRegExpSyntax = 5017,
};

// The language's text for an error number; empty for numbers it has none for.
QString ErrorText(int number);
// Who raised an error, as Err.Source and the error reports name it.
QString RuntimeErrorSource();
QString CompilationErrorSource();
// The language's own number for an error code: the low word of one of its
// own codes (0x800A…), or the number of a system code that has one
// (E_OUTOFMEMORY is 7); empty for any other code.
std::optional<int> LanguageErrorOf(std::int32_t code);

// A run-time error travelling up to the nearest On Error Resume Next or to the
// engine. `description` is the plain text Err.Description shows; `name`, when
// given, is what failed, which reports add to it.
class ScriptException : public std::exception {
public:
    ScriptException(int number, QString description, QString source = {});
    const char* what() const noexcept override { return "VBScript runtime error"; }
    // The text a report shows: the description, then ": 'name'".
    QString Message() const;

    int number;
    QString description;
    QString source;
    QString name;
    QString helpFile;
    int helpContext = 0;
    // 1-based line and 0-based column inside the text, -1 until the statement
    // that failed is known.
    int line = -1;
    int column = -1;
    const SourceUnit* unit = nullptr;
    // Raised by a host object (its 16-bit code is `number`, 1000 as a rule).
    bool fromHost = false;
};

// Raises error `number` with its standard text, optionally naming what failed.
[[noreturn]] void Throw(int number, const QString& name = {});

// Thrown when the script is being stopped; no On Error handler catches it.
class InterruptException : public std::exception {
public:
    const char* what() const noexcept override { return "script interrupted"; }
};

} // namespace engines::vbscript
