#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class CIndexFile;
class CIndexSequenceNode;

// One loaded index file of the help index with its merge cursor over the
// file's "SortedKeywords". Entries stand in title order; fileNumber is the
// place from 1, the upper byte of the entry words that name the file.
class CIndexMergeEntry {
public:
    CIndexMergeEntry(std::unique_ptr<CIndexFile> file, std::int32_t fileNumber);
    ~CIndexMergeEntry();

    // Takes the file's "SortedKeywords" when it is an array and sets the
    // cursor on its first keyword; false when there is none to merge.
    bool Start();
    // Moves the cursor to the next keyword; false at the end or at an element
    // that is not a string, after which the file gives no further entries.
    bool Advance();
    // The text at a place of "SortedKeywords"; false outside the array or
    // when the element is not a string.
    bool GetKeyword(std::int32_t position, QString& text) const;
    // Elements of "SortedKeywords" (0 without keywords).
    std::int32_t KeywordCount() const;

    CIndexFile& File() const noexcept { return *m_file; }
    const QString& Keyword() const noexcept { return m_keyword; }
    std::int32_t Position() const noexcept { return m_position; }
    std::int32_t FileNumber() const noexcept { return m_fileNumber; }

private:
    std::unique_ptr<CIndexFile> m_file;
    CIndexSequenceNode* m_keywords = nullptr; // owned by the file
    QString m_keyword;
    std::int32_t m_position = 0;
    std::int32_t m_fileNumber;
};

// The order of keywords everywhere in the help index: case-insensitive.
int CompareKeywords(const QString& a, const QString& b);
