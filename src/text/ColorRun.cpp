#include "text/ColorRun.h"

#include "text/ColorRunUsage.h"

#include <algorithm>
#include <new>

namespace {

// 2^30 words: 4 GiB of address space, made usable as blocks are carved.
constexpr std::size_t MaxWords = std::size_t(1) << 30;
// Words made usable at a time.
constexpr quint32 CommitWords = 64 * 1024;

constexpr quint32 HeaderWords = 2;
constexpr quint32 WideRunWords = 2;

quint64 wordsInUse = 0;

bool IsWindowDefault(const CColorRunList& background) noexcept
{
    return background.empty()
        || (background.size() == 1 && background[0] == CColorRun { BackgroundWindowClass, 0, 0 });
}

bool FitsNarrow(const CColorRunList& text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](const CColorRun& run) {
        return run.m_length >= 0 && run.m_length <= CColorRunPool::NarrowLengthLimit
            && run.m_indentLimit == 0;
    });
}

// Two words of a run: its class and indent limit, then its length.
quint32* PutWide(quint32* at, const CColorRun& run) noexcept
{
    at[0] = quint32(run.m_class) | (quint32(quint16(run.m_indentLimit)) << 16);
    at[1] = quint32(run.m_length);
    return at + WideRunWords;
}

} // namespace

quint64 ColorRunWordsInUse() noexcept
{
    return wordsInUse;
}

CColorRunList CColorRunView::ToList() const
{
    CColorRunList list;
    list.reserve(size());
    for (const CColorRun run : *this)
        list.push_back(run);
    return list;
}

void MergeFollowingInto(CColorRunList& runs, std::size_t index, std::size_t last)
{
    last = std::min(last, runs.size() - 1);
    for (std::size_t next = index + 1; next <= last; ++next)
        runs[index].m_length += runs[next].m_length;
    if (last > index)
        runs.erase(runs.begin() + std::ptrdiff_t(index) + 1, runs.begin() + std::ptrdiff_t(last) + 1);
}

void TakeOverNextIfEmpty(CColorRunList& runs, std::size_t index)
{
    if (runs[index].m_length != 0 || index + 1 >= runs.size())
        return;
    runs[index].m_length = runs[index + 1].m_length;
    runs.erase(runs.begin() + std::ptrdiff_t(index) + 1);
}

CRunAt CColorRunView::Find(int offset, bool endInclusive) const noexcept
{
    const int count = int(size());
    int start = 0;
    for (int index = 0;; ++index) {
        const CColorRun run = At(quint32(index));
        const int end = start + run.m_length;
        if ((start <= offset && (endInclusive ? offset <= end : offset < end)) || index + 1 == count)
            return { run, start, index };
        start = end;
    }
}

int ResetBackgroundRuns(CColorRunList& runs, int length)
{
    // A negative length would mark a whole-row run or end before the line starts.
    length = qMax(length, 0);
    if (runs[0].m_length == -1) {
        runs[0] = { BackgroundWindowClass, 0, length };
        return 0;
    }
    std::size_t previous = 0;
    int previousStart = 0;
    int start = 0;
    std::size_t index = 0;
    while (index + 1 < runs.size() && start < length) {
        if (runs[index].m_length <= 0) {
            MergeFollowingInto(runs, index, runs.size());
            runs[index] = { BackgroundWindowClass, 0, 0 };
            return int(index);
        }
        previous = index;
        previousStart = start;
        start += runs[index].m_length;
        ++index;
    }
    const int ownLength = runs[index].m_length;
    runs.erase(runs.begin() + std::ptrdiff_t(index) + 1, runs.end());
    if (start > length) {
        // The length falls inside the previous run: cut it there rather than
        // give this run a negative length, so that the lengths add up.
        runs[previous].m_length = length - previousStart;
        runs[index] = { BackgroundWindowClass, 0, 0 };
        return int(index);
    }
    if (ownLength != 0 && start + ownLength < length) {
        runs.push_back({ BackgroundWindowClass, 0, length - start - ownLength });
        return int(index + 1);
    }
    runs[index] = { BackgroundWindowClass, 0, length - start };
    return int(index);
}

CColorRunPool& CColorRunPool::Create()
{
    // Never destroyed: a document released during program exit, after this
    // function's statics would go, must still find its blocks. The system
    // takes the address range back at exit.
    static CColorRunPool& pool = *new CColorRunPool;
    s_instance = &pool;
    return pool;
}

CColorRunPool::CColorRunPool()
    : m_memory(MaxWords * sizeof(quint32), CReservedMemory::Pages::Large, CReservedMemory::Backing::Ahead)
{
}

quint32 CColorRunPool::WordsOf(RunRef ref) const noexcept
{
    if (ref == 0 || (ref & SingleRunBit))
        return 0;
    const quint32* block = Words(ref);
    const quint32 textCount = block[0] & ~NarrowTextBit;
    const quint32 textWords = (block[0] & NarrowTextBit) ? textCount : textCount * WideRunWords;
    return HeaderWords + textWords + block[1] * WideRunWords;
}

RunRef& CColorRunPool::FreeHead(quint32 words)
{
    if (words <= ListedWords)
        return m_free[words];
    return m_largeFree[words];
}

RunRef CColorRunPool::Alloc(quint32 words)
{
    RunRef& head = FreeHead(words);
    if (head) {
        const RunRef ref = head;
        head = Words(ref)[0];
        wordsInUse += words;
        return ref;
    }
    // Blocks never handed out are carved in order, so that colouring a
    // large document writes each word once, when it is used.
    if (std::size_t(m_end) + words > MaxWords)
        throw std::bad_alloc();
    const std::size_t end = std::size_t(m_end) + words;
    if (end * sizeof(quint32) > m_memory.Committed())
        m_memory.CommitUpTo(std::max<std::size_t>(end, std::size_t(m_end) + CommitWords) * sizeof(quint32));
    const RunRef ref = m_end;
    m_end = quint32(end);
    wordsInUse += words;
    return ref;
}

RunRef CColorRunPool::Store(const CColorRunList& text, const CColorRunList& background, int length)
{
    const bool defaultBackground = IsWindowDefault(background);
    if (defaultBackground && text.empty())
        return 0;
    if (defaultBackground && text.size() == 1 && text[0].m_length == length && text[0].m_indentLimit == 0)
        return text[0].m_class == PlainTextClass ? 0 : SingleRunBit | text[0].m_class;
    const quint32 backgroundCount = defaultBackground ? 0 : quint32(background.size());
    // An empty text list is wide, so that its header word reads 0.
    const bool narrow = !text.empty() && FitsNarrow(text);
    const quint32 textWords = quint32(text.size()) * (narrow ? 1 : WideRunWords);
    const RunRef ref = Alloc(HeaderWords + textWords + backgroundCount * WideRunWords);
    quint32* block = Words(ref);
    block[0] = quint32(text.size()) | (narrow ? NarrowTextBit : 0);
    block[1] = backgroundCount;
    quint32* at = block + HeaderWords;
    for (const CColorRun& run : text) {
        if (narrow)
            *at++ = quint32(run.m_class) | (quint32(run.m_length) << 16);
        else
            at = PutWide(at, run);
    }
    for (quint32 index = 0; index < backgroundCount; ++index)
        at = PutWide(at, background[index]);
    return ref;
}

void CColorRunPool::Release(RunRef ref) noexcept
{
    const quint32 words = WordsOf(ref);
    if (words == 0)
        return;
    quint32* block = Words(ref);
    RunRef* head = nullptr;
    if (words <= ListedWords) {
        head = &m_free[words];
    } else {
        // A large block's list exists from the time a block of its size was
        // first freed; making it may fail, and then the block is left unused.
        try {
            head = &m_largeFree[words];
        } catch (...) {
            return;
        }
    }
    block[0] = *head;
    *head = ref;
    wordsInUse -= words;
}

CColorRunView CColorRunPool::TextRuns(RunRef ref, int length) const noexcept
{
    if (ref & SingleRunBit)
        return CColorRunView({ ColorClassId(ref & 0xFFFF), 0, length });
    if (ref == 0 || Words(ref)[0] == 0)
        return CColorRunView({ PlainTextClass, 0, length });
    const quint32* block = Words(ref);
    return CColorRunView(block + HeaderWords, block[0] & ~NarrowTextBit, block[0] & NarrowTextBit);
}

CColorRunView CColorRunPool::BackgroundRuns(RunRef ref) const noexcept
{
    if (ref == 0 || (ref & SingleRunBit) || Words(ref)[1] == 0)
        return CColorRunView({ BackgroundWindowClass, 0, 0 });
    const quint32* block = Words(ref);
    const quint32 textCount = block[0] & ~NarrowTextBit;
    const quint32 textWords = (block[0] & NarrowTextBit) ? textCount : textCount * WideRunWords;
    return CColorRunView(block + HeaderWords + textWords, block[1], false);
}
