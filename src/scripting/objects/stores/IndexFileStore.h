#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>

class CXIndexFile;

// The store of shared index files: every script that asks for the same name
// gets the same CXIndexFile. Objects stay until FreeIndexFileStore. Any
// thread: one lock guards the table, and no file is read while it is held;
// when two threads open the same file at once, the first one stored wins.

// The shared index file of a name as asked (case kept, ".index" included):
// the object already stored under it, else one bound to the existing file or,
// with `create`, to a new empty one; null when neither can be had.
platform::DispatchRef<CXIndexFile> GetIndexFile(const QString& name, bool create);
// Empties the store: each index file is released, and saved when changed and
// no script holds it any more.
void FreeIndexFileStore();
