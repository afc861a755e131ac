#pragma once

#include "tools/FindInFilesSearch.h"

class COutputEdit;
struct CReplaceInFilesRequest;

// The order a Find in Files command hands to its worker thread.
struct CFindInFilesRequest {
    CFindInFilesOptions options;
    CFindInFilesPlace place;
    COutputEdit* outputTarget = nullptr; // the find tab; null: the default output
};

// Runs one Find in Files at a time on a worker thread of its own. The worker
// writes "Searching for '<text>'...", one line per hit in the file-line forms
// the output panel follows back to the file ("File \"%s\" Line %d: %s" for
// plain text; "File \"%s\" Line <line>:<column>:<end line>:<end column> :
// %s" for expressions, columns 0-based), and "Found <n> occurrence(s)", then
// passes the notice "CompletedFindInFile" to the application's notice script
// (a warning beep when no script handles it). An expression that does not
// compile is reported in the default output and searched as plain text. The
// running search is a tracked job: the Stop command ends it at once, and the
// summary then counts the hits written so far. A relative place is the
// folder it names as the search starts: hit lines carry absolute paths.
// Start and ask on the user-interface thread.
bool StartFindInFiles(const CFindInFilesRequest& request);
// Runs a Replace in Files (ReplaceInFiles.h) as that job on a worker thread
// instead; false while a search or replace runs.
bool StartReplaceInFiles(const CReplaceInFilesRequest& request);
// Whether a search or replace is running and not stopped (the command is disabled then).
bool IsFindInFilesRunning();
// Waits, pumping events, until no search or replace runs; for shut-down and tests.
void WaitForFindInFiles();
