#pragma once

#include <climits>
#include <cstring>

namespace platform::grammar {

// The brace-aware part of a generated parser's error recovery: it counts the
// '{' groups its tokens stand in and, when the recovery drops a '{' (pops it
// from its stack or discards it from the input), has the rest of that group
// skipped as one, so that the group's '}' never closes a declaration around
// it. One per parse, on the parsing thread.
class BraceGroups {
public:
    // The depth the token of this code stands at ('{' open before it); the
    // token then counts.
    int Count(int code) noexcept
    {
        const int depth = m_depth;
        if (code == '{')
            ++m_depth;
        else if (code == '}' && m_depth > 0)
            --m_depth;
        return depth;
    }

    // Whether a group is to be skipped before the next token.
    bool Skipping() const noexcept { return m_skipToDepth >= 0; }

    // Reads tokens with `scan` (which counts them) to the '}' that closes the
    // group to skip, and answers a ';' in the place of the whole group, so
    // that the construct around it ends; the end of the input (code 0 or
    // less) ends it first.
    template <class Scan> int SkipGroup(Scan scan)
    {
        const int target = m_skipToDepth;
        m_skipToDepth = -1;
        while (m_depth > target) {
            const int code = scan();
            if (code <= 0)
                return code;
        }
        return ';';
    }

    // An error production was reduced with `lookahead` (its code and depth)
    // pending: whether it lies inside a group the recovery popped. Then the
    // parser drops it and the rest of the group is skipped.
    bool ErrorAbsorbed(int lookahead, int lookaheadDepth) noexcept
    {
        const int popped = m_poppedDepth;
        m_poppedDepth = INT_MAX;
        if (popped == INT_MAX || lookahead <= 0 || lookaheadDepth <= popped)
            return false;
        // The lookahead is the group's own '}' or a token inside it: the
        // rest of the group goes.
        m_skipToDepth = lookahead == '}' && lookaheadDepth == popped + 1 ? -1 : popped;
        return true;
    }

    // The recovery dropped a '{' that stood at `braceDepth`; `why` is the
    // text bison hands its destructor.
    void OpenBraceDropped(int braceDepth, const char* why) noexcept
    {
        if (std::strcmp(why, "Error: discarding") == 0)
            m_skipToDepth = braceDepth;
        else if (std::strcmp(why, "Error: popping") == 0 && braceDepth < m_poppedDepth)
            m_poppedDepth = braceDepth;
    }

private:
    int m_depth = 0; // '{' open before the next token
    int m_skipToDepth = -1; // a group to skip before the next token, or -1
    int m_poppedDepth = INT_MAX; // the outermost '{' popped by the recovery
};

} // namespace platform::grammar
