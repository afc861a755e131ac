#pragma once

#include "text/ScanContext.h"

#include <QStringView>

// The words the C# structure tags act on, and what a word is to them:
// letters, digits, '_' and '$', compared with case. Static; any thread.

enum class CSharpWord { Other, If, Else, Try, Case, Catch, Loop, Switch };

inline bool IsCSharpWordStart(QChar c) noexcept
{
    return c == u'$' || (IsScanWordChar(c) && !c.isDigit());
}

inline bool IsCSharpWordChar(QChar c) noexcept
{
    return c == u'$' || IsScanWordChar(c);
}

// Where the word that starts at `from` ends.
inline int CSharpWordEnd(const QString& text, int from) noexcept
{
    int end = from;
    while (end < text.size() && IsCSharpWordChar(text[end]))
        ++end;
    return end;
}

// The kind of a word: "default" counts as case, "finally" as catch, and
// for, while and do as loops.
CSharpWord CSharpWordKind(QStringView word) noexcept;

// Whether the scan position is its line's first character that is neither
// a control character nor white space (where attributes and directives start).
inline bool IsAtLineStart(const CScanContext& context) noexcept
{
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    if (context.AtEnd() || blank(context.Current()))
        return false;
    for (int at = 0; at < context.m_pos; ++at) {
        if (!blank(context.m_text[at]))
            return false;
    }
    return true;
}
