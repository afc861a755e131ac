#pragma once

#include "text/ColorRun.h"
#include "text/LineBlocks.h"
#include "text/LineEditSite.h"
#include "text/TagMemory.h"
#include "text/TextHeap.h"
#include "text/TextPieces.h"

#include <QString>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CLineFoldStream;
class CLineTags;
class CLineMarker;
class CLoadTextPacker;
class CScanSite;
class CSyntaxTag;
namespace platform {
class Variant;
}

using LineRef = quint32; // index into the line pool; 0 is "no line"

// Units start..end of a line become the text.
struct CLineReplacement {
    int start = 0;
    int end = 0;
    QString text;
};

// What a line keeps beside its record, in arrays indexed like the records, and
// only when it has it: a plain line of a flat document touches none of them.
struct CLineLinks { // fold-tree links of a line that has a parent, children or a distant sibling
    LineRef parent;
    LineRef firstChild;
    LineRef prevSibling;
    LineRef nextSibling;
};
// Links and runs have an array each: a coloured flat page writes runs for
// most lines and links for none, and the first colouring of a large page
// pays for every byte it writes.
// What lines have that the record has no room for: the gap between the line
// number and the row (0 while nothing above the line is hidden), a length of
// LongLength units or more, the line's place when its record page does not
// give it, a fold step other than 0, a client value below 65536 (an output
// line's data offset: one per line of a large output, kept out of the
// extras). Indexed like the records; a free record's entry reads as zeros.
struct CLineRare {
    qint32 rowGap; // line number minus row
    qint32 length; // when the record says the length is long
    quint32 place; // the block and position (CLineBlocks::Place) when the record's page does not give them
    qint16 foldStep; // when the record says there is one
    // When the record says it is here; 0 there stands for the line's length,
    // written out before the length first changes. Output gives each line its
    // length as its value, and most output lines are never edited: a million
    // of them then write no rare entry at all.
    quint16 clientData;
};

// One line of a source document: its text, its text and background colour
// runs, the syntax tags and markers that start on it, and its four links into
// the document's fold tree. There is no list of lines: document order is the
// pre-order walk of the fold tree, and CLineIndex maps rows onto it. Lines come
// from CTextLinePool and are placed by CLineIndex. UI thread only.
//
// The record is eight bytes because a document holds one per line and most
// lines are plain: top-level, unfolded, uncoloured, unmarked. It keeps the
// text reference, the length and flags; the line's place in a numbering block
// (CLineBlocks, which gives the line number) comes from its record page, or
// from its rare entry when the page does not give it. Everything else lives in
// side arrays indexed like the records (CLineLinks, the runs' RunRef, CLineRare with the row gap and
// rare values) and is written only for lines that have it:
//  - Links: a line without stored links is a top-level line without children
//    whose siblings, when it has them, are the records right before and after
//    it in the pool (a document's load puts its lines in one stretch of
//    records, in document order). Any other shape is stored, and a line whose
//    stored links become that simple again drops them.
//  - Row: CLineRare holds the line number minus the row, 0 (never written)
//    for every line of a document until something above it is hidden; a
//    hidden line (no row) says so by a flag. Moving a block's first number
//    moves the numbers and rows of its lines together.
//  - Runs that say more than one plain run (CColorRunPool), a length of
//    LongLength units or more and a fold step other than 0 are stored; their
//    absence means one plain run, the short length and 0.
// The syntax tags that start on the line follow one another in the
// document's tag chain: a side array keeps the first of them for a line that
// has tags (CLineTags walks the rest). Markers, the client value and the
// script value live in a side table only when a line has them
// (CTextLineExtras), and the text in CTextHeap, as
// Latin-1 when every character fits and as UTF-16 otherwise. A line of
// GapLength units or more that is edited keeps its text as pieces
// (CPieceText), so that a keystroke in a line of any length costs no more
// than a key in a short one.
// Offsets count UTF-16 units.
class CTextLine {
public:
    // ---- fold state and place ----
    bool IsExpanded() const noexcept { return m_flags & ExpandedFlag; }
    void SetExpanded(bool expanded) noexcept { SetFlag(ExpandedFlag, expanded); }
    int FoldStep() const noexcept { return (m_flags & StepFlag) ? Rare().foldStep : 0; }
    void SetFoldStep(int step) noexcept;
    int Row() const noexcept { return (m_flags & HiddenFlag) ? -1 : LineNumber() - Rare().rowGap; }
    // -1 hides the line.
    void SetRow(int row) noexcept
    {
        if (row < 0) {
            m_flags |= HiddenFlag;
            return;
        }
        m_flags &= ~HiddenFlag;
        // Written only when it changes, so that the gaps of a document with
        // nothing hidden stay untouched zeros.
        qint32& gap = Rare().rowGap;
        const qint32 wanted = LineNumber() - row;
        if (gap != wanted)
            gap = wanted;
    }
    // -1 for a line no index has placed.
    int LineNumber() const noexcept
    {
        const quint32 place = Place();
        return s_blocks[CLineBlocks::BlockOf(place)].first + CLineBlocks::PositionOf(place);
    }

    CTextLine* Parent() const noexcept { return (m_flags & LinksFlag) ? FromRef(Links().parent) : nullptr; }
    CTextLine* FirstChild() const noexcept
    {
        return (m_flags & LinksFlag) ? FromRef(Links().firstChild) : nullptr;
    }
    CTextLine* PrevSibling() const noexcept
    {
        if (m_flags & LinksFlag)
            return FromRef(Links().prevSibling);
        return (m_flags & PrevAdjacentFlag) ? const_cast<CTextLine*>(this) - 1 : nullptr;
    }
    CTextLine* NextSibling() const noexcept
    {
        if (m_flags & LinksFlag)
            return FromRef(Links().nextSibling);
        return (m_flags & NextAdjacentFlag) ? const_cast<CTextLine*>(this) + 1 : nullptr;
    }
    bool HasChildren() const noexcept { return (m_flags & LinksFlag) && Links().firstChild != 0; }
    void SetParent(CTextLine* line) noexcept { SetLink(&CLineLinks::parent, RefOf(line)); }
    void SetFirstChild(CTextLine* line) noexcept { SetLink(&CLineLinks::firstChild, RefOf(line)); }
    void SetPrevSibling(CTextLine* line) noexcept { SetLink(&CLineLinks::prevSibling, RefOf(line)); }
    void SetNextSibling(CTextLine* line) noexcept { SetLink(&CLineLinks::nextSibling, RefOf(line)); }
    LineRef Ref() const noexcept { return RefOf(this); }

    // ---- fold-tree navigation (TextLineTree.cpp) ----
    CTextLine* NextInDocument() const noexcept
    {
        if (!(m_flags & LinksFlag))
            return (m_flags & NextAdjacentFlag) ? const_cast<CTextLine*>(this) + 1 : nullptr;
        return LinkedNextInDocument();
    }
    CTextLine* NextAfterSubtree() const noexcept;
    CTextLine* PrevInDocument() const noexcept
    {
        if (m_flags & (LinksFlag | PrevAdjacentFlag)) {
            CTextLine* previous = PrevSibling();
            if (!previous)
                return Parent();
            return previous->HasChildren() ? previous->LastDescendant() : previous;
        }
        return nullptr; // a top-level line with no previous sibling
    }
    CTextLine* LastDescendant() const noexcept; // for a line with children
    CTextLine* LastChild() const noexcept;
    int GetDepth() const noexcept;
    bool IsDescendantOf(const CTextLine* other) const noexcept;
    bool AllAncestorsExpanded() const noexcept;
    CTextLine* NearestShownAncestor() noexcept;
    enum class Promote { No, Yes };
    void Unlink(Promote promote) noexcept;
    // The children become following siblings, with this line's parent.
    void FlattenChildren() noexcept;

    // ---- text ----
    int Length() const noexcept { return (m_flags & LongFlag) ? Rare().length : m_shortLength; }
    bool IsLatin1() const noexcept { return m_flags & Latin1Flag; }
    // The unit at the offset; 0 outside the line, since callers probe edges.
    char16_t CharAt(int offset) const noexcept
    {
        if (offset < 0 || offset >= Length())
            return 0;
        if (m_flags & PiecesFlag)
            return CPieceText(m_text, IsLatin1()).At(offset);
        const char* data = CTextHeap::Instance().Data(m_text);
        return IsLatin1() ? char16_t(uchar(data[offset])) : reinterpret_cast<const char16_t*>(data)[offset];
    }
    QString Text() const;
    QString Mid(int position, int count = -1) const;
    // Writes `count` units from `position` on (both within the line) to `out`.
    void CopyUnits(int position, int count, QChar* out) const noexcept;
    // The units around the offset (0 <= offset < Length()) that lie in a row
    // where they are stored: for readers that take them in place and visit
    // the line often (painting), without gathering its pieces as the views
    // below do. Valid until the text changes.
    CStoredRun StoredRunAt(int offset) const noexcept;
    // Views of the units in a row; valid until the next change of the text.
    // A line kept as pieces gathers them into one slot first, which changes
    // no unit a reader sees (and may throw std::bad_alloc).
    QLatin1StringView Latin1View() const; // when IsLatin1()
    QStringView Utf16View() const; // when !IsLatin1()
    // The text is kept as pieces, which the first view gathers (from then
    // on the views change nothing until the text changes).
    bool KeepsPieces() const noexcept { return m_flags & PiecesFlag; }
    // For readers that keep what they measured along a long line: a number
    // that every change of the text of a line of GapLength units or more
    // changes, never the same for two texts; 0 for a shorter line.
    quint64 TextStamp() const noexcept;
    // The offset before which the text is still what it was when it had
    // `stamp`: the length when nothing changed, 0 when that is not known.
    int UnchangedBefore(quint64 stamp) const noexcept;

    // ---- colour runs (TextLineRuns.cpp) ----
    // The text and background runs as the line keeps them; valid until they
    // change. Reading them makes nothing.
    CColorRunView ColorRuns() const noexcept
    {
        return CColorRunPool::Instance().TextRuns(RunsRef(), Length());
    }
    CColorRunView BackgroundRuns() const noexcept
    {
        return CColorRunPool::Instance().BackgroundRuns(RunsRef());
    }
    bool HasMaterialisedRuns() const noexcept { return m_flags & RunsFlag; }
    // Whether the text run list was made; one never made (or made back into
    // a single plain run) stands for a single plain run of the line's length.
    bool HasColorRunList() const noexcept { return CColorRunPool::Instance().HasTextList(RunsRef()); }
    // Whether the background list was made; one never made stands for a
    // single "background window" run of length 0.
    bool HasBackgroundRunList() const noexcept
    {
        return CColorRunPool::Instance().HasBackgroundList(RunsRef());
    }
    // Replaces both lists, or one of them; an empty list stands for the run
    // a line without one has. A text list of one run over the whole line
    // keeps covering it as the line's length changes.
    void StoreRuns(const CColorRunList& text, const CColorRunList& background);
    void StoreColorRuns(const CColorRunList& text);
    void StoreBackgroundRuns(const CColorRunList& background);
    CRunAt FindRunAt(int offset) const noexcept;
    CRunAt FindRunContaining(int offset) const noexcept;
    // Cuts the run that contains the offset there, adding the rest to the
    // run after it (a new plain run when there is none); answers that run.
    CRunAt SplitRunAt(int offset);
    void TruncateBackgroundRuns(int length);
    // Makes the background runs end at the length with a "background
    // window" run; answers that run's index in the list.
    int ResetRuns(int length);
    // First and last offset of the plain-text run around the offset.
    std::optional<std::pair<int, int>> GetPlainRunExtent(int offset) const;

    // ---- syntax tags (TextLineTags.cpp) ----
    // The line owns the tags that start on it; removing one destroys it. A
    // tag is on its line's list (CLineTags, text/LineTags.h) from the time
    // it joins the tag chain.
    bool HasTags() const noexcept { return m_flags & TagsFlag; }
    CLineTags Tags() const noexcept;
    // The chain keeps the line's first tag: a tag of the line was linked
    // into it, or is about to be unlinked (the tag's destructor calls it).
    void TagJoinedChain(CSyntaxTag* tag) noexcept;
    void TagLeavesChain(CSyntaxTag* tag) noexcept;
    // The last tag of the line that starts at or before the column, else the
    // last tag of the nearest earlier line that has tags; null when none.
    CSyntaxTag* FindTagAt(int column);
    // The same tag, the lines above searched in step with the site's tag
    // chain: on a long stretch of lines without tags it costs no more than
    // the tags before them, where the plain search walks back over them all.
    CSyntaxTag* FindTagAt(int column, CScanSite& site);
    // The first tag at the column (any column for -1) with a type bit in `typeBits`.
    CSyntaxTag* FindTagEntry(int column, quint32 typeBits);
    // The open tag in effect at the column: a tag before the position (the
    // last tag of the nearest earlier line with tags, or the document's root)
    // asked for its state at this line and column. Null without a root tag.
    CSyntaxTag* GetScanState(int column, CScanSite& site);
    // The tag in effect where the line starts: what the lines before it left
    // open, without asking the line's own tags.
    CSyntaxTag* GetStateAtStart(CScanSite& site);
    // With column 0 destroys every tag of the line; otherwise the open tags at
    // or after the column and the close tags after it.
    void RemoveTagsFrom(int column);
    // Destroys every tag that follows `tag` in the line's list.
    void RemoveTagsAfter(CSyntaxTag* tag);
    // Moves the tags after `offset` by `delta` for an edit of the line; tags
    // inside deleted text go. When the pairing of the line's tags changed, the
    // editor marks the lines it reaches for recolouring.
    void ShiftTags(CLineEditSite& editor, int offset, int delta);

    // ---- markers, client value (TextLineMarkers.cpp) ----
    CLineMarker* FindMarker(const QString& name) const;
    // On success the line takes the marker (it becomes null) and true is returned.
    bool AttachMarker(std::unique_ptr<CLineMarker>& marker);
    std::unique_ptr<CLineMarker> DetachMarker(CLineMarker* marker);
    bool HasMarkerList() const noexcept { return m_flags & MarkerListFlag; }
    std::vector<CLineMarker*> Markers() const;
    void ShiftMarkers(int offset, int delta);
    quint32 ClientData() const noexcept;
    void SetClientData(quint32 value);
    // The value a script attached to the line; null when none.
    const platform::Variant* Metadata() const noexcept;
    // A copy of the value, or no value at all when null.
    void SetMetadata(const platform::Variant* value);

    // ---- edits of one line (TextLineEdit.cpp) ----
    int InsertText(QStringView text, int offset, int tabWidth, CLineEditSite& editor, Recolor recolor);
    int InsertChar(QChar character, int offset, int tabWidth, CLineEditSite& editor, Recolor recolor);
    void DeleteChar(CLineEditSite& editor, int offset);
    void DeleteRange(int start, int end, CLineEditSite& editor, Recolor recolor);
    // Replaces several ranges at once (in ascending order, apart, offsets as
    // the line is now; tabs as given): the text is rebuilt once, and runs,
    // markers and tags move as for a deletion and an insertion at each range.
    // A packer given places the new text for a run of such rewrites.
    void ReplaceRanges(std::span<const CLineReplacement> ranges, CLineEditSite& editor, Recolor recolor,
        CLoadTextPacker* packer = nullptr);
    void SetText(QStringView text, int tabWidth, CLineEditSite& editor, Recolor recolor);
    void SetText(QLatin1StringView text, int tabWidth, CLineEditSite& editor, Recolor recolor);
    void SetIndentText(QStringView indent, CLineEditSite& editor);
    // Both return whether the leading white space changed and give the old one.
    bool SetIndentSpaces(int levels, CLineEditSite& editor, QString* oldWhiteSpace = nullptr);
    bool SetIndentTabs(int levels, CLineEditSite& editor, QString* oldWhiteSpace = nullptr);
    void ShiftBackgroundRuns(int offset, int delta);

    // ---- pool life (TextLinePool.cpp) ----
    void Init(CLineFoldStream* stream);
    void FreeContents();
    // What FreeContents gives back but the links.
    void FreeHeld() noexcept;

    static CTextLine* FromRef(LineRef ref) noexcept { return ref ? s_poolBase + ref : nullptr; }
    static LineRef RefOf(const CTextLine* line) noexcept { return line ? LineRef(line - s_poolBase) : 0; }

    // Lengths from this one up are kept in CLineRare.
    static constexpr int LongLength = 0x7FFF;
    // A line of this many units or more keeps its text as pieces once edited.
    static constexpr int GapLength = 4096;

private:
    friend class CTextLinePool;
    friend class CLineIndex;
    friend class CLineLoader;
    friend class CLineBlocks;
    friend class CLoadTextPacker;
    enum Flag : quint16 {
        ExpandedFlag = 1,
        Latin1Flag = 2,
        PiecesFlag = 0x100, // the text is kept as pieces: the slot holds their table (CPieceText)
        ExtrasFlag = 4, // the side table has an entry for this line
        MarkerListFlag = 8, // the marker list exists (it may be empty)
        LinksFlag = 0x10, // the links are stored in CLineLinks
        PrevAdjacentFlag = 0x20, // without stored links: the record before this one is the previous sibling
        NextAdjacentFlag = 0x40, // without stored links: the record after this one is the next sibling
        RunsFlag = 0x80, // the runs are kept under the line's RunRef
        LongFlag = 0x200, // the length is in CLineRare
        StepFlag = 0x400, // the fold step is in CLineRare
        LoadedTextFlag = 0x800, // the text lies in its document's load stretch and goes back with it
        LoadedRecordFlag = 0x1000, // the record lies in its document's load stretch and goes back with it
        HiddenFlag = 0x2000, // the line has no row (an ancestor is folded); the row gap is not read
        ClientFlag = 0x4000, // the client value is in CLineRare
        TagsFlag = 0x8000, // tags start on the line; the first one is in the first-tag array
    };
    void SetFlag(Flag flag, bool on) noexcept { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    CLineLinks& Links() const noexcept { return s_links[Ref()]; }
    RunRef RunsRef() const noexcept { return (m_flags & RunsFlag) ? s_runs[Ref()] : 0; }
    CLineRare& Rare() const noexcept { return s_rare[Ref()]; }
    CLineLinks ImplicitLinks() const noexcept;
    void SetLink(LineRef CLineLinks::*field, LineRef value) noexcept;
    CTextLine* LinkedNextInDocument() const noexcept
    {
        const CLineLinks& links = Links();
        if (links.firstChild)
            return FromRef(links.firstChild);
        if (links.nextSibling)
            return FromRef(links.nextSibling);
        const CTextLine* parent = FromRef(links.parent);
        return parent ? parent->NextAfterSubtree() : nullptr;
    }
    // The block and position that number the line (CLineBlocks::Place), 0
    // before placement.
    quint32 Place() const noexcept
    {
        if (!m_placeInPage)
            return Rare().place;
        const LineRef ref = Ref();
        const CLineBlocks::CPage& page = s_pages[ref >> CLineBlocks::PageBits];
        return CLineBlocks::Place(page.block, CLineBlocks::PageOffsetOf(ref) + page.delta);
    }
    // Kept in the rare entry unless the page gives the line that place already.
    void SetPlace(quint32 place) noexcept
    {
        if (m_placeInPage) {
            if (Place() == place)
                return;
            m_placeInPage = 0;
        }
        Rare().place = place;
    }
    void SetLength(int length) noexcept
    {
        if (m_flags & ClientFlag) [[unlikely]]
            KeepClientValue();
        if (length < LongLength) {
            m_shortLength = quint16(length);
            m_flags &= ~LongFlag;
            return;
        }
        SetLongLength(length);
    }
    void SetLongLength(int length) noexcept;
    // A client value that stands for the length becomes the length itself.
    void KeepClientValue() noexcept;
    std::size_t TextBytes() const noexcept { return std::size_t(Length()) * (IsLatin1() ? 1 : 2); }
    void StoreText(QStringView text, CLoadTextPacker* packer = nullptr);
    void StoreText(QLatin1StringView text);
    // The slot the line already has, or the place a packer gives, when the
    // new text of `bytes` bytes read from `source` may be written there (on
    // an even byte when it is UTF-16, `wide`); 0 when it takes a new slot.
    TextRef ReusedSlot(std::size_t bytes, bool wide, const void* source, CLoadTextPacker* packer);
    void ReleaseText() noexcept;
    // Replaces `removed` units at `offset` with `inserted`: in the pieces of
    // a line that has them or is long enough to get them, else by storing
    // the whole new text.
    void ReplaceUnits(int offset, int removed, QStringView inserted);
    // The line's text becomes the base of a table of pieces.
    void MakePieces();
    // A line kept as pieces gathers them into one slot, as Latin-1 or UTF-16.
    const char* GatherPieces(bool latin1);
    // Gives a new stamp to the text of a line kept as pieces, changed from `offset` on.
    void LogChange(int offset) noexcept;
    // A long line without pieces was given its text (loaded or stored whole).
    static void LongTextStored() noexcept { s_plainStamp = ++s_textClock; }
    void TextChanged(int oldLength, CLineEditSite& editor);
    void DestroyTags() noexcept;
    void SetFirstTag(CSyntaxTag* tag) noexcept
    {
        SetFlag(TagsFlag, tag != nullptr);
        s_firstTags[Ref()] = tag;
    }
    int InsertUnits(QStringView text, int offset, CLineEditSite& editor, Recolor recolor);
    // Runs, background runs, markers and tags follow `count` units removed
    // at `start`, or inserted at it; they go by offsets alone, so the text
    // may change before or after.
    void MoveExtrasForRemoval(int start, int count, CLineEditSite& editor);
    void MoveExtrasForInsertion(int offset, int count, CLineEditSite& editor);
    // Whether the text runs are kept with their lengths, which edits then
    // move; a single run over the whole line follows the line by itself.
    bool KeepsTextRunLengths() const noexcept;
    void AdjustFirstRun(int delta);
    void ReleaseRuns() noexcept;
    bool SetIndent(QStringView indent, CLineEditSite& editor, QString* oldWhiteSpace);

    // The records and their side arrays, set up once by CTextLinePool.
    static inline CTextLine* s_poolBase = nullptr;
    static inline CLineLinks* s_links = nullptr; // indexed like the records; read under LinksFlag
    static inline RunRef* s_runs = nullptr; // indexed like the records; read under RunsFlag
    static inline CLineRare* s_rare = nullptr; // indexed like the records
    // Indexed like the records; read under TagsFlag. Links, not pointers: a
    // coloured page has tags on nearly every line.
    static inline CTagLink<CSyntaxTag>* s_firstTags = nullptr;
    static inline CLineBlocks::CBlock* s_blocks = nullptr; // set up once by CLineBlocks
    static inline CLineBlocks::CPage* s_pages = nullptr; // the record pages' entries, set up by CLineBlocks
    // Text stamps: the last one given, and the one every long line without
    // pieces shares (any such line's text changing changes it for all).
    static inline quint64 s_textClock = 0;
    static inline quint64 s_plainStamp = 0;

    TextRef m_text; // 0 when the line is empty; in a pooled record, the free-list link
    quint16 m_shortLength : 15; // the length in UTF-16 units, or LongLength when it is in CLineRare
    quint16 m_placeInPage : 1; // the record page gives the place, else CLineRare does
    quint16 m_flags;
};
static_assert(sizeof(CTextLine) == 8, "a line record is two words; growing it is a decision");
static_assert(sizeof(CLineRare) == 16, "a rare entry is four words; growing it is a decision");

// A link to a pooled line, four bytes instead of a pointer's eight (a large
// page keeps one in each of its million and a half syntax tags). Reads and
// assigns like the pointer it stands for; two links compare by reference.
class CLineLink {
public:
    CLineLink() = default;
    explicit CLineLink(const CTextLine* line) noexcept
        : m_ref(CTextLine::RefOf(line))
    {
    }
    CLineLink& operator=(const CTextLine* line) noexcept
    {
        m_ref = CTextLine::RefOf(line);
        return *this;
    }
    operator CTextLine*() const noexcept { return CTextLine::FromRef(m_ref); }
    CTextLine* operator->() const noexcept { return CTextLine::FromRef(m_ref); }
    CTextLine* Get() const noexcept { return CTextLine::FromRef(m_ref); }
    friend bool operator==(CLineLink a, CLineLink b) noexcept { return a.m_ref == b.m_ref; }

private:
    LineRef m_ref = 0;
};
