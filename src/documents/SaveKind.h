#pragma once

// The kinds of save, each one run of a document's one save:
// - User: the Save command, under the document's name (a name is asked for
//   when it has none or its file became read-only);
// - Automatic: the timer's save of a named, existing file; it never asks,
//   never renames, shows no message box and keeps the backup copy that lets
//   the user discard it;
// - As: under a new name (the given path, else one the user chooses); the
//   document takes the name;
// - Copy: the text to another file (the given path, else one the user
//   chooses); the document keeps its name and its modified state;
// - BeforeRun: a tool is about to run on the file: as User, without the
//   "editor.saved" event.
enum class SaveKind { User, Automatic, As, Copy, BeforeRun };
