#pragma once

#include <QString>
#include <vector>

// The node layout of a compiled classic expression, shared by its compiler and
// its matcher and by nothing else. A node is an opcode unit, a unit holding
// the offset to the next node (0: none; BACK counts backwards), and for
// EXACTLY, ANYOF and ANYBUT an operand: a length unit followed by that many
// units. A literal holds its UTF-16 units; a set holds ranges of code points,
// each as four units (low, high, each split into two halves).
namespace classicregex {

enum Opcode : char16_t {
    End = 0,
    Bol = 1,
    Eol = 2,
    Any = 3,
    AnyOf = 4,
    AnyBut = 5,
    Branch = 6,
    Back = 7,
    Exactly = 8,
    Nothing = 9,
    Star = 10,
    Plus = 11,
    Open = 20, // Open + n starts group n (1..9)
    Close = 30, // Close + n ends group n
};

constexpr int HeaderSize = 2;
constexpr int MaxGroups = 10;
constexpr int UnitsPerRange = 4;

inline char16_t OpAt(const std::vector<char16_t>& code, qsizetype node)
{
    return code[node];
}

// The node that follows, or 0 when the chain ends here.
inline qsizetype NextNode(const std::vector<char16_t>& code, qsizetype node)
{
    const qsizetype offset = code[node + 1];
    if (offset == 0)
        return 0;
    return code[node] == Back ? node - offset : node + offset;
}

// Where the node's operand starts (for BRANCH, STAR and PLUS: the inner node).
constexpr qsizetype Operand(qsizetype node)
{
    return node + HeaderSize;
}

inline bool IsOpen(char16_t op)
{
    return op > Open && op < Open + MaxGroups;
}
inline bool IsClose(char16_t op)
{
    return op > Close && op < Close + MaxGroups;
}

// Writes "regerror: <message>" to standard error, the engine's one report channel.
void ReportError(const QString& message);

inline char32_t RangeBound(const char16_t* units)
{
    return (char32_t(units[0]) << 16) | units[1];
}

} // namespace classicregex
