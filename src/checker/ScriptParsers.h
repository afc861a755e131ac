#pragma once

class CHtmlPageOM;

// The two script parsers. Each parses one NUL-ended text (a script block or
// an event handler) whose first line has the given number, hands every
// top-level statement (AddStatement) and every function (AddFunction) to the
// page as soon as it has read it, and reports the first syntax error with
// the offending line and a caret. The caller sets the current script
// language first. 0 when the whole text was accepted, 1 when the parse
// stopped at an error or at a nesting too deep for the parse stack.
int ParseJavaScript(const char16_t* text, int firstLine, CHtmlPageOM& page);
int ParseVBScript(const char16_t* text, int firstLine, CHtmlPageOM& page);
