#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

class CColorClass;

// A language's keywords: each word with the colour class it is painted in.
// Scanners look words up straight from the line text (a QStringView), so a
// lookup costs no string copy. One map per language for the whole process,
// filled when the language first loads; UI thread only.
class CKeywordMap {
public:
    CColorClass* Find(QStringView word) const noexcept
    {
        return FindMapped(word, [](QChar c) { return c; });
    }
    // The class of the word with each unit mapped by `map` (a case folding
    // that keeps the length), without writing the mapped word anywhere.
    template <class Map> CColorClass* FindMapped(QStringView word, Map map) const noexcept
    {
        if (word.isEmpty() || !MayHold(word.size(), map(word.front())))
            return nullptr;
        const std::size_t hash = Hash(word, map);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const CSlot& slot = m_slots[at];
            if (slot.word.isEmpty())
                return nullptr;
            if (slot.hash == hash && slot.word.size() == word.size()
                && std::equal(word.begin(), word.end(), slot.word.begin(),
                    [&map](QChar unit, QChar stored) { return map(unit) == stored; }))
                return slot.colorClass;
        }
    }
    // A word already there takes the newer class.
    void Insert(const QString& word, CColorClass* colorClass)
    {
        if (word.isEmpty())
            return;
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        CSlot& slot = SlotFor(word, Hash(word, [](QChar c) { return c; }));
        if (slot.word.isEmpty()) {
            slot.word = word;
            ++m_count;
        }
        slot.colorClass = colorClass;
        m_shortest = std::min(m_shortest, word.size());
        m_longest = std::max(m_longest, word.size());
        const char16_t first = word.front().unicode();
        if (first < 128)
            m_firstAscii[first / 64] |= quint64(1) << (first % 64);
    }
    bool IsEmpty() const noexcept { return m_count == 0; }
    int Size() const noexcept { return int(m_count); }
    void Clear() noexcept
    {
        m_slots.clear();
        m_count = 0;
        m_shortest = std::numeric_limits<qsizetype>::max();
        m_longest = 0;
        m_firstAscii[0] = m_firstAscii[1] = 0;
    }
    template <class Visit> void ForEach(Visit visit) const
    {
        for (const CSlot& slot : m_slots)
            if (!slot.word.isEmpty())
                visit(slot.word, slot.colorClass);
    }

private:
    // A word with its class and its hash, which a probe compares before the
    // units; a free slot has no word (an empty word is never a keyword).
    struct CSlot {
        QString word;
        CColorClass* colorClass = nullptr;
        std::size_t hash = 0;
    };

    // Most words a scanner looks up are not keywords: their length or first
    // character says so without hashing them.
    bool MayHold(qsizetype size, QChar front) const noexcept
    {
        if (size < m_shortest || size > m_longest)
            return false;
        const char16_t first = front.unicode();
        return first >= 128 || (m_firstAscii[first / 64] & (quint64(1) << (first % 64)));
    }

    // Keywords are short, and the map is filled from the language's own
    // files and only read by the scanners: a plain multiplicative hash of
    // the units serves, at a fraction of what Qt's seeded one costs a lookup.
    template <class Map> static std::size_t Hash(QStringView text, Map map) noexcept
    {
        std::size_t hash = 14695981039346656037ULL;
        for (const QChar c : text) {
            hash ^= map(c).unicode();
            hash *= 1099511628211ULL;
        }
        return hash;
    }
    // The slot that holds the word, else the free slot where it would go.
    CSlot& SlotFor(const QString& word, std::size_t hash) noexcept
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            CSlot& slot = m_slots[at];
            if (slot.word.isEmpty() || (slot.hash == hash && slot.word == word)) {
                slot.hash = hash;
                return slot;
            }
        }
    }
    void Grow()
    {
        std::vector<CSlot> old(std::max<std::size_t>(16, 2 * m_slots.size()));
        old.swap(m_slots);
        for (CSlot& entry : old) {
            if (!entry.word.isEmpty()) {
                CSlot& slot = SlotFor(entry.word, entry.hash);
                slot.word = std::move(entry.word);
                slot.colorClass = entry.colorClass;
            }
        }
    }

    // Open addressing with linear probes, a power of two of slots, at most
    // half of them used: a lookup hashes the word once and compares it with
    // the few slots after its own, where a node-based map rehashed the keys
    // of the nodes it passed and called out of line to compare strings.
    std::vector<CSlot> m_slots;
    std::size_t m_count = 0;
    qsizetype m_shortest = std::numeric_limits<qsizetype>::max();
    qsizetype m_longest = 0;
    quint64 m_firstAscii[2] = {}; // first characters below 128 that some word has
};
