#pragma once

#include "help/HelpIndex.h"

#include <QString>

// Where the build reads and keeps the help index.
struct CHelpIndexPlaces {
    QString documentsFolder; // the `*.index` files
    QString masterIndexFile; // <data folder>/MasterIndex.bin
};

// Joins every active index file of the documents folder into one keyword
// list. Takes the stored master index when it was merged from the same files
// in the same order (a digest of that list is kept beside it, in
// MasterIndex.digest), is as new as every index file and has the length the
// files' keyword counts give, else merges the files' sorted keywords and
// stores the result. New index files become active in
// ActiveHelpIndexes.map, names of files that are gone leave it. A file that
// cannot be read or has no string "Title" is reported in the output panel
// and skipped. Any thread; the files are read, never written.
CHelpIndex BuildHelpIndex(const CHelpIndexPlaces& places);

// The base path of every loaded index in HelpPaths.map: the index's own
// "URL" (or "undefined") for a title the map does not know, values already
// there kept, titles of indexes no longer loaded removed. HelpPaths.map is
// made when missing; nothing happens without ActiveHelpIndexes.map.
void UpdateHelpPaths(const CHelpIndex& index);
