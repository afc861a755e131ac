/*
 * Holds the message texts, the exception that ends a compilation and the log of what was reported.
 * The texts are views of string literals with %1 and %2 as places to fill, so a user makes a
 * QString with toString() and then calls arg(), as CCALOutput does for its errors. CalStop carries
 * a finished message out by exception, while CCALMessageLog records a message and lets the work go
 * on; throwing does not itself add to the log.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The texts that CAL compilations and generator contexts report.
inline constexpr QStringView CalCodeSegmentName = u"Code segiment";
inline constexpr QStringView CalSyntaxError = u"Syntax error in %1";
inline constexpr QStringView CalNotInResource = u"Command %1 is not supported in resource or property files";
inline constexpr QStringView CalDefineNoOpen = u"Error: open parenthesis not found for define statement";
inline constexpr QStringView CalDefineNoEqual = u"Error: equal sign not found in define statement";
inline constexpr QStringView CalDefineNoClose
    = u"Error: matching close parenthesis not found for define statement";
inline constexpr QStringView CalForeachNoOpen = u"Missing open parenthesis in foreach statement.";
inline constexpr QStringView CalForeachNoIn = u"Missing 'in' keyword in foreach statement.";
inline constexpr QStringView CalForeachNoClose = u"Missing close parenthesis in foreach statement.";
inline constexpr QStringView CalExecNoOpen = u"Missing open parenthesis in exec statement.";
inline constexpr QStringView CalExecNoClose = u"Missing closing parenthesis in exec statement.";
inline constexpr QStringView CalNotSimpleName = u"Variable must be a simple name.";
inline constexpr QStringView CalNotVariable = u"Error: expression '%1' is not a variable.";
// %1 stands directly against the keyword: filled with # the text begins "Expected #function
// functionname".
inline constexpr QStringView CalFunctionNoName
    = u"Expected %1function functionname ( [arg1, arg2, ... argN ] ";
inline constexpr QStringView CalFunctionReserved
    = u"%1 is an illegal name. A function statement cannot have name that is the same a keyword";
inline constexpr QStringView CalQuotedParameter
    = u"Parameter: %1 - Formal paramters used to define a function must be a simple variable name";
inline constexpr QStringView CalParserNoName
    = u"Missing name. Expected %1parser name (<matchRegularExpression>, <endOfTextRegularExpression>)";
inline constexpr QStringView CalParserReserved
    = u"%1 is an illegal name. A parser statement cannot use a keyword as a name";
inline constexpr QStringView CalNotDefined = u"%1 must be defined before this statement.";
inline constexpr QStringView CalPathNotValid = u"The path \"%1\" is not valid";
// Both places take strings, so fill them in one arg(a, b) call: with chained calls a %2 inside the
// first path would be filled too.
inline constexpr QStringView CalPathNotValidIn = u"The path \"%1\" is not valid in %2";
inline constexpr QStringView CalIllegalParameter = u"Error: %1 is not a legal formal parameter.";
inline constexpr QStringView CalParameterForm = u"Formal paramters must be of the form %1<simplename>.";
inline constexpr QStringView CalIgnoredCommand = u"Warning: ignoring command \"%1\"";
inline constexpr QStringView CalRuntimeCommandOnly
    = u"\tYou can only use a runtime command in an expression.";
inline constexpr QStringView CalCannotFindIncludeExpanded
    = u"Cannot find the include path \"%1\" expanded from \"%2\"";
inline constexpr QStringView CalCannotFindInclude = u"Cannot find the include path \"%1\"";
// Faults the language leaves open, refused with a message of their own.
inline constexpr QStringView CalRecursiveInclude = u"The file \"%1\" includes itself";
inline constexpr QStringView CalEndWithoutBlock = u"%1 has no open block to close";
inline constexpr QStringView CalBlocksLeftOpen
    = u"Warning: blocks left open at the end are closed here; a %1 is missing";
inline constexpr QStringView CalCannotWriteProgram = u"Error: File %1 cannot be opened for writing";
inline constexpr QStringView CalCannotFindToCompile = u"Cannot find the file \"%1\" to compile";
// CCALOutput::WriteFile returns this before it renders or opens anything, so a file already on
// disk keeps its content.
inline constexpr QStringView CalNotWrittenAfterFailure
    = u"Error: File %1 was not written: the template failed";
inline constexpr QStringView CalPathThroughValue
    = u"Cannot set \"%1\": \"%2\" holds a value that cannot take members";
// %1 is the amount refused and %2 is CCALOutput::MaxIndentation; the limit holds in both
// directions, so %1 can be negative.
inline constexpr QStringView CalIndentationTooLarge
    = u"An indentation of %1 columns is more than the %2 a generated line may have";
inline constexpr QStringView CalFunctionNoClose = u"Missing close parenthesis in function statement.";
inline constexpr QStringView CalParserNoClose = u"Missing close parenthesis in parser statement.";

// Thrown to end a compilation at its first error, with the message.
struct CCALStop {
    QString message;
};

// Does not return, so a caller needs no return statement after it, even in a function with a
// result. CCALStop has no base class: a handler for std::exception does not catch it, one for
// CCALStop must.
[[noreturn]] inline void CalStop(const QString& message)
{
    throw CCALStop { message };
}

// The messages of one compilation in order, each written to the output
// panel as it comes. Used on the compiling thread.
class CCALMessageLog {
public:
    void Report(const QString& message);
    // A message about a line of a file: it brings the output forward, as
    // every file-line report does, and leads back to that line.
    void ReportAt(const QString& message, int line, const QString& path);
    // Empties the list alone; what was already written to the output panel stays there.
    void Clear() noexcept { m_messages.clear(); }
    // The reference follows the log: later reports and Clear show through it, so copy the list to
    // keep it.
    const QStringList& Messages() const noexcept { return m_messages; }

private:
    // Texts from ReportAt are held with file and line already formatted in.
    QStringList m_messages;
};
