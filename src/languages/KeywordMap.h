#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

class CColorClass;

// A language's keywords: each word with the colour class it is painted in.
// Scanners look words up straight from the line text (a QStringView), so a
// lookup costs no string copy. One map per language for the whole process,
// filled when the language first loads; UI thread only.
class CKeywordMap {
public:
    CColorClass* Find(QStringView word) const
    {
        if (!MayHold(word))
            return nullptr;
        const auto found = m_words.find(word);
        return found == m_words.end() ? nullptr : found->second;
    }
    // A word already there takes the newer class.
    void Insert(const QString& word, CColorClass* colorClass)
    {
        if (word.isEmpty())
            return;
        m_words.insert_or_assign(word, colorClass);
        m_shortest = std::min(m_shortest, word.size());
        m_longest = std::max(m_longest, word.size());
        const char16_t first = word.front().unicode();
        if (first < 128)
            m_firstAscii[first / 64] |= quint64(1) << (first % 64);
    }
    bool IsEmpty() const noexcept { return m_words.empty(); }
    int Size() const noexcept { return int(m_words.size()); }
    void Clear() noexcept
    {
        m_words.clear();
        m_shortest = std::numeric_limits<qsizetype>::max();
        m_longest = 0;
        m_firstAscii[0] = m_firstAscii[1] = 0;
    }
    template <class Visit> void ForEach(Visit visit) const
    {
        for (const auto& [word, colorClass] : m_words)
            visit(word, colorClass);
    }

private:
    // Most words a scanner looks up are not keywords: their length or first
    // character says so without hashing them.
    bool MayHold(QStringView word) const noexcept
    {
        if (word.size() < m_shortest || word.size() > m_longest)
            return false;
        const char16_t first = word.front().unicode();
        return first >= 128 || (m_firstAscii[first / 64] & (quint64(1) << (first % 64)));
    }

    // Keywords are short, and the map is filled from the language's own
    // files and only read by the scanners: a plain multiplicative hash of
    // the units serves, at a fraction of what Qt's seeded one costs a lookup.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const noexcept
        {
            std::size_t hash = 14695981039346656037ULL;
            for (const QChar c : text) {
                hash ^= c.unicode();
                hash *= 1099511628211ULL;
            }
            return hash;
        }
    };
    std::unordered_map<QString, CColorClass*, Hash, std::equal_to<>> m_words;
    qsizetype m_shortest = std::numeric_limits<qsizetype>::max();
    qsizetype m_longest = 0;
    quint64 m_firstAscii[2] = {}; // first characters below 128 that some word has
};
