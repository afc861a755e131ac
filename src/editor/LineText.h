#pragma once

#include <QString>
#include <QStringView>

class CTextLine;

// Read access to one line's text where the line store keeps it (one byte per
// character when every character fits, UTF-16 otherwise, with the gap of a
// long edited line left where it is), so that painting and hit testing never
// copy or move a line. Valid until the line's text changes; passed by value.
// UI thread, like the line it reads.
class CLineText {
public:
    CLineText() = default;
    explicit CLineText(const CTextLine* line);
    explicit CLineText(QStringView text) noexcept
        : m_utf16(text.utf16())
        , m_size(int(text.size()))
        , m_gapStart(m_size)
    {
    }

    int Size() const noexcept { return m_size; }
    // The unit at the offset; 0 outside the text, since callers probe edges.
    char16_t At(int offset) const noexcept
    {
        if (offset < 0 || offset >= m_size)
            return 0;
        if (offset >= m_gapStart)
            offset += m_gapUnits;
        return m_latin1 ? char16_t(uchar(m_latin1[offset])) : m_utf16[offset];
    }
    bool IsLatin1() const noexcept { return m_latin1 != nullptr; }
    QString Mid(int from, int count) const;
    // The line read, null for a view of a string.
    const CTextLine* Line() const noexcept { return m_line; }

private:
    const CTextLine* m_line = nullptr;
    const char* m_latin1 = nullptr;
    const char16_t* m_utf16 = nullptr;
    int m_size = 0;
    int m_gapStart = 0; // units from here on lie m_gapUnits further along; m_size without a gap
    int m_gapUnits = 0;
};
