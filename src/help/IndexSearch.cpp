/*
 * Searches the keywords of an index view by wildcards, sound code or regular expression and
 * collects the targets of those that match. SearchIndex first turns method and text into a single
 * test, then walks the view in order and hands matching entries to CollectEntryTargets. Results
 * are appended to the caller's list, and a stop flag or too many targets ends the walk early.
 */
#include "help/IndexSearch.h"

#include "help/HelpIndex.h"
#include "help/HelpTargets.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "text/ClassicRegex.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::Variant;

namespace {

// Gives 0 to 25 for A to Z in either case; an accented letter such as "é" gives nothing and so
// does not count in a sound code.
std::optional<int> LetterIndex(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    return u >= u'A' && u <= u'Z' ? std::optional(int(u - u'A')) : std::nullopt;
}

bool SameLetterCaseAside(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// The first place at or after `from` where the literal occurs, case aside.
qsizetype FindLiteral(QStringView text, qsizetype from, QStringView literal)
{
    return text.indexOf(literal, from, Qt::CaseInsensitive);
}

using KeywordTest = std::function<bool(const QString& keyword)>;

// The test of a method, or none when the search text can find nothing.
std::optional<KeywordTest> MakeKeywordTest(
    const QString& text, IndexSearchMethod method, std::chrono::milliseconds timeLimit)
{
    switch (method) {
    case IndexSearchMethod::Wildcards:
        return KeywordTest([text](const QString& keyword) { return WildcardMatch(keyword, text); });
    case IndexSearchMethod::Soundex: {
        const std::uint32_t code = SoundexCode(text);
        // Code 0 means the text has no letter; searching for it would match the keywords without
        // letters.
        if (code == 0)
            return std::nullopt;
        return KeywordTest([code](const QString& keyword) { return SoundexCode(keyword) == code; });
    }
    case IndexSearchMethod::Expression:
    case IndexSearchMethod::ExpressionCaseSensitive: {
        const bool folded = method == IndexSearchMethod::Expression;
        CRegexCompileResult compiled
            = RegexCompile(text, folded ? RegexCase::Insensitive : RegexCase::Sensitive);
        if (!compiled)
            return std::nullopt;
        // Shared because std::function needs a test that can be copied.
        std::shared_ptr<CRegexProgram> program = std::move(compiled.program);
        // One budget object serves the whole search; it is not renewed for the next keyword.
        auto budget = std::make_shared<CRegexBudget>(timeLimit);
        return KeywordTest([program, folded, budget](const QString& keyword) {
            return bool(RegexExecute(*program, folded ? RegexLowerCase(keyword) : keyword, *budget));
        });
    }
    }
    return std::nullopt;
}

} // namespace

// Packs the first letter into the low byte and up to three digits into the bytes above it; unused
// bytes stay 0. "Robert" gives R, 1, 6, 3, that is 0x33363152.
std::uint32_t SoundexCode(QStringView text)
{
    static constexpr char Digits[] = "01230120022455012623010202";
    qsizetype at = 0;
    while (at < text.size() && !LetterIndex(text[at]))
        ++at;
    if (at == text.size())
        return 0;
    std::uint32_t code = std::uint32_t('A' + *LetterIndex(text[at]));
    int length = 1;
    // The blank equals no digit, so a second letter with the first letter's digit still counts:
    // "Pf" gives P1.
    char previous = ' ';
    for (++at; at < text.size() && length < 4; ++at) {
        const std::optional<int> letter = LetterIndex(text[at]);
        if (!letter)
            continue;
        const char digit = Digits[*letter];
        // Letters with digit 0 add nothing and leave the previous digit in force, so "Mississippi"
        // gives M21: its later s sounds repeat the 2.
        if (digit != '0' && digit != previous) {
            code |= std::uint32_t(std::uint8_t(digit)) << (8 * length++);
            previous = digit;
        }
    }
    return code;
}

// Moves through text and pattern together, and a star jumps to the first occurrence of the literal
// behind it. For "*index*" and "The Index list", the literal is found at 4, the text goes on at 9
// and the last star takes the rest.
bool WildcardMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    while (true) {
        if (t == text.size()) {
            const QStringView rest = pattern.mid(p);
            return rest.isEmpty() || rest == u"*";
        }
        // Text is left over, so the match fails: "index" does not match "index list", while
        // "index*" does.
        if (p == pattern.size())
            return false;
        if (pattern[p] == u'?') {
            ++t;
            ++p;
        } else if (pattern[p] == u'*') {
            ++p;
            qsizetype end = p;
            while (end < pattern.size() && pattern[end] != u'*' && pattern[end] != u'?')
                ++end;
            const QStringView literal = pattern.mid(p, end - p);
            // A star with no literal directly behind it takes all the remaining text; the next
            // turn then checks what is left of the pattern.
            if (literal.isEmpty()) {
                t = text.size();
                continue;
            }
            const qsizetype found = FindLiteral(text, t, literal);
            if (found < 0)
                return false;
            t = found + literal.size();
            p = end;
        } else {
            if (!SameLetterCaseAside(pattern[p], text[t]))
                return false;
            ++t;
            ++p;
        }
    }
}

QString SearchCapText()
{
    return u"More than %1 items matched - stopping search"_s.arg(MaxSearchTargets);
}

void SearchIndex(const CHelpIndex& index, const QString& text, IndexSearchMethod method, CXList& results,
    const std::atomic<bool>* stop, std::chrono::milliseconds expressionTimeLimit)
{
    const std::optional<KeywordTest> matches = MakeKeywordTest(text, method, expressionTimeLimit);
    if (!matches)
        return;
    for (std::int32_t place = 1; place <= index.ViewCount(); ++place) {
        // Checked before each entry, so another thread can end the search; targets found so far
        // stay in the list.
        if (stop && *stop)
            return;
        const std::uint32_t word = index.ViewEntry(place);
        QString keyword;
        bool inSubset = false;
        if (!index.DecodeEntry(word, keyword, inSubset) || !inSubset || !(*matches)(keyword))
            continue;
        CollectEntryTargets(word, index, results);
        // Counts whatever the list already held too. The check follows the collecting, so the
        // targets that passed the limit remain, and the notice goes in front of them with an empty
        // address.
        if (results.GetCount() > MaxSearchTargets) {
            results.AddHeadObject(
                DispatchPtr(new CXAssociation(Variant(SearchCapText()), Variant(QString()))));
            return;
        }
    }
}
