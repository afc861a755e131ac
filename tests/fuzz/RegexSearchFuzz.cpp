// The regex search with a hostile pattern (the find box, find in files,
// script find objects): the bytes are the pattern, compiled both ways and
// searched forward and backward over a small document on a short clock, also
// over ranges that split a character.

#include "FuzzTarget.h"
#include "text/RegexSearch.h"
#include "text/SearchTestSupport.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TAVELIN_FUZZ_TARGET(regex_search)
{
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CreateRegexSearch(pattern, RegexCase::Insensitive, WholeWord::Yes);
    const std::unique_ptr<CRegexSearch> search
        = CreateRegexSearch(pattern, RegexCase::Sensitive, WholeWord::No);
    if (!search)
        return;
    search->SetTimeLimit(50ms);
    static const QStringList lines { u"The quick brown fox"_s, u"jumps over 13 lazy dogs."_s, QString(),
        u"\u00c4rger \U0001F600 caf\u00e9 \t aaaaaaaaaaaaaaaaaaaaaaaaaaaaab"_s, u"x = [\\\\] (?1) end"_s };
    CTestSearchSite site(lines, { 0, 1, 1, 0, 0 }, { 0 });
    if (const CSearchResult found = search->FindNextInLinesToEnd(site, { 0, 0 })) {
        search->GetSubmatch(1);
        search->FormatReplacementInLines(site, found.range.start, u"[$0|$1|\\u]"_s);
    }
    search->FindPreviousInRows(site, { 4, 5 });
    // Ranges that end and start between the two halves of the emoji.
    search->FindNextInLines(site, { 0, 0 }, { 3, 7 });
    search->FindPreviousInLines(site, { 3, 7 });
}
