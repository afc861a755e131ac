/*
 * Maps a C# keyword to its token kind through rows sorted into buckets by first byte. Lookup
 * refuses words by length and first byte, then compares the word with the rows of one bucket. The
 * buckets are built from the constant row list by the first lookup that gets that far and are only
 * read afterwards.
 */
#include "languages/csharp/CSharpKeywordTable.h"

#include "languages/csharp/CSharpTokens.h"

#include <array>
#include <vector>

namespace {

struct KeywordRow {
    std::string_view word;
    int kind;
};

// A new row needs a word that starts with an ASCII byte, since that byte indexes 128 buckets, and
// that has fewer than 32 bytes, or Lookup would refuse it. Its kind must not be 0, which Lookup
// returns for no keyword.
constexpr KeywordRow Keywords[] = {
    { "abstract", t_abstract },
    { "as", t_as },
    { "__arglist", t_arglist },
    { "base", t_base },
    { "break", t_break },
    { "case", t_case },
    { "catch", t_catch },
    { "checked", t_checked },
    { "class", t_class },
    { "const", t_const },
    { "continue", t_continue },
    { "default", t_default },
    { "delegate", t_delegate },
    { "do", t_do },
    { "enum", t_enum },
    { "else", t_else },
    { "event", t_event },
    { "explicit", t_explicit },
    { "extern", t_extern },
    { "false", t_false },
    { "finally", t_finally },
    { "fixed", t_fixed },
    { "for", t_for },
    { "foreach", t_foreach },
    { "goto", t_goto },
    { "if", t_if },
    { "in", t_in },
    { "interface", t_interface },
    { "internal", t_internal },
    { "implicit", t_implicit },
    { "is", t_is },
    { "lock", t_lock },
    { "operator", t_operator },
    { "out", t_out },
    { "override", t_override },
    { "namespace", t_namespace },
    { "new", t_new },
    { "null", t_null },
    { "params", t_params },
    { "private", t_private },
    { "protected", t_protected },
    { "public", t_public },
    { "readonly", t_readonly },
    { "ref", t_ref },
    { "return", t_return },
    { "sealed", t_sealed },
    { "sizeof", t_sizeof },
    { "stackalloc", t_stackalloc },
    { "static", t_static },
    { "struct", t_struct },
    { "switch", t_switch },
    { "this", t_this },
    { "true", t_true },
    { "throw", t_throw },
    { "try", t_try },
    { "typeof", t_typeof },
    { "unchecked", t_unchecked },
    { "unsafe", t_unsafe },
    { "using", t_using },
    { "virtual", t_virtual },
    { "while", t_while },
};

static_assert(std::size(Keywords) == 61);

// Longer words are never looked up.
constexpr std::size_t MaxKeywordBytes = 32;

// The keywords by their first byte: most names of a source start with a
// capital or with a letter few keywords share, and are told apart from the
// keywords by a byte or a length.
const std::array<std::vector<KeywordRow>, 128>& ByFirstByte()
{
    // The language runs this initialiser once even when several threads arrive together, so the
    // buckets need no lock.
    static const std::array<std::vector<KeywordRow>, 128> table = [] {
        std::array<std::vector<KeywordRow>, 128> built;
        for (const KeywordRow& row : Keywords)
            built[static_cast<unsigned char>(row.word.front())].push_back(row);
        return built;
    }();
    return table;
}

} // namespace

namespace CSharpKeywordTable {

int Lookup(std::string_view word) noexcept
{
    // The empty test also guards the front() call below, which is undefined on an empty word.
    if (word.empty() || word.size() >= MaxKeywordBytes)
        return 0;
    const auto first = static_cast<unsigned char>(word.front());
    // A byte from 128 up belongs to a non-ASCII UTF-8 character and would index past the array.
    if (first >= 128)
        return 0;
    // "int" is compared with the six words under "i" and gives 0; "Class" meets an empty bucket,
    // as no keyword starts with a capital.
    for (const KeywordRow& row : ByFirstByte()[first]) {
        if (row.word == word)
            return row.kind;
    }
    return 0;
}

int Count() noexcept
{
    return int(std::size(Keywords));
}

} // namespace CSharpKeywordTable
