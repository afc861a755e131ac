#pragma once

#include "support/QtPrinters.h"

#include <QString>
#include <initializer_list>

// Runs a snippet in a fresh started JScript engine with "Host" (a CXTestHost)
// as a global-members item. `print(...)` records its arguments joined by
// spaces, and `failure(f)` answers "N description name" for the error f
// raises (N the low 16 bits of its number) or "no error"; the result is the printed lines joined by "|",
// followed by "error N" (the low 16 bits of the number) for each error the site got.
QString RunSnippet(const QString& source);

// Runs the snippet the same way in a child process (this test binary run
// again), so that a crash or an endless loop fails the calling test
// instead of ending or blocking the suite. Answers "crashed",
// "hung after N s" (of processor time) or the snippet's result.
QString RunSnippetInChild(const QString& source);

struct SnippetCase {
    const char16_t* source;
    const char16_t* expected;
};

// Expects each snippet, run by `run`, to give its expected result.
void ExpectSnippets(std::initializer_list<SnippetCase> cases, QString (*run)(const QString&) = RunSnippet);
