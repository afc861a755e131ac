/*
 * Binds a reader to a line by loading the run at offset 0; later runs replace it on demand, while
 * copies go through the line itself.
 */
#include "editor/LineText.h"

#include "text/TextLine.h"

#include <algorithm>

CLineText::CLineText(const CTextLine* line)
{
    if (!line || line->Length() == 0)
        return;
    m_line = line;
    m_size = line->Length();
    m_latin1 = line->IsLatin1();
    LoadRunAt(0);
}

void CLineText::LoadRunAt(int offset) const noexcept
{
    const CStoredRun run = m_line->StoredRunAt(offset);
    m_run = run.data;
    m_runStart = run.start;
    m_runEnd = run.end;
}

QString CLineText::Mid(int from, int count) const
{
    from = std::clamp(from, 0, m_size);
    // Bounded by the clamped start: size 10, from 8 and count 5 give 2.
    count = std::clamp(count, 0, m_size - from);
    if (m_line)
        return m_line->Mid(from, count);
    return QStringView(reinterpret_cast<const char16_t*>(m_run), m_size).sliced(from, count).toString();
}
