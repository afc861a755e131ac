#pragma once

// The program-wide switch under which the Java and C# parses write their
// syntax errors to the output panel: on at start-up. While the output panel
// follows an error line it is off, so that a parse of the file being opened
// adds no new error lines to the output the user is stepping through. Any
// thread.
bool ReportParseErrors() noexcept;
void SetReportParseErrors(bool report) noexcept;

// Switches the reports off for its life and on again when it ends, however
// the scope is left. User-interface thread.
class CParseErrorReportsOff {
public:
    CParseErrorReportsOff() noexcept { SetReportParseErrors(false); }
    ~CParseErrorReportsOff() { SetReportParseErrors(true); }
    CParseErrorReportsOff(const CParseErrorReportsOff&) = delete;
    CParseErrorReportsOff& operator=(const CParseErrorReportsOff&) = delete;
};
