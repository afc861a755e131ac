/*
 * Walks the sorted keywords of one index file as a cursor for merging. Start comes first, since it
 * finds the array that Advance steps through; both read through GetKeyword. The array belongs to
 * the file this entry owns.
 */
#include "help/IndexMergeEntry.h"

#include "stores/IndexFile.h"

CIndexMergeEntry::CIndexMergeEntry(std::unique_ptr<CIndexFile> file, std::int32_t fileNumber)
    : m_file(std::move(file))
    , m_fileNumber(fileNumber)
{
}

CIndexMergeEntry::~CIndexMergeEntry() = default;

bool CIndexMergeEntry::Start()
{
    m_position = 0;
    m_keyword.clear();
    CIndexNode* keywords = m_file->GetProperty(QStringLiteral("SortedKeywords"));
    m_keywords = keywords && keywords->GetKind() == IndexKind::Array
        ? static_cast<CIndexSequenceNode*>(keywords)
        : nullptr;
    return GetKeyword(0, m_keyword);
}

bool CIndexMergeEntry::Advance()
{
    ++m_position;
    // On failure m_keyword keeps its last text, so the caller must go by the result.
    return GetKeyword(m_position, m_keyword);
}

bool CIndexMergeEntry::GetKeyword(std::int32_t position, QString& text) const
{
    if (!m_keywords || position < 0 || position >= KeywordCount())
        return false;
    const CIndexNode* element = m_file->ResolveNode(m_keywords->Elements()[std::size_t(position)].get());
    if (!element || element->GetKind() != IndexKind::String)
        return false;
    // Reached after the kind check, which the static cast relies on; a failed call leaves the text
    // untouched.
    text = static_cast<const CIndexStringNode*>(element)->Text();
    return true;
}

std::int32_t CIndexMergeEntry::KeywordCount() const
{
    return m_keywords ? std::int32_t(m_keywords->Elements().size()) : 0;
}

int CompareKeywords(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}
