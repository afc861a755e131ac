/*
 * Maps an identifier-shaped word to its keyword code by binary search in one of two sorted tables
 * fixed at compile time. The second table is derived from the first, so a keyword is added in one
 * place, and the compile fails if either is out of order. An atomic pointer shared by all threads
 * selects the table; each lookup reads it afresh, so a switch takes effect from the next word,
 * even in the middle of a scan.
 */
#include "java/parser/JavaKeywords.h"

#include "java/parser/JavaTokens.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>

namespace {

struct KeywordEntry {
    std::string_view word;
    int code;
};

// Must match the rows below: an extra row does not compile, and a missing one leaves an empty word
// at the end, which fails the sort check.
constexpr int KeywordsWithoutEnum = 54;

// Sorted by word, so that a lookup is a binary search. The enum table is the
// same words with "enum" among them.
constexpr std::array<KeywordEntry, KeywordsWithoutEnum> BaseKeywords { {
    { "abstract", 257 },
    { "assert", JavaToken::Assert },
    { "boolean", 258 },
    { "break", 259 },
    { "byte", 260 },
    { "byvalue", 261 },
    { "case", 262 },
    { "catch", 263 },
    { "char", 264 },
    { "class", 265 },
    { "const", 266 },
    { "continue", 267 },
    { "default", 268 },
    { "do", 269 },
    { "double", 270 },
    { "else", 271 },
    { "extends", 272 },
    { "false", JavaToken::BooleanLiteral },
    { "final", 273 },
    { "finally", 274 },
    { "float", 275 },
    { "for", 276 },
    { "goto", 277 },
    { "if", 278 },
    { "implements", 279 },
    { "import", 280 },
    { "instanceof", 281 },
    { "int", 282 },
    { "interface", 283 },
    { "long", 284 },
    { "native", 285 },
    { "new", 286 },
    { "null", JavaToken::Null },
    { "package", 287 },
    { "private", 288 },
    { "protected", 289 },
    { "public", 290 },
    { "return", 291 },
    { "short", 292 },
    { "static", 293 },
    { "strictfp", JavaToken::Strictfp },
    { "super", JavaToken::Super },
    { "switch", 294 },
    { "synchronized", 295 },
    { "this", JavaToken::This },
    { "threadsafe", 296 },
    { "throw", 297 },
    { "throws", 298 },
    { "transient", 299 },
    { "true", JavaToken::BooleanLiteral },
    { "try", 300 },
    { "void", JavaToken::Void },
    { "volatile", 301 },
    { "while", 302 },
} };

// The strict comparison rejects duplicates as well as misplaced words.
constexpr bool IsSorted(const KeywordEntry* first, const KeywordEntry* last)
{
    for (const KeywordEntry* entry = first; entry + 1 < last; ++entry) {
        if (!(entry[0].word < entry[1].word))
            return false;
    }
    return true;
}

constexpr std::array<KeywordEntry, KeywordsWithoutEnum + 1> WithEnum()
{
    constexpr KeywordEntry enumEntry { "enum", JavaToken::Enum };
    std::array<KeywordEntry, KeywordsWithoutEnum + 1> table {};
    std::size_t out = 0;
    for (const KeywordEntry& entry : BaseKeywords) {
        // The two indexes agree only until the insertion, so it happens once: "extends" is entry
        // 16, "enum" takes slot 16 and "extends" moves to 17.
        if (out == std::size_t(&entry - BaseKeywords.data()) && enumEntry.word < entry.word)
            table[out++] = enumEntry;
        table[out++] = entry;
    }
    return table;
}

constexpr auto EnumKeywords = WithEnum();
static_assert(IsSorted(BaseKeywords.data(), BaseKeywords.data() + BaseKeywords.size()));
static_assert(IsSorted(EnumKeywords.data(), EnumKeywords.data() + EnumKeywords.size()));

struct KeywordTable {
    const KeywordEntry* first;
    const KeywordEntry* last;
};

constexpr KeywordTable WithoutEnumTable { BaseKeywords.data(), BaseKeywords.data() + BaseKeywords.size() };
constexpr KeywordTable WithEnumTable { EnumKeywords.data(), EnumKeywords.data() + EnumKeywords.size() };

// The table scans use; it points at one of the two constant tables above.
std::atomic<const KeywordTable*> currentTable { &WithoutEnumTable };

// An exclusive bound: 31 bytes are still searched, 32 are not.
constexpr qsizetype LongestKeyword = 32;

} // namespace

int LookupJavaKeyword(QByteArrayView word) noexcept
{
    if (word.isEmpty() || word.size() >= LongestKeyword)
        return 0;
    // Loaded once, so that both ends of the search belong to the same table.
    const KeywordTable* table = currentTable.load(std::memory_order_acquire);
    const std::string_view key(word.data(), std::size_t(word.size()));
    const KeywordEntry* found = std::lower_bound(table->first, table->last, key,
        [](const KeywordEntry& entry, std::string_view k) { return entry.word < k; });
    // The search yields the first word not less than the key, perhaps the end: without "enum" in
    // the table, "enum" lands on "extends" and gives 0.
    return found != table->last && found->word == key ? found->code : 0;
}

void FillJavaKeywordTable(JavaEnumKeyword enumKeyword) noexcept
{
    // Both tables are constants that live as long as the program, so a lookup still using the
    // previous one stays valid.
    currentTable.store(enumKeyword == JavaEnumKeyword::Included ? &WithEnumTable : &WithoutEnumTable,
        std::memory_order_release);
}
