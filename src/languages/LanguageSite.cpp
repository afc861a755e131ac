#include "languages/LanguageSite.h"

#include "languages/WebKeywords.h"
#include "text/LineIndex.h"
#include "text/ScanSite.h"
#include "text/TextLine.h"

#include <algorithm>
#include <typeinfo>

// ---- CRegionTagList ----

void CRegionTagList::Add(CSyntaxTag* tag)
{
    // Dead entries pile up as lines are rescanned; dropping them once the list
    // has doubled since the last drop keeps each addition cheap on average.
    if (m_refs.size() >= 2 * m_liveAtLastDrop + 16)
        DropDead();
    auto at = m_refs.end();
    while (at != m_refs.begin()) {
        const CSyntaxTag* before = (*std::prev(at))->Tag();
        if (before && CSyntaxTag::IsBefore(before, tag))
            break;
        --at;
    }
    m_refs.insert(at, tag->GetRef());
}

CSyntaxTag* CRegionTagList::FindBefore(const CSyntaxTag* tag, quint32 typeMask) const
{
    return FindBefore(tag->Position(), typeMask);
}

CSyntaxTag* CRegionTagList::FindBefore(CTextPos position, quint32 typeMask) const
{
    for (auto it = m_refs.rbegin(); it != m_refs.rend(); ++it) {
        CSyntaxTag* entry = (*it)->Tag();
        if (entry && entry->Position() < position && (entry->m_type & typeMask))
            return entry;
    }
    return nullptr;
}

int CRegionTagList::LiveCount() const
{
    return int(std::count_if(
        m_refs.begin(), m_refs.end(), [](CSyntaxTagRef* ref) { return ref->Tag() != nullptr; }));
}

void CRegionTagList::Clear()
{
    for (CSyntaxTagRef* ref : m_refs)
        ref->Release();
    m_refs.clear();
    m_liveAtLastDrop = 0;
}

void CRegionTagList::DropDead()
{
    const auto dead = std::remove_if(m_refs.begin(), m_refs.end(), [](CSyntaxTagRef* ref) {
        if (ref->Tag())
            return false;
        ref->Release();
        return true;
    });
    m_refs.erase(dead, m_refs.end());
    m_liveAtLastDrop = m_refs.size();
}

// ---- CLanguageSite ----

namespace {

bool TextAt(QStringView text, int at, QStringView what) noexcept
{
    return at >= 0 && at + what.size() <= text.size() && text.sliced(at, what.size()) == what;
}

int FirstNonBlank(QStringView text) noexcept
{
    int at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

bool IsReferenceChar(QChar c, QStringView extra) noexcept
{
    return c.isLetterOrNumber() || c == u'_' || extra.contains(c);
}

// The column just after the bracket that closes the one at `at`, on the same
// line; -1 when it does not close there.
int BracketEnd(QStringView text, int at)
{
    const QChar open = text[at];
    const QChar close = open == u'(' ? u')' : open == u'[' ? u']' : u'}';
    int depth = 0;
    for (int i = at; i < text.size(); ++i) {
        if (text[i] == open)
            ++depth;
        else if (text[i] == close && --depth == 0)
            return i + 1;
    }
    return -1;
}

// VRML's own backward search: "{" and "[" open, "}" and "]" close; a line
// is read up to its first line-comment text; quoted text does not count.
bool FindVrmlOpenBracket(
    CLineIndex& lines, QStringView lineComment, CTextPos start, CTextPos& out, int& counter)
{
    int end = start.m_char;
    for (CTextLine* line = lines.GetLine(start.m_line); line; line = line->PrevInDocument(), end = -1) {
        const QString text = line->Text();
        end = end < 0 ? int(text.size()) : qMin(end, int(text.size()));
        if (!lineComment.isEmpty()) {
            const qsizetype comment = text.indexOf(lineComment);
            if (comment >= 0)
                end = qMin(end, int(comment));
        }
        QChar quote;
        for (int at = end - 1; at >= 0; --at) {
            const QChar c = text[at];
            const bool escaped = at > 0 && text[at - 1] == u'\\';
            if (!quote.isNull()) {
                if (c == quote && !escaped)
                    quote = QChar();
            } else if ((c == u'"' || c == u'\'') && !escaped) {
                quote = c;
            } else if (c == u'}' || c == u']') {
                ++counter;
            } else if (c == u'{' || c == u'[') {
                if (counter-- == 1) {
                    out = CTextPos(line->LineNumber(), at);
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

bool CLanguageSite::IsExcludedOpenTag(QStringView text) const
{
    return m_delimiterRules == DelimiterRules::Html && IsExcludedOpenTagText(text, m_tagFlags);
}

bool CLanguageSite::IsExcludedCloseTag(QStringView text) const
{
    return m_delimiterRules == DelimiterRules::Html && IsExcludedCloseTagText(text, m_tagFlags);
}

void CLanguageSite::SetNamedTagRef(const QString& name, CSyntaxTag* tag)
{
    m_namedTags[name].Reset(tag);
}

CSyntaxTag* CLanguageSite::NamedTag(const QString& name) const
{
    const auto found = m_namedTags.constFind(name);
    return found == m_namedTags.constEnd() ? nullptr : found->Tag();
}

void CLanguageSite::RequestTabWidth(int tabWidth)
{
    if (m_tabWidthHandler)
        m_tabWidthHandler(tabWidth);
}

bool CLanguageSite::FindOpenDelimiter(CLineIndex& lines, QStringView openSet, QStringView closeSet,
    CTextPos& out, CTextPos start, int& counter, bool characterSets)
{
    if (m_delimiterRules == DelimiterRules::Vrml)
        return FindVrmlOpenBracket(lines, m_lexical.lineComment, start, out, counter);
    if (characterSets || m_delimiterRules == DelimiterRules::Standard)
        return FindOpenDelimiterBackward(lines, m_lexical, openSet, closeSet, start, out, counter);
    // The HTML editor matches texts ("<" with ">", "<%" inside a tag
    // counting as another "<"), leaving out the tags that nest nothing.
    const CTextPos limit = out;
    const bool hasLimit = limit.m_line >= 0 && limit.m_char >= 0 && limit != start;
    CTextLine* line = lines.GetLine(start.m_line);
    int end = start.m_char;
    for (; line; line = line->PrevInDocument(), end = -1) {
        const QString text = line->Text();
        end = end < 0 ? int(text.size()) : qMin(end, int(text.size()));
        const int number = line->LineNumber();
        for (int at = end - 1; at >= 0; --at) {
            if (hasLimit && !(limit < CTextPos(number, at)))
                return false;
            const QStringView rest = QStringView(text).sliced(at);
            if (TextAt(text, at, closeSet) && !IsExcludedCloseTag(rest)) {
                ++counter;
            } else if (TextAt(text, at, openSet) && !IsExcludedOpenTag(rest) && --counter == 0) {
                out = CTextPos(number, at);
                return true;
            }
        }
    }
    return false;
}

bool CLanguageSite::FindCloseDelimiterForward(
    CLineIndex& lines, QStringView openText, QStringView closeText, CTextPos from, CTextPos& out, int& count)
{
    if (m_delimiterRules != DelimiterRules::Html)
        return ::FindCloseDelimiterForward(lines, m_lexical, openText, closeText, from, out, count);
    if (openText.isEmpty() || closeText.isEmpty())
        return false;
    int start = from.m_char + 1;
    for (CTextLine* line = lines.GetLine(from.m_line); line; line = line->NextInDocument(), start = -1) {
        const QString text = line->Text();
        for (int at = start < 0 ? FirstNonBlank(text) : start; at < text.size(); ++at) {
            const QStringView rest = QStringView(text).sliced(at);
            if (TextAt(text, at, closeText) && !IsExcludedCloseTag(rest)) {
                if (--count == 0) {
                    out = CTextPos(line->LineNumber(), at + int(closeText.size()));
                    return true;
                }
            } else if (TextAt(text, at, openText) && !IsExcludedOpenTag(rest)) {
                ++count;
            }
        }
    }
    return false;
}

bool CLanguageSite::FindMatchingDelimiter(
    CLineIndex& lines, QChar delimiter, CTextPos start, CTextPos& out, int count)
{
    if (delimiter.isNull() || m_openDelimiters.isEmpty() || m_closeDelimiters.isEmpty())
        return false;
    const qsizetype index = m_openDelimiters.indexOf(delimiter);
    if (index >= 0) {
        if (index >= m_closeDelimiters.size())
            return false;
        return FindCloseDelimiterForward(lines, QStringView(&m_openDelimiters[index], 1),
            QStringView(&m_closeDelimiters[index], 1), start, out, count);
    }
    const qsizetype closeIndex = m_closeDelimiters.indexOf(delimiter);
    if (closeIndex < 0 || closeIndex >= m_openDelimiters.size())
        return false;
    CTextPos found(-1, -1);
    int counter = 1;
    if (!FindOpenDelimiter(lines, QStringView(&m_openDelimiters[closeIndex], 1),
            QStringView(&m_closeDelimiters[closeIndex], 1), found, start, counter, false))
        return false;
    out = found;
    return true;
}

bool CLanguageSite::FindReferenceEnd(CLineIndex& lines, CTextPos start, CTextPos& out, QStringView extraChars)
{
    const CTextLine* line = lines.GetLine(start.m_line);
    if (!line)
        return false;
    const QString text = line->Text();
    int at = start.m_char;
    const int first = at;
    while (at < text.size() && IsReferenceChar(text[at], extraChars))
        ++at;
    if (at == first)
        return false;
    for (;;) {
        if (at + 1 < text.size() && text[at] == u'.' && IsReferenceChar(text[at + 1], extraChars)) {
            ++at;
            while (at < text.size() && IsReferenceChar(text[at], extraChars))
                ++at;
        } else if (at < text.size() && (text[at] == u'(' || text[at] == u'[' || text[at] == u'{')) {
            const int end = BracketEnd(text, at);
            if (end < 0)
                break;
            at = end;
        } else {
            break;
        }
    }
    out = CTextPos(start.m_line, at);
    return true;
}

namespace {

// The language services of documents whose colouring is not a language site
// (an editor's document), by their root tag. A root that dies leaves a dead
// reference; its entry goes when a new root comes. Left to the process's end
// without destruction, since tags may outlive static data at exit.
struct CRootSite {
    CSyntaxTagRef* root;
    std::unique_ptr<CLanguageSite> site;
};

std::vector<CRootSite>& RootSites()
{
    static auto* sites = new std::vector<CRootSite>;
    return *sites;
}

} // namespace

CLanguageSite& LanguageSiteOfRoot(CSyntaxTag& root)
{
    std::vector<CRootSite>& sites = RootSites();
    for (CRootSite& entry : sites) {
        if (entry.root->Tag() == &root)
            return *entry.site;
    }
    std::erase_if(sites, [](CRootSite& entry) {
        if (entry.root->Tag())
            return false;
        entry.site.reset();
        entry.root->Release();
        return true;
    });
    sites.push_back({ root.GetRef(), std::make_unique<CLanguageSite>() });
    return *sites.back().site;
}

CLanguageSite& LanguageSiteOf(CScanSite* site)
{
    // Scanners ask at nearly every tag, and the site is nearly always one of
    // the two colourings: its exact type tells which at a fraction of what a
    // cross-cast costs (above all the failing one of a document's own
    // colouring, whose services hang on its root tag).
    if (site) {
        const std::type_info& type = typeid(*site);
        if (type == typeid(CLanguageColoring))
            return static_cast<CLanguageColoring&>(*site);
        if (type != typeid(CDocumentColoring)) {
            if (auto* languageSite = dynamic_cast<CLanguageSite*>(site))
                return *languageSite;
        }
        if (CSyntaxTag* root = site->FirstTag())
            return LanguageSiteOfRoot(*root);
    }
    static CLanguageSite fallback;
    return fallback;
}
