/*
 * Holds the message templates of a check as views of string literals, which live as long as the
 * program, so a view can be kept or passed on without copying. Filling a marker produces a new
 * string and leaves the template unchanged. Whether a text ends in a line break matters to the
 * function that writes it: WriteCheckText and ReportScriptFinding append what they get as it
 * stands, while ReportHtmlFinding puts the message on a line of its own.
 */
#pragma once

#include <QStringView>

// The texts Check Syntax writes, in one place. Progress and listing lines
// carry their own line breaks; findings are wrapped in the file-and-line form
// by the writer. "%1" and "%2" are filled with QString::arg.
namespace checktext {

// ---- the run ----
inline constexpr QStringView BeginCheck = u"## Begin Syntax Check\n";
// The break at the end is part of the text; without it the next text appended would continue on
// the same line.
inline constexpr QStringView PageLoaded = u"## HTML Page Loaded\n";
inline constexpr QStringView EventsEvaluated = u"## Events Evaluated\n";
inline constexpr QStringView EndCheck = u"## End Syntax Check\n";
inline constexpr QStringView ObjectModelDump = u"## Object Model\n";
inline constexpr QStringView EndObjectModelDump = u"## End of Object Model Dump\n";
// The marker takes the reason for the stop, and the break follows it, so the reason itself should
// not end in one.
inline constexpr QStringView CheckFailed = u"Error: Check Syntax stopped: %1\n";

// ---- the page model ----
inline constexpr QStringView FinishedParsingFunction = u"Finished parsing function \"%1\"\n";
inline constexpr QStringView FinishedImmediateStatements = u"Finished evaluating immediate statements\n";
// This text has no line break and the next one begins with a blank, so the two join into one line:
// the scriptlet's name, then the object's when there is one. The break has to be added after the
// last part used.
inline constexpr QStringView AddedScriptlet = u"Added scriplet for \"%1\"";
inline constexpr QStringView ScriptletInObject = u" in object \"%1\"";
inline constexpr QStringView EvaluatingEvent = u"Evaluating event \"%1\"\n";
inline constexpr QStringView FinishedEvent = u"-- Finished evaluating event \"%1\"\n";

// ---- elements and the HTML scan ----
inline constexpr QStringView EndTagNotFound = u"End tag not found for ";
// Fill both markers in one call, arg(a, b). With arg(a).arg(b) the second call also searches the
// text that the first inserted, so an attribute name containing "%1" or "%2" would garble the
// message.
inline constexpr QStringView UnknownAttribute = u"Attribute \"%1\" not recognized for %2";
inline constexpr QStringView MissingAttribute = u"Required attribute \"%1\" is missing for %2";
// The only text here with three markers: attribute, element, then the browser that supports it.
inline constexpr QStringView BrowserOnlyAttribute = u"Attribute \"%1\" in %2 is only supported by %3";
inline constexpr QStringView Expected = u"Expected \"%1\" for %2";
inline constexpr QStringView ValueMissing = u"Equal '=' and/or attribute value missing for %1";
inline constexpr QStringView UnmatchedEndTag = u"Unmatched '%1' tag found";
// Both spellings of the end tag are written out, so this text is used as it is, without filling.
inline constexpr QStringView UnmatchedStrike = u"Unmatched '</S>' or '</STRIKE>' tag found";
// Close to LanguageNotRecognized in the script block group, but this wording has "attribute
// value"; a search of the output for one does not find the other.
inline constexpr QStringView LanguageValueNotRecognized = u"Language \"%1\" attribute value not recognized";
inline constexpr QStringView AnchorNeedsNameOrHref
    = u"Error: the \"<A\" requires either a NAME or a HREF attribute";
inline constexpr QStringView UnknownCheckedValue = u"Warning: unknown value '%1' for 'CHECKED' attribute";
inline constexpr QStringView ImageOnClick = u"onClick event not supported for 'IMAGE'";
inline constexpr QStringView UnknownInputType = u"INPUT type value, \"%1\", not recognized";
inline constexpr QStringView OptionOutsideSelect = u"OPTION not part of a SELECT";
inline constexpr QStringView NulInPage = u"Warning: NUL character found in the page; it is read as a blank";

// ---- script blocks ----
inline constexpr QStringView PrematureEndOfFile = u"Premature end of file found";
inline constexpr QStringView MissingScriptComment = u"Missing JavaScript comment - expected \"// -->\"";
inline constexpr QStringView LanguageNotRecognized = u"Language \"%1\" attribute not recognized";
inline constexpr QStringView CannotOpenSource = u"Cannot open source file: %1\n";
inline constexpr QStringView SourceNotAFile = u"Cannot open source file: %1 (not a regular file)\n";
// The second marker is a size limit in bytes, and the text names the unit, so a value in kilobytes
// would mislead.
inline constexpr QStringView SourceTooLarge = u"Cannot open source file: %1 (larger than %2 bytes)\n";

// ---- references, declarations and assignments ----
inline constexpr QStringView ObjectNotFound = u"Cannot find the object \"%1\"";
// Each kind of variable has a local and a global text. AddToScope answers true when the node went
// to the window, which is the case the global texts describe.
inline constexpr QStringView CreatingLocalVariable = u"Creating local variable \"%1\"";
inline constexpr QStringView CreatingGlobalVariable = u"Creating global variable \"%1\"";
inline constexpr QStringView CreatingLocalArray = u"Creating local array variable \"%1\"";
inline constexpr QStringView CreatingGlobalArray = u"Creating global array variable \"%1\"";
inline constexpr QStringView PropertyNotFound = u"Property \"%1\" not found in object";
inline constexpr QStringView CreatingProperty = u"Creating property \"%1";
inline constexpr QStringView CreatingArrayProperty = u"Creating array property \"%1\"";
inline constexpr QStringView ElementNotFound = u"Element \"%1\" not found in array";
// The index comes first and the length second: index 7 in an array of length 3 reads "Element 7 is
// not a valid index - the current array length is 3".
inline constexpr QStringView ElementIndexInvalid
    = u"Element %1 is not a valid index - the current array length is %2";
inline constexpr QStringView VariableExists = u"Warning: variable \"%1\" already exists";
inline constexpr QStringView LocalShadowsGlobal
    = u"Warning: creating a local variable \"%1\" with the same name as a global variable";
inline constexpr QStringView GlobalRedefined = u"Warning: global variable \"%1\" already defined";
inline constexpr QStringView LocalRedefined = u"Warning: local variable \"%1\" already defined";

// ---- calls ----
inline constexpr QStringView CannotLocateObject = u"Cannot locate the specified object";
// The texts of this group match the fields of CCallBaseOM::Texts, one set for JavaScript and one,
// prefixed VB, for VBScript: the listing line of a call, the method missing on an object, and the
// method missing on the window. Only the listing lines end in a break.
inline constexpr QStringView MethodNotInObject = u"Cannot find the method \"%1\" in the specified object";
inline constexpr QStringView MethodNotFound = u"Cannot find the method \"%1\"";
inline constexpr QStringView CallingFunction = u"Calling function \"%1\"\n";
inline constexpr QStringView VBEvaluating = u"Evaluating \"%1\"\n";
inline constexpr QStringView VBNotInObject = u"Cannot find \"%1\" in the specified object";
inline constexpr QStringView VBNotFound = u"Cannot find \"%1\"";

// ---- the evaluation budget ----
inline constexpr QStringView FunctionCalledTooOften
    = u"Warning: function \"%1\" is called more than %2 times; its further calls are not evaluated";
// Adjacent literals join into one string, so the blank before the closing quote of the first half
// separates "of" from "the".
inline constexpr QStringView EvaluationStopped = u"Warning: evaluation stopped after %1 steps; the rest of "
                                                 u"the page's scripts and events are not evaluated";

// ---- the script parsers ----
inline constexpr QStringView SyntaxError = u"Syntax error";
// Like the syntax error text, this has no line break, while the four texts below end in one.
// ReportScriptFinding expects the break in the message, so it has to be added to these two.
inline constexpr QStringView TooComplex = u"Expression too complex";
inline constexpr QStringView ControlCharacterInString = u"Newline or control character found in string\n";
inline constexpr QStringView TooManyCloseBraces = u"Too many close braces - '}' - found in statement\n";
inline constexpr QStringView TooManyCloseBrackets = u"Too many close brackets - ']' - found in statement\n";
inline constexpr QStringView TooManyCloseParentheses
    = u"Too many close parentheses - ')' - found in statement\n";

// ---- Run Browser ----
inline constexpr QStringView TestFileMissing = u"Error: \"%1\" file does not exist\n";
inline constexpr QStringView StartingBrowser = u"Starting browser\r\n";
inline constexpr QStringView BrowserFailedToStart = u"Error: the browser \"%1\" could not be started\n";

// ---- node descriptions ----
inline constexpr QStringView BuiltInProperty = u"built-in property";
inline constexpr QStringView BuiltInConstantProperty = u"built-in constant property";
inline constexpr QStringView BuiltInFunction = u"built-in function";
inline constexpr QStringView GlobalVariable = u"global variable";
inline constexpr QStringView LocalVariable = u"local variable";
inline constexpr QStringView LocalParameterVariable = u"local parameter variable";
inline constexpr QStringView UserDefinedEvent = u"user defined event";
// Begins with the same words as UserDefinedFunction, so a search for that text also matches this
// one.
inline constexpr QStringView FunctionNotCalled = u"user defined function - NOT CALLED BY THIS PAGE";
inline constexpr QStringView UserDefinedFunction = u"user defined function";

} // namespace checktext
