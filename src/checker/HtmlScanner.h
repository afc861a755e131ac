#pragma once

#include "checker/ObjectModel.h"

#include <QString>
#include <string>

class CHtmlPageOM;

// The scan of one page's text for Check Syntax: it walks the text character
// by character, counts lines, passes over text, white space, comments and
// double-quoted passages, and hands every tag it recognises to the tag's
// handler in the tag table. The handlers use its toolkit to read attribute
// names and values, skip values and tag ends, mark the tag's position and
// write the check's messages. The text is a private copy, lines joined by
// CR LF and ended by a NUL; no step moves past that NUL, and a lone CR or LF
// counts a line and moves one character. Characters from U+0080 up never
// start a token of their own. One scanner per check, on the thread that runs it.
class CHtmlScanner {
public:
    // A NUL inside the text would end every scan early: each one is read as
    // a blank, and the first is reported.
    CHtmlScanner(const QString& text, CHtmlPageOM* page, const QString& path);
    CHtmlScanner(const CHtmlScanner&) = delete;
    CHtmlScanner& operator=(const CHtmlScanner&) = delete;

    // The scan loop: runs to the end of the text.
    void Run();

    // ---- the state the handlers read and move ----
    const char16_t* Cursor() const noexcept { return m_cursor; }
    void SetCursor(const char16_t* cursor) noexcept { m_cursor = cursor; }
    const char16_t* TextStart() const noexcept { return m_text.c_str(); }
    int Line() const noexcept { return m_line; }
    void AddLines(int count) noexcept { m_line += count; }
    // The next line starts after the character at `at` (a CR or LF just counted).
    void SetLineStartAfter(const char16_t* at) noexcept { m_lineStart = at + 1; }
    CHtmlPageOM* Page() const noexcept { return m_page; }
    const QString& Path() const noexcept { return m_path; }

    // ---- the toolkit ----
    // The tag position: where the tag object being built stands.
    void MarkTagPosition();
    PositionRecord TagPosition() const noexcept { return m_tagPosition; }
    // Passes over blanks, line breaks and control characters, counting lines.
    void SkipSpace();
    // To past the first '>' outside quotes, counting lines.
    void SkipToTagEnd();
    // The next attribute name; false when the attribute list is over.
    bool ReadAttributeName(QString& name);
    // An "=" and the value after it; without the "=" (and with `report`) the
    // value is missing. The value is not cleared first: an empty quoted value
    // keeps what was there. Answers whether the value is now not empty.
    bool ReadAttributeValue(const QString& name, QString& value, bool report);
    // The value after an attribute that is not recognised.
    void SkipAttributeValue();
    void SkipDoubleQuoted();
    void SkipSingleQuoted();
    void SkipUnquotedValue();
    // The closing '>': passed when there, else "Expected" at the line.
    bool ExpectTagEnd(int line, QStringView tag);

    // ---- messages (a line of -1 is the current line) ----
    void ReportUnknownAttribute(int line, QStringView attribute, QStringView tag);
    void ReportMissingAttribute(int line, QStringView attribute, QStringView tag);
    void ReportBrowserOnlyAttribute(int line, QStringView browser, QStringView attribute, QStringView tag);
    void ReportExpected(int line, QStringView text, QStringView tag);
    void ReportScanMessage(int line, const QString& message);

    static bool IsBlank(char16_t c) noexcept;
    static bool IsWordCharacter(char16_t c) noexcept;

private:
    void SkipQuotedText();
    void SkipWord();
    void ScanTag();
    void SkipCommentBody();
    void SkipQuotedValue(char16_t quote);
    // Counts the line break at the cursor and moves past it (a CR LF pair at once).
    void PassLineBreak();

    std::u16string m_text;
    const char16_t* m_cursor; // next character to look at; never past the final NUL
    const char16_t* m_lineStart; // the character after the last line break counted
    int m_line = 1;
    PositionRecord m_tagPosition { 0, 0 };
    CHtmlPageOM* m_page; // not owned; null: script text is dropped
    QString m_path;
};
