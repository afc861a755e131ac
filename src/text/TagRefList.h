#pragma once

#include <QtGlobal>
#include <vector>

class CSyntaxTag;
class CSyntaxTagRef;

// A list of handles on tags kept in document order, which language scanners
// use to find the last tag of some kinds before a position (the script
// regions of a page, for example). Each entry holds one reference. UI thread
// only.
using CTagRefList = std::vector<CSyntaxTagRef*>;

// Drops the handles of dead tags, then inserts a handle on `tag` after the
// last entry that lies before it (an entry at the same position does not).
void AddTagRefSorted(CTagRefList& list, CSyntaxTag* tag);
// The last live entry before `tag` whose type has a bit of `typeMask`.
CSyntaxTag* FindTagRefBefore(const CTagRefList& list, const CSyntaxTag* tag, quint32 typeMask);
// Releases every handle and empties the list.
void ReleaseTagRefList(CTagRefList& list);
