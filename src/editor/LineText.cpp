#include "editor/LineText.h"

#include "text/TextLine.h"

#include <algorithm>

CLineText::CLineText(const CTextLine* line)
{
    if (!line || line->Length() == 0)
        return;
    m_line = line;
    const CStoredText stored = line->Stored();
    m_size = stored.length;
    m_gapStart = stored.gapStart;
    m_gapUnits = stored.gapUnits;
    if (stored.latin1)
        m_latin1 = stored.data;
    else
        m_utf16 = reinterpret_cast<const char16_t*>(stored.data);
}

QString CLineText::Mid(int from, int count) const
{
    from = std::clamp(from, 0, m_size);
    count = std::clamp(count, 0, m_size - from);
    QString text(count, Qt::Uninitialized);
    auto copy = [this](int stored, int units, QChar* out) {
        if (m_latin1)
            std::transform(m_latin1 + stored, m_latin1 + stored + units, out,
                [](char c) { return QChar(char16_t(uchar(c))); });
        else
            std::copy(m_utf16 + stored, m_utf16 + stored + units, reinterpret_cast<char16_t*>(out));
    };
    const int before = std::clamp(m_gapStart - from, 0, count);
    copy(from, before, text.data());
    copy(from + before + m_gapUnits, count - before, text.data() + before);
    return text;
}
