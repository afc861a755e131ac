#pragma once

#include "text/ClassicRegex.h"
#include "text/ColorRun.h"

#include <QString>

class CScanSite;
class CSyntaxTag;
class CTextLine;

// The state of one line scan: the line, the editor it runs for, the scan
// position and the line's runs as the scan makes them. Built by the rescan of
// a line; scanners read and advance it. Colouring runs left to right through
// SetColorRun, whose invariant is that the last run of the list starts at the
// run column, reaches the line end and is plain text (or, once the end was
// coloured, the coloured run that ends the line). The runs are made in the
// context and go to the line in one piece (Store, or at the end), so that a
// line is written once however many runs its scan makes. UI thread only.
class CScanContext {
public:
    // The context at `column`: the line's text runs from that column on
    // become one plain run, which the scan fills.
    CScanContext(CTextLine& line, CScanSite* editor, int column);
    ~CScanContext();
    CScanContext(const CScanContext&) = delete;
    CScanContext& operator=(const CScanContext&) = delete;

    int Length() const noexcept { return int(m_text.size()); }
    bool AtEnd() const noexcept { return m_pos >= Length(); }
    // The unit at an offset; 0 outside the line.
    QChar At(int offset) const noexcept
    {
        return offset >= 0 && offset < Length() ? m_text[offset] : QChar();
    }
    QChar Current() const noexcept { return At(m_pos); }
    QStringView Rest() const noexcept { return QStringView(m_text).sliced(qMin(m_pos, Length())); }
    bool StartsWithAt(int offset, QStringView text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const noexcept
    {
        if (offset < 0 || offset + text.size() > Length())
            return false;
        // Scanners ask at nearly every position, where the first unit
        // nearly always tells the answer already.
        if (!text.isEmpty() && !FirstUnitsMayMatch(m_text[offset], text.front(), cs))
            return false;
        return MatchesAt(offset, text, cs);
    }
    // One character forward (a surrogate pair is one).
    int NextCharacter(int offset) const noexcept;

    // Colours [column, column + length) of the line with the class (cut at
    // the line end). A column before the run start first makes everything
    // from that column plain again.
    void SetColorRun(int column, int length, ColorClassId colorClass);
    // The text run at the offset as the scan has made the runs so far
    // (CColorRunView::Find).
    CRunAt RunAt(int offset, bool endInclusive) const noexcept
    {
        return CColorRunView(m_runs).Find(offset, endInclusive);
    }

    // Makes the background runs end at the length (where the scan starts),
    // as CTextLine::ResetRuns does.
    void ResetBackground(int length);
    // Paints the background of this line for the region between the tags (the
    // close tag may be null: the region goes on past this line).
    void ColorRegionBetweenTags(CSyntaxTag* open, CSyntaxTag* close, ColorClassId colorClass);

    // Gives the line the runs made so far. What is made later goes to the
    // line when the context ends (a line that then fails to get them for
    // want of memory keeps the runs it had).
    void Store();

    // Advances over control characters and white space.
    void SkipControlAndBlanks() noexcept;
    // Advances over word characters (letters, digits, '_', and the rest of
    // Unicode's letters and marks).
    void SkipWordChars() noexcept;

    // Whether the runs keep the invariant above (tests check it).
    bool Check() const;

    CTextLine* m_line;
    CScanSite* m_editor;
    int m_pos;
    int m_lineStartTried = 0;
    // What the colouring expressions of this line scan may spend matching
    // together, so that no expression holds up painting.
    static constexpr std::chrono::milliseconds RegexTimeLimit { 50 };
    CRegexBudget m_regexBudget { RegexTimeLimit };

private:
    QString m_buffer; // the line's text, read once for the scan (into a buffer kept for the next scan)
    CColorRunList m_runs; // the text runs; the last one starts at m_runColumn
    int m_runColumn = 0;
    CColorRunList m_background; // read from the line when the scan first changes it
    bool m_backgroundRead = false;
    bool m_changed = false; // since the runs last went to the line

public:
    // The text, read only: scanners index it at every position, where the
    // writable string's index operator would check each time whether to
    // copy the buffer first.
    const QString& m_text = m_buffer;

    // The same units, the two cases of an ASCII letter without case, or
    // units outside ASCII that only the full comparison can judge: false
    // when a text starting with `b` cannot match at a unit `a`.
    static bool FirstUnitsMayMatch(QChar a, QChar b, Qt::CaseSensitivity cs) noexcept
    {
        const char16_t x = a.unicode();
        const char16_t y = b.unicode();
        if (x == y)
            return true;
        if (cs == Qt::CaseSensitive)
            return false;
        if (x >= 0x80 || y >= 0x80)
            return true;
        const char16_t folded = x | 0x20;
        return folded == (y | 0x20) && folded >= u'a' && folded <= u'z';
    }

private:
    void RestartAt(int column);
    CColorRunList& Background();
    // StartsWithAt for an offset where the text fits.
    bool MatchesAt(int offset, QStringView text, Qt::CaseSensitivity cs) const noexcept;
};

// Whether `text` starts with `prefix` without regard to case, as
// QStringView's comparison folds it. Scanners ask this at most markup and
// script positions, nearly always of ASCII text: that is compared here, and
// only text with other units goes to the full comparison.
bool StartsWithCaseless(QStringView text, QStringView prefix) noexcept;
// Whether the texts are equal without regard to case, as QStringView's
// comparison folds them (which never makes texts of two lengths equal).
inline bool EqualsCaseless(QStringView a, QStringView b) noexcept
{
    return a.size() == b.size() && StartsWithCaseless(a, b);
}

bool IsScanWordCharOutsideAscii(QChar c) noexcept;
// Letters, digits, '_' and other Unicode word characters.
inline bool IsScanWordChar(QChar c) noexcept
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    return IsScanWordCharOutsideAscii(c);
}
