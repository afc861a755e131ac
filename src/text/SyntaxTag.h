#pragma once

#include "platform/RuntimeClass.h"
#include "text/ColorRun.h"
#include "text/TagMemory.h"
#include "text/TextLine.h"
#include "text/TextPos.h"

#include <QString>
#include <QStringView>
#include <compare>

class CScanContext;
class CScanSite;
class CSyntaxTag;
class CTextLine;

// The type bits of syntax tags. A tag carries exactly one; or-ed masks are
// only search arguments (FindTagRefBefore).
constexpr quint32 GENERICTAG = 0x1;
constexpr quint32 VRMLTAG = 0x2;
constexpr quint32 HTMLPAGETAG = 0x4;
constexpr quint32 UNFORMATTEDTEXT = 0x10;
constexpr quint32 STRINGTAG = 0x20;
constexpr quint32 MULTILINECOMMENTTAG = 0x40;
constexpr quint32 EOLCOMMENTTAG = 0x80;
constexpr quint32 JAVASCRIPTTAG = 0x100;
constexpr quint32 VBSCRIPTTAG = 0x200;
constexpr quint32 ASPSCRIPTTAG = 0x400;
constexpr quint32 PHPSCRIPTTAG = 0x800;
constexpr quint32 HTMLTAG = 0x10000;
constexpr quint32 HTMLENDTAG = 0x20000;
constexpr quint32 JAVATAG = 0x100000;
constexpr quint32 JAVATRYCATCHSTATEMENTTAG = 0x200000;
constexpr quint32 JAVAIFELSESTATEMENTTAG = 0x400000;
constexpr quint32 JAVAGROUPTAG = 0x800000;
constexpr quint32 JAVACASESTATEMENTTAG = 0x1000000;
constexpr quint32 JAVAENDTAG = 0x2000000;
constexpr quint32 SWITCHTAG = 0x20000000;
constexpr quint32 CUSTOMSCRIPT = 0x80000000u;

// A counted handle on a tag. The tag owns one reference and clears the
// pointer when it dies, so every other holder sees the tag as gone instead of
// holding a dangling pointer. Release deletes the handle at zero, and also
// when only the live tag's own reference is left: a handle exists while
// someone else holds it, so the tags a scan marks as its last insertion one
// after another share one block instead of keeping a handle each (a large
// page has more than a million such tags). Plain counter: UI thread only.
class CSyntaxTagRef {
public:
    CSyntaxTag* Tag() const noexcept { return m_tag; }
    CSyntaxTagRef* AddRef() noexcept
    {
        ++m_count;
        return this;
    }
    void Release() noexcept;
    int Count() const noexcept { return m_count; }

    static void* operator new(std::size_t size) { return TagMemory::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { TagMemory::Free(block, size); }

private:
    friend class CSyntaxTag;
    friend class CTagHandle;
    explicit CSyntaxTagRef(CSyntaxTag* tag) noexcept
        : m_tag(tag)
    {
    }
    // Not virtual: every tag that joins a chain gets a handle, so the
    // handle is one word and no more.
    ~CSyntaxTagRef() = default;

    CTagLink<CSyntaxTag> m_tag; // null once the tag died
    int m_count = 1;
};
static_assert(sizeof(CSyntaxTagRef) == 8, "a handle is one word; growing it is a decision");

// One reference held by an owner (a line, the editor, a list): released when
// the holder goes or takes another tag.
class CTagHandle {
public:
    CTagHandle() = default;
    explicit CTagHandle(CSyntaxTag* tag) { Reset(tag); }
    CTagHandle(const CTagHandle& other)
        : m_ref(other.m_ref ? other.m_ref->AddRef() : nullptr)
    {
    }
    CTagHandle& operator=(const CTagHandle& other)
    {
        if (this != &other) {
            CSyntaxTagRef* taken = other.m_ref ? other.m_ref->AddRef() : nullptr;
            Clear();
            m_ref = taken;
        }
        return *this;
    }
    ~CTagHandle() { Clear(); }

    // The tag, or null when none is held or it died.
    CSyntaxTag* Tag() const noexcept { return m_ref ? m_ref->Tag() : nullptr; }
    // A handle this holder alone holds (beside its tag's own reference) goes
    // along to a tag that has none, instead of being freed and another made:
    // a scan marks every tag it links as its last insertion, so that case is
    // inline.
    void Reset(CSyntaxTag* tag);
    void Clear() noexcept
    {
        if (m_ref)
            m_ref->Release();
        m_ref = nullptr;
    }

private:
    // Reset where the handle cannot go along: another one is taken.
    void Retake(CSyntaxTag* tag);

    // A link rather than a pointer: string tags hold a handle on the tag whose
    // attribute they are, and half a word less brings them to a smaller block.
    CTagLink<CSyntaxTagRef> m_ref;
};
static_assert(sizeof(CTagHandle) == 4, "a held handle is a 32-bit link; growing it is a decision");

// A syntax tag marks where a lexical or structural region of a document opens
// or closes: a comment, a string, a script block, a markup tag. Every
// colouring scanner and structure node of every language derives from it.
// The tags of a document form one chain in document order (`m_next`,
// `m_prev`), so the tags that start on a line follow one another in it and
// the line keeps the first of them (CLineTags). Tags belong to
// their lines: the line store deletes them when their line is rescanned from
// a column at or before them, when the line goes, or when the document
// closes. UI thread only.
//
// Offsets are UTF-16 units of the line; positions compare by line number,
// then column, and a tag without a line precedes every other tag.
class CSyntaxTag : public platform::Object {
public:
    static const platform::RuntimeClass classCSyntaxTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSyntaxTag; }

    // An open tag, not chained; with a line it joins that line's tags when it
    // joins the chain.
    CSyntaxTag(CTextLine* line, int column, quint32 type, qint16 textLength);
    // Tags of every class come from the tag pools (the deleting destructor
    // passes the size of the object's own class).
    static void* operator new(std::size_t size) { return TagMemory::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { TagMemory::Free(block, size); }
    CSyntaxTag(const CSyntaxTag&) = delete;
    CSyntaxTag& operator=(const CSyntaxTag&) = delete;
    // Clears the handle, drops the parent cache, unlinks the tag from the
    // chain and so from its line's tags.
    ~CSyntaxTag() override;

    // ---- scanning (the language Parts override these) ----
    // Continues colouring the line from the context's position; `atOwnStart`
    // when the position is exactly the tag's own start on this line.
    virtual void Scan(CScanContext& context, bool atOwnStart);
    // Whether typing `typedChar` on the line lets smart indentation re-indent it.
    virtual bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar);
    // Indent level (in indent steps) for `line`, or -1 for no opinion.
    virtual int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar);
    // Where the tag's region ends at the scan position: the offset past (or
    // at) the closing text, or -1.
    virtual int MatchEnd(CScanContext& context);
    virtual QString GetEndText() const;
    virtual CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose);
    virtual CSyntaxTag* CreateEndMarker(CScanContext& context);
    // The element's text, from this tag to its partner (or the document end
    // without one, unless `needPartner`), lines broken by CR LF.
    virtual bool GetText(CScanSite* editor, QString& out, bool needPartner);
    virtual void OnAttributeValue(CScanSite* editor, CSyntaxTag* at);
    virtual bool OnAttribute(CScanSite* editor, QStringView name, QStringView value);
    // A value a subclass may keep on the tag, -1 until one is set. No scanner
    // of this program keeps one, so a set state lives in a side table.
    virtual void SetState(int state);
    virtual int GetState() const;
    virtual bool IndentsWithParent() const { return true; }
    virtual int GetNestingStep() const { return 0; }
    virtual bool NeedsLineStart() const { return false; }
    virtual bool IsEndMarker() const { return false; }
    virtual bool IsMarkupTag() const { return false; }
    virtual bool IsMarkupEndTag() const { return false; }
    virtual bool IsXml() const { return false; }
    virtual CSyntaxTag* GetLinkedTag();
    virtual CSyntaxTag* FindPartner();
    virtual CSyntaxTag* FindNextOpen();
    virtual CSyntaxTag* FindNextClose();
    virtual int GetLineNumber() const;
    virtual QString GetDirectiveChars() const { return QString(); }
    virtual bool IsNestedOpen(CScanContext& context, int value);
    virtual bool IsPastOpening(int column) const;
    virtual bool IsOutsideOpening(const CTextLine* line, int column) const;
    virtual QString GetRegionEndText() const { return QString(); }
    // Asked for a line's first tag before smart indentation changes the line;
    // false vetoes a change that a typed character caused.
    virtual bool OnReindent(int newIndent, int oldIndent, CScanSite* editor);
    virtual void OnChildClosed(CSyntaxTag* child, CScanContext& context, int value);
    virtual ColorClassId GetBackgroundClass(QStringView language) const;
    // The open tag in effect at the position; this tag lies at or before it.
    virtual CSyntaxTag* FindOpenTagAt(int lineNumber, int column);
    virtual bool HasOption(quint32 flags) const;
    virtual bool RescanFromPrevious() const { return false; }
    // Appends the text from this tag to the next one, clipped to [from, to),
    // and answers the tag where a caller continues (null at the end or when
    // `to` cut the piece).
    virtual CSyntaxTag* CopyText(
        CScanSite* editor, QString& out, quint32 flags, const CTextPos* from, const CTextPos* to);
    // What besides its type decides where the tag's region ends (a string's
    // delimiter); the before/after comparison of a line's tags counts it, so
    // that turning a double-quoted string into a single-quoted one reaches
    // the lines the region now covers.
    virtual int RegionKey() const { return 0; }
    // Whether any edit of the text inside the region may move its end (a
    // comment that nests counts every open and close text in it), which the
    // tags of the edited line cannot show.
    virtual bool EndDependsOnText() const { return false; }
    // Whether the scan that made the tag chose its end by reading the text
    // after it on its line, so that an edit later on the line may move it.
    virtual bool EndReadsTextAfter() const { return false; }
    // Whether the close the scan makes for the tag reads all the text from
    // the tag's start (a script's start tag takes its language from its
    // attributes), so that an edit anywhere inside, even in a region nested
    // in it, may change what that close makes.
    virtual bool CloseReadsTextInside() const { return false; }
    // A tag whose scan re-opened an earlier construct by taking its close
    // tags away (a C# else re-opens its if): the construct, and the tag its
    // closes followed. A rescan that removes the tag and makes none that
    // continues the construct scans again from there, which makes the closes
    // again. Null for every other tag.
    virtual CSyntaxTag* ReopenedConstruct() const { return nullptr; }
    virtual CSyntaxTag* ReopenedAfter() const { return nullptr; }
    // Whether this tag, made by a rescan that removed one which re-opened
    // `construct`, continues it too; it then keeps `after` in its place.
    virtual bool TakesOverReopened(CSyntaxTag* construct, CSyntaxTag* after)
    {
        Q_UNUSED(construct);
        Q_UNUSED(after);
        return false;
    }

    // ---- handles and structure ----
    // A new reference to this tag's handle (the caller releases it).
    CSyntaxTagRef* GetRef();
    // The innermost open tag enclosing this one; with `selfWhenNone` false,
    // null when there is none.
    CSyntaxTag* GetParent(bool selfWhenNone);
    // Links this new tag into the chain after every tag at or before its
    // position, starting from the editor's last inserted tag (else `hint`),
    // and makes it the last inserted tag.
    void InsertInChain(CSyntaxTag* hint, CScanContext& context);
    void InsertInChain(CSyntaxTag* hint, CScanSite& site);
    // Links a tag this one's scan created where this region is the innermost
    // one, and remembers this tag as its parent: what GetParent would find,
    // known without a walk back over the chain.
    void InsertChild(CSyntaxTag* child, CScanContext& context);

    CTextPos Position() const { return CTextPos(GetLineNumber(), m_column); }
    // The line the tag stands on; null for a document's root tag.
    const CTextLine* Line() const noexcept { return m_line; }
    // Tags on one line compare by column, without asking for the line's
    // number: the chain insertion of every tag a scan makes compares it so.
    static std::strong_ordering Compare(const CSyntaxTag* a, const CSyntaxTag* b)
    {
        if (a->m_line == b->m_line)
            return a->m_column <=> b->m_column;
        return a->Position() <=> b->Position();
    }
    static bool IsBefore(const CSyntaxTag* a, const CSyntaxTag* b) { return Compare(a, b) < 0; }
    static bool IsAtOrBefore(const CSyntaxTag* a, const CSyntaxTag* b) { return Compare(a, b) <= 0; }
    static bool IsAtOrAfter(const CSyntaxTag* a, const CSyntaxTag* b) { return Compare(a, b) >= 0; }
    static bool SamePosition(const CSyntaxTag* a, const CSyntaxTag* b) { return Compare(a, b) == 0; }

    // Whether the line text at the tag's column starts with `text` (any case).
    bool MatchesText(QStringView text) const;
    // The line text from the tag's column on; empty without a line.
    QString GetTextPtr() const;
    int GetIndentOfLine(bool* exact, int width, bool spaces) const;

    // ---- walks over lines ----
    // The last tag of `line` before `column`, else the last tag of the nearest
    // earlier line that has tags, else `fallback`.
    static CSyntaxTag* FindTagBefore(int column, CTextLine* line, CSyntaxTag* fallback);
    // From FindTagBefore backwards: the first tag at which opens outnumber closes.
    static CSyntaxTag* FindEnclosingOpenTag(CSyntaxTag* fallback, int column, CTextLine* line);
    // The word (or quoted text) after `column`, going on to the next non-empty line.
    static bool GetWordAfter(
        CTextLine* line, int column, CScanSite* editor, QStringView delimiters, QString& out);
    // The word (or quoted text, quotes included) before `column`; `start` gets its position.
    static bool GetWordBefore(int column, CScanSite* editor, CTextLine* line, QStringView delimiters,
        QString& out, CTextPos* start);
    // The same word found in one line's text, blanks before `column` skipped:
    // its first column and its length (0 when only blanks precede the column).
    struct CWordSpan {
        int start = 0;
        int length = 0;
    };
    static CWordSpan WordBeforeIn(QStringView text, int column, QChar escape, QStringView delimiters);

    // In this order the fields leave no padding: a large page holds a
    // million and a half tags, and every word of one costs 12 MB there. The
    // links to tags, handles and the line are 32-bit (CTagLink, CLineLink)
    // for the same reason, and the flags share a byte.
    CTagLink<CSyntaxTagRef> m_parentRef; // cached GetParent answer
    CTagLink<CSyntaxTagRef> m_selfRef; // the handle that points here; made on demand
    quint32 m_type;
    bool m_isOpen : 1 = true;
    bool m_isMultiLine : 1 = false; // the region may continue over line ends
    bool m_hasState : 1 = false; // SetState gave a state other than -1 (kept aside)
    qint16 m_textLength; // length of the tag's own opening text; -1 unknown, 0 none
    CLineLink m_line; // null for a document's root tag
    int m_column;
    CTagLink<CSyntaxTag> m_next;
    CTagLink<CSyntaxTag> m_prev;

protected:
    // A close tag or end marker of this tag encloses what this tag's parent does.
    void ShareParentWith(CSyntaxTag* close);
    // A close tag of this tag's type at a line and column, inserted in the chain.
    CSyntaxTag* MakeCloseTag(CScanContext& context, CTextLine* line, int column, bool multiLine);
    // CopyText's work for a piece from this tag to `end`: appends it clipped to
    // [from, to) and answers `next`, or null when `to` cut the piece.
    CSyntaxTag* CopyTextUpTo(CScanSite& editor, CTextPos end, CSyntaxTag* next, QString& out,
        const CTextPos* from, const CTextPos* to);
};

static_assert(sizeof(CSyntaxTag) == 40, "a tag is five words; growing it is a decision");

inline void CSyntaxTagRef::Release() noexcept
{
    --m_count;
    if (m_count == 1 && m_tag) {
        m_tag->m_selfRef = nullptr;
        delete this;
    } else if (m_count == 0) {
        delete this;
    }
}

inline void CTagHandle::Reset(CSyntaxTag* tag)
{
    CSyntaxTagRef* ref = m_ref;
    if (ref && tag && !tag->m_selfRef) {
        CSyntaxTag* held = ref->Tag();
        if (ref->Count() == (held ? 2 : 1)) {
            if (held)
                held->m_selfRef = nullptr;
            ref->m_tag = tag;
            ref->m_count = 2;
            tag->m_selfRef = ref;
            return;
        }
    }
    Retake(tag);
}

// The close tag that ends a string region.
class CSyntaxEndTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCSyntaxEndTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSyntaxEndTag; }

    CSyntaxEndTag(CTextLine* line, int column, quint32 type);
    bool IsEndMarker() const override { return true; }
    CSyntaxTag* GetLinkedTag() override { return FindNextOpen(); }
};
