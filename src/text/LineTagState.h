#pragma once

#include <boost/container/small_vector.hpp>

class CSyntaxTag;
class CTextLine;

// Whether the tag opens a region over lines whose end depends on all the
// text inside it (a nesting comment, a bracket), not on one close text.
bool IsTextDependentRegion(const CSyntaxTag* tag);
// The line where such a region's end lies, as far as text inside it can
// move it: regions of one type nest by the count of their open and close
// tags, so an opener or closer typed or taken away inside moves the ends of
// all the regions of its type around it, and the outermost one's end counts.
// `lastLine` when that region has no end.
int TextDependentEndLine(CSyntaxTag* region, int lastLine);
// The line of the farthest close of the tags around `inEffect` (it among
// them) whose close reads all the text inside them; -1 when there is none.
int ReachOfClosesReadingTextInside(CSyntaxTag* inEffect, int lastLine);
// How far an edit reaches when the tag is in effect where it is made: to the
// present end of the innermost region around it whose end depends on all the
// text inside it, and to the close of any tag around it that reads the text
// inside it; -1 when there is neither.
int ReachOfEditInside(CSyntaxTag* inEffect, int lastLine);

// The tags of one line before and after a rescan or an edit, each as its
// open/close kind and the line of its partner, so that the line store can
// tell how far the change reaches: a change that keeps the same tags stays on
// the line; opening a multi-line comment reaches the line of the next close
// of its kind, removing one reaches the document end. UI thread only.
class CLineTagState {
public:
    struct Entry {
        int key; // the type for an open tag, its complement for a close tag
        int partnerLine;
        int regionKey = 0; // CSyntaxTag::RegionKey
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Records the line's tags from the column on; `lastLine` is the number of
    // the document's last line.
    void CollectBefore(CTextLine& line, int column, int lastLine);
    void CollectAfter(CTextLine& line, int column, int lastLine);
    // The largest partner line of the entries that changed, or `start` when
    // the two lists are equal.
    int GetLastAffectedLine(int start) const;

    void AppendBefore(Entry entry) { m_before.push_back(entry); }
    void AppendAfter(Entry entry) { m_after.push_back(entry); }

private:
    // Every line scan takes one state: room for the tags of a busy line of
    // markup without asking the allocator.
    using Entries = boost::container::small_vector<Entry, 12>;
    static void Collect(CTextLine& line, int column, int lastLine, Entries& into);

    Entries m_before;
    Entries m_after;
};
