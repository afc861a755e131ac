#include "editor/MatchPrefetch.h"

#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <algorithm>
#include <future>
#include <new>
#include <system_error>
#include <thread>

namespace {

// Past a few threads the machine's other work and the memory bus gain more
// than the search does.
constexpr int MostThreads = 4;

int ThreadCount()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, MostThreads);
}

} // namespace

std::unique_ptr<CMatchPrefetch> CMatchPrefetch::For(
    const CTextSearch& search, const CSearchQuery& query, CTextPos start, CPrefetchShape shape)
{
    std::vector<std::unique_ptr<CSearchMatcher>> copies;
    if (query.compiled) {
        for (int i = 0; i < ThreadCount(); ++i) {
            copies.push_back(query.compiled->CopyForLines());
            if (!copies.back())
                return nullptr;
        }
    }
    return std::unique_ptr<CMatchPrefetch>(
        new CMatchPrefetch(search, query, start, shape, std::move(copies)));
}

CMatchPrefetch::CMatchPrefetch(const CTextSearch& search, const CSearchQuery& query, CTextPos start,
    CPrefetchShape shape, std::vector<std::unique_ptr<CSearchMatcher>> copies)
    : m_search(search)
    , m_query(query)
    , m_shape(shape)
    , m_copies(std::move(copies))
    , m_threads(ThreadCount())
    , m_start(std::max(start, CTextPos {}))
    , m_nextLine(m_start.m_line)
    , m_expected(start)
{
}

CTextPos CMatchPrefetch::LineEnd(int line) const
{
    const CTextLine* text = m_search.SearchLineIndex().GetLine(line);
    return { line, text ? text->Length() : 0 };
}

CSearchResult CMatchPrefetch::Forward(CTextPos from)
{
    if (!m_active || from != m_expected)
        return AskForward(from);
    for (;;) {
        if (m_part < m_partCount) {
            const CPart& part = m_parts[std::size_t(m_part)];
            if (m_index < part.found.size()) {
                const CSearchRange match = part.found[m_index++];
                m_expected = match.end;
                return CSearchResult::Found(match);
            }
            // The matches before a part that failed stand; from there the
            // owner searches itself.
            if (part.failed)
                return AskForward(from);
            ++m_part;
            m_index = 0;
            continue;
        }
        const Window window = SearchNextWindow();
        // Nothing from here to the end: the search from the end finds nothing.
        if (window == Window::End)
            return AskForward(LineEnd(m_search.SearchLineIndex().LastLine()));
        if (window == Window::Unable)
            return AskForward(from);
    }
}

CSearchResult CMatchPrefetch::AskForward(CTextPos from)
{
    m_active = false;
    return m_search.Forward(m_query, from);
}

bool CMatchPrefetch::GatherPieces(int firstLine, int endLine) const
{
    try {
        const CTextLine* line = m_search.SearchLineIndex().GetLine(firstLine);
        for (int number = firstLine; line && number < endLine; ++number, line = line->NextInDocument()) {
            if (!line->KeepsPieces())
                continue;
            if (line->IsLatin1())
                line->Latin1View();
            else
                line->Utf16View();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

CMatchPrefetch::Window CMatchPrefetch::SearchNextWindow()
{
    const int lastLine = m_search.SearchLineIndex().LastLine();
    if (m_nextLine > lastLine)
        return Window::End;
    const int windowEnd
        = int(std::min<qint64>(qint64(m_nextLine) + m_shape.windowLines, qint64(lastLine) + 1));
    if (!GatherPieces(m_nextLine, windowEnd))
        return Window::Unable;
    m_partCount = 0;
    for (int line = m_nextLine; line < windowEnd; line += m_shape.partLines) {
        if (m_parts.size() <= std::size_t(m_partCount))
            m_parts.emplace_back();
        CPart& part = m_parts[std::size_t(m_partCount++)];
        // A search from an earlier line reaches this one at its start, with
        // the line before it readable: as from the end of that line.
        part.from = line == m_start.m_line ? m_start : LineEnd(line - 1);
        part.stop = LineEnd(int(std::min<qint64>(qint64(line) + m_shape.partLines, windowEnd) - 1));
        part.found.clear();
        part.failed = false;
    }
    m_nextLine = windowEnd;
    m_part = 0;
    m_index = 0;
    m_nextPart = 0;
    // The owning thread takes parts too; the others only while there are
    // parts for them, and all are joined before the window is read.
    std::vector<std::future<void>> helpers;
    for (int thread = 1; thread < std::min(m_threads, m_partCount); ++thread) {
        try {
            CSearchMatcher* copy = m_copies.empty() ? nullptr : m_copies[std::size_t(thread)].get();
            helpers.push_back(std::async(std::launch::async, [this, copy] { SearchParts(copy); }));
        } catch (const std::system_error&) {
            break; // no thread to be had: the others take its parts
        }
    }
    SearchParts(m_copies.empty() ? nullptr : m_copies.front().get());
    for (std::future<void>& helper : helpers)
        helper.wait();
    return Window::Searched;
}

void CMatchPrefetch::SearchParts(CSearchMatcher* copy)
{
    for (int index = m_nextPart++; index < m_partCount; index = m_nextPart++) {
        CPart& part = m_parts[std::size_t(index)];
        try {
            SearchPart(part, copy);
        } catch (...) {
            part.failed = true; // the owner searches this part itself
        }
    }
}

void CMatchPrefetch::SearchPart(CPart& part, CSearchMatcher* copy) const
{
    CSearchQuery query = m_query;
    query.compiled = copy;
    for (CTextPos from = part.from;;) {
        bool wrapped = true; // only up to the part's end
        const CSearchResult found = m_search.ForwardUpTo(query, from, part.stop, wrapped);
        // An empty match would have the owner move on by itself.
        if (found.status == SearchStatus::Failed || (found && found.range.start == found.range.end)) {
            part.failed = true;
            return;
        }
        if (!found)
            return;
        part.found.push_back(found.range);
        from = found.range.end;
    }
}
