#pragma once

#include <QString>
#include <QStringView>

class CTextLine;

// Read access to one line's text where the line store keeps it (one byte per
// character when every character fits, UTF-16 otherwise, a long edited line
// in its pieces), so that painting and hit testing never copy or move a
// line: it reads the stored run around the last offset asked for and asks
// the line for another when an offset lies outside it. Valid until the
// line's text changes; passed by value. UI thread, like the line it reads.
class CLineText {
public:
    CLineText() = default;
    explicit CLineText(const CTextLine* line);
    explicit CLineText(QStringView text) noexcept
        : m_run(reinterpret_cast<const char*>(text.utf16()))
        , m_size(int(text.size()))
        , m_runEnd(m_size)
        , m_latin1(false)
    {
    }

    int Size() const noexcept { return m_size; }
    // The unit at the offset; 0 outside the text, since callers probe edges.
    char16_t At(int offset) const noexcept
    {
        if (offset < 0 || offset >= m_size)
            return 0;
        if (offset < m_runStart || offset >= m_runEnd)
            LoadRunAt(offset);
        const int at = offset - m_runStart;
        return m_latin1 ? char16_t(uchar(m_run[at])) : reinterpret_cast<const char16_t*>(m_run)[at];
    }
    bool IsLatin1() const noexcept { return m_latin1; }
    QString Mid(int from, int count) const;
    // The line read, null for a view of a string.
    const CTextLine* Line() const noexcept { return m_line; }

private:
    void LoadRunAt(int offset) const noexcept;

    const CTextLine* m_line = nullptr;
    // Units m_runStart up to m_runEnd lie in a row from m_run on.
    mutable const char* m_run = nullptr;
    int m_size = 0;
    mutable int m_runStart = 0;
    mutable int m_runEnd = 0;
    bool m_latin1 = false;
};
