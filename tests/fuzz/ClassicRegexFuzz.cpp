// The classic expression engine with a hostile pattern (colouring rules from
// scripts and keyword files, word completion): the bytes are the pattern, a
// NUL, then the subject, both UTF-8. Each match runs on a short budget.

#include "FuzzTarget.h"
#include "text/ClassicRegex.h"

#include <algorithm>

TAVELIN_FUZZ_TARGET(classic_regex)
{
    const char* const text = reinterpret_cast<const char*>(data);
    const char* const end = text + size;
    const char* const separator = std::find(text, end, '\0');
    const QString pattern = QString::fromUtf8(text, qsizetype(separator - text));
    const QString subject
        = separator == end ? QString() : QString::fromUtf8(separator + 1, qsizetype(end - separator - 1));

    const QString lower = RegexLowerCase(subject);
    FuzzCheck(lower.size() == subject.size(), "lower-casing moves offsets");
    for (const RegexCase matchCase : { RegexCase::Sensitive, RegexCase::Insensitive }) {
        const CRegexCompileResult compiled = RegexCompile(pattern, matchCase);
        if (!compiled)
            continue;
        const QString& searched = matchCase == RegexCase::Insensitive ? lower : subject;
        CRegexBudget budget(std::chrono::milliseconds(50));
        const CRegexMatchResult found = RegexExecute(*compiled.program, searched, budget);
        if (found) {
            for (int group = 0; group < CRegexMatch::GroupCount; ++group) {
                FuzzCheck(found.match->End(group) <= searched.size(), "a group ends past the subject");
                found.match->Text(searched, group);
            }
        }
        RegexMatchAt(*compiled.program, searched, budget);
    }
}
