#pragma once

#include "text/ReservedMemory.h"

#include <QtGlobal>

// Colour classes are named by a small number in the runs; the colouring layer
// maps the number to its colour class object. The two built-in classes the line
// store itself creates have fixed numbers.
using ColorClassId = quint16;
constexpr ColorClassId PlainTextClass = 1;
constexpr ColorClassId BackgroundWindowClass = 2;

using RunRef = quint32; // index into the run pool; 0 is "no run"

// One coloured piece of a line: a class and the number of characters (UTF-16
// units) it covers, linked to the next piece. Text runs of a line add up to its
// length; in a background list a length of -1 marks a whole-row run that keeps
// the "background window" colour up to `m_indentLimit` indent units. Records
// come from CColorRunPool and are referred to by RunRef. UI thread only.
class CColorRun {
public:
    // Takes a run from the pool with the class and length, no successor and
    // indent limit 0; when `previous` is given it becomes the successor of
    // `previous` (the former successor of `previous` is not kept).
    static CColorRun* Alloc(CColorRun* previous, int length, ColorClassId colorClass);

    CColorRun* Next() const noexcept;
    void SetNext(CColorRun* next) noexcept;
    RunRef Ref() const noexcept;

    ColorClassId m_class;
    qint16 m_indentLimit; // only meaningful in a whole-row background run
    qint32 m_length;
    RunRef m_next; // in a pooled run, the free-list link
};
static_assert(sizeof(CColorRun) == 12, "a run is three words; growing it is a decision");

// The pool of colour runs: records in blocks of 10000 with a free list, never
// returned before exit, because scanners create and drop runs on every
// keystroke. One global instance; UI thread only.
class CColorRunPool {
public:
    // Inline, as is taking a run: a scan asks for the pool at every run it
    // colours and every link it follows.
    static CColorRunPool& Instance()
    {
        if (!s_instance) [[unlikely]]
            return Create();
        return *s_instance;
    }

    CColorRun* Alloc()
    {
        if (m_freeHead) {
            CColorRun* run = At(m_freeHead);
            m_freeHead = run->m_next;
            return run;
        }
        // Records never handed out are taken in order, so that colouring a
        // large document writes each of them once, when it is used, and not
        // first to thread it onto the free list.
        if (std::size_t(m_end + 1) * sizeof(CColorRun) > m_memory.Committed())
            AddBlock();
        return At(m_end++);
    }
    void Release(CColorRun* run) noexcept;
    // Releases `first` and every run after it.
    void ReleaseChain(CColorRun* first) noexcept;

    CColorRun* At(RunRef ref) const noexcept
    {
        return ref ? reinterpret_cast<CColorRun*>(m_memory.Base()) + ref : nullptr;
    }
    RunRef RefOf(const CColorRun* run) const noexcept
    {
        return run ? RunRef(run - reinterpret_cast<const CColorRun*>(m_memory.Base())) : 0;
    }
    static constexpr quint32 BlockRecords = 10000;

private:
    CColorRunPool();
    static CColorRunPool& Create();
    void AddBlock();

    static inline CColorRunPool* s_instance = nullptr; // set once by Create

    CReservedMemory m_memory;
    RunRef m_freeHead = 0;
    quint32 m_end = 1; // records [1, m_end) have been made; record 0 stands for "none"
};

inline CColorRun* CColorRun::Alloc(CColorRun* previous, int length, ColorClassId colorClass)
{
    CColorRun* run = CColorRunPool::Instance().Alloc();
    run->m_class = colorClass;
    run->m_length = length;
    run->m_indentLimit = 0;
    run->m_next = 0;
    if (previous)
        previous->m_next = run->Ref();
    return run;
}
inline CColorRun* CColorRun::Next() const noexcept
{
    return CColorRunPool::Instance().At(m_next);
}
inline void CColorRun::SetNext(CColorRun* next) noexcept
{
    m_next = CColorRunPool::Instance().RefOf(next);
}
inline RunRef CColorRun::Ref() const noexcept
{
    return CColorRunPool::Instance().RefOf(this);
}
