#include "text/LoadTextPacker.h"

#include "text/TextLine.h"

#include <cstring>

std::optional<TextRef> CLoadTextPacker::Place(CTextLine& line, std::size_t bytes, bool wide)
{
    Q_ASSERT(bytes > 0);
    PassTo(line);
    m_last = &line;
    m_lastNumber = line.LineNumber();
    const bool joined = Join(line);
    const quint32 units = CTextHeap::UnitsFor(bytes);
    const TextRef at = wide ? TextRef(CTextHeap::WideStart(m_free)) : m_free;
    if (bytes >= std::size_t(CTextLine::GapLength) || at > m_end || units > m_end - at) {
        // A loaded line leaves for the heap; any other decides by itself.
        return joined ? std::optional<TextRef>(0) : std::nullopt;
    }
    // A line whose text lay elsewhere (a slot of its own from an earlier
    // change, or none) comes into the stretch as well: what lines took from
    // the heap when they grew goes back to it when they shrink again.
    if (!joined && (line.m_flags & CTextLine::PiecesFlag))
        return std::nullopt;
    m_free = at + units;
    return at;
}

void CLoadTextPacker::PassTo(const CTextLine& line)
{
    // A walk from the last line placed is only sound while that line is
    // still where it was.
    if (!m_last || line.LineNumber() <= m_lastNumber || m_last->LineNumber() != m_lastNumber) {
        Restart();
        return;
    }
    for (CTextLine* passed = m_last->NextInDocument(); passed != &line; passed = passed->NextInDocument()) {
        if (!passed) {
            Restart();
            return;
        }
        Slide(*passed);
    }
}

bool CLoadTextPacker::Join(const CTextLine& line)
{
    if (!(line.m_flags & CTextLine::LoadedTextFlag) || !line.m_text)
        return false;
    const std::size_t bytes = line.TextBytes();
    if (bytes >= std::size_t(CTextLine::GapLength)) {
        Restart();
        return false;
    }
    // A byte between the free units and the text (a UTF-16 text starts
    // evenly) may hold a text nobody passed: counting starts again.
    if (line.m_text != m_end)
        m_free = m_end = line.m_text;
    m_end += CTextHeap::UnitsFor(bytes);
    return true;
}

void CLoadTextPacker::Slide(CTextLine& line)
{
    const TextRef at = line.m_text;
    if (!Join(line))
        return;
    const std::size_t bytes = line.TextBytes();
    const TextRef to = line.IsLatin1() ? m_free : TextRef(CTextHeap::WideStart(m_free));
    if (at != to) {
        CTextHeap& heap = CTextHeap::Instance();
        std::memmove(heap.Data(to), heap.Data(at), bytes);
        line.m_text = to;
    }
    m_free = to + CTextHeap::UnitsFor(bytes);
}
