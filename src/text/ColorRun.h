#pragma once

#include "text/ReservedMemory.h"

#include <QtGlobal>
#include <array>
#include <boost/container/small_vector.hpp>
#include <map>

// Colour classes are named by a small number in the runs; the colouring layer
// maps the number to its colour class object. The two built-in classes the line
// store itself creates have fixed numbers.
using ColorClassId = quint16;
constexpr ColorClassId PlainTextClass = 1;
constexpr ColorClassId BackgroundWindowClass = 2;

// One coloured piece of a line: a class and the number of characters (UTF-16
// units) it covers. Text runs of a line add up to its length; in a background
// list a length of -1 marks a whole-row run that keeps the "background window"
// colour up to `m_indentLimit` indent units. A value: lines keep their runs
// packed (CColorRunPool) and hand them out as copies.
struct CColorRun {
    ColorClassId m_class = PlainTextClass;
    qint16 m_indentLimit = 0; // only meaningful in a whole-row background run
    qint32 m_length = 0;

    friend bool operator==(const CColorRun&, const CColorRun&) = default;
};
static_assert(sizeof(CColorRun) == 8, "a run is two words; growing it is a decision");

// The runs of one list while they are built or changed (a scan, an edit): a
// line has a few, which stay on the stack.
using CColorRunList = boost::container::small_vector<CColorRun, 16>;

// A run, where it starts in its line and its place in the line's list.
struct CRunAt {
    CColorRun run;
    int start = 0;
    int index = 0;
};

// Every run after `index` up to `last` (past the end: all of them) joins
// it: their lengths added, the runs gone.
void MergeFollowingInto(CColorRunList& runs, std::size_t index, std::size_t last);
// A run an edit emptied takes over the length of the run after it, keeping
// its own class.
void TakeOverNextIfEmpty(CColorRunList& runs, std::size_t index);
// Makes a background list end at the length with a "background window" run,
// cutting or merging what lies past it; answers that run's index.
int ResetBackgroundRuns(CColorRunList& runs, int length);

// What a line keeps of its runs, in one 32-bit word beside its record:
//  - 0: no list was made: the text is one "plain text" run of the line's
//    length and the background one "background window" run of length 0;
//  - SingleRunBit and a class: the text is one run of that class covering
//    the whole line, the background as above (a line inside a comment or a
//    script region needs nothing more);
//  - else the index of the line's block in CColorRunPool.
using RunRef = quint32;
constexpr RunRef SingleRunBit = 0x80000000u;

// The runs of one list of a line, read only, as CColorRun values: a view of
// the line's packed block, or the one run a line without a block stands
// for. Valid until the line's runs change. UI thread only.
class CColorRunView {
public:
    class iterator {
    public:
        using value_type = CColorRun;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        CColorRun operator*() const noexcept { return m_view->At(m_index); }
        iterator& operator++() noexcept
        {
            ++m_index;
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        // Whether this is the list's last run (a painter lets it reach the row's end).
        bool IsLast() const noexcept { return m_index + 1 == m_view->size(); }
        friend bool operator==(const iterator& a, const iterator& b) noexcept
        {
            return a.m_index == b.m_index;
        }

    private:
        friend class CColorRunView;
        iterator(const CColorRunView* view, quint32 index) noexcept
            : m_view(view)
            , m_index(index)
        {
        }
        const CColorRunView* m_view = nullptr;
        quint32 m_index = 0;
    };

    // The one run a list without stored runs stands for.
    explicit CColorRunView(CColorRun single) noexcept
        : m_single(single)
    {
    }
    // Runs being built or changed.
    explicit CColorRunView(const CColorRunList& runs) noexcept
        : m_runs(runs.data())
        , m_count(quint32(runs.size()))
    {
    }
    // `count` runs stored from `words` on, one word each when `narrow`, else two.
    CColorRunView(const quint32* words, quint32 count, bool narrow) noexcept
        : m_words(words)
        , m_count(count)
        , m_narrow(narrow)
    {
    }

    iterator begin() const noexcept { return iterator(this, 0); }
    iterator end() const noexcept { return iterator(this, size()); }
    quint32 size() const noexcept { return m_words || m_runs ? m_count : 1; }
    CColorRun front() const noexcept { return At(0); }
    CColorRun back() const noexcept { return At(size() - 1); }
    CColorRun At(quint32 index) const noexcept
    {
        if (m_runs)
            return m_runs[index];
        if (!m_words)
            return m_single;
        if (m_narrow) {
            const quint32 word = m_words[index];
            return { ColorClassId(word & 0xFFFF), 0, qint32(word >> 16) };
        }
        const quint32* words = m_words + 2 * std::size_t(index);
        return { ColorClassId(words[0] & 0xFFFF), qint16(words[0] >> 16), qint32(words[1]) };
    }
    CColorRunList ToList() const;
    // The run at the offset: the first whose start is at most the offset and
    // whose end is past it (at it too when `endInclusive`), else the last.
    CRunAt Find(int offset, bool endInclusive) const noexcept;

private:
    const quint32* m_words = nullptr; // stored runs
    const CColorRun* m_runs = nullptr; // runs being built
    quint32 m_count = 0;
    bool m_narrow = false;
    CColorRun m_single;
};

// The packed runs of lines: one block per line that has more than a single
// text run, or any background run, laid out in 32-bit words:
//   [text count | NarrowTextBit] [background count]
//   text runs: one word each (class, length up to 65535) when narrow, else
//   two (class and indent limit, length); a count of 0 stands for the plain
//   run of the line;
//   background runs: two words each, as wide text runs; a count of 0 stands
//   for the "background window" run of length 0.
// A first colouring writes a large page a line at a time, so bytes per line
// are what it costs: the common run takes one word, and nothing is written
// for a line of one colour. Blocks are never changed in place: an edit or a
// scan makes the line's runs in a CColorRunList and stores a new block.
// Blocks come from free lists by size, in a range reserved once and backed
// ahead while it fills; never returned before exit, because scanners make and
// drop them on every keystroke. One global instance; UI thread only.
class CColorRunPool {
public:
    static CColorRunPool& Instance()
    {
        if (!s_instance) [[unlikely]]
            return Create();
        return *s_instance;
    }

    // What a line of `length` units keeps for the lists (an empty list: the
    // one run it stands for): a block, or no block when the text is one run
    // over the whole line and the background is what a line without one
    // has. Throws std::bad_alloc when the pool is full.
    RunRef Store(const CColorRunList& text, const CColorRunList& background, int length);
    void Release(RunRef ref) noexcept;
    // The runs a line keeps under `ref`, the line being `length` units long.
    CColorRunView TextRuns(RunRef ref, int length) const noexcept;
    CColorRunView BackgroundRuns(RunRef ref) const noexcept;
    bool HasTextList(RunRef ref) const noexcept
    {
        return ref != 0 && ((ref & SingleRunBit) || Words(ref)[0]);
    }
    bool HasBackgroundList(RunRef ref) const noexcept
    {
        return ref != 0 && !(ref & SingleRunBit) && Words(ref)[1];
    }
    // The words the block under `ref` takes; 0 when the line keeps its runs without one.
    quint32 WordsOf(RunRef ref) const noexcept;

    static constexpr quint32 NarrowTextBit = 0x80000000u;
    static constexpr int NarrowLengthLimit = 0xFFFF;

private:
    CColorRunPool();
    static CColorRunPool& Create();
    const quint32* Words(RunRef ref) const noexcept
    {
        return reinterpret_cast<const quint32*>(m_memory.Base()) + ref;
    }
    quint32* Words(RunRef ref) noexcept { return reinterpret_cast<quint32*>(m_memory.Base()) + ref; }
    RunRef Alloc(quint32 words);
    RunRef& FreeHead(quint32 words);

    // Blocks up to this many words have a free list in the array.
    static constexpr quint32 ListedWords = 256;

    static inline CColorRunPool* s_instance = nullptr; // set once by Create

    CReservedMemory m_memory;
    quint32 m_end = 1; // words [1, m_end) have been carved; word 0 stands for "none"
    // Free blocks by their size in words, linked through their first word.
    std::array<RunRef, ListedWords + 1> m_free {};
    std::map<quint32, RunRef> m_largeFree;
};
