#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <chrono>
#include <cstdint>

class CHelpIndex;
class CXList;

// The ways the search pane matches keywords, in the order of its method box.
enum class IndexSearchMethod { Wildcards, Soundex, Expression, ExpressionCaseSensitive };

// The phonetic code of a text: its first letter (A to Z) in upper case and up
// to three digits of the letters after it, packed one character a byte from
// the lowest; 0 when the text has no letter. Unlike the common variant, the
// first letter's own digit does not suppress an equal digit after it, and a
// vowel between two equal digits does not separate them.
std::uint32_t SoundexCode(QStringView text);

// Case-insensitive match of a whole text against a pattern where "?" is any
// one character and "*" skips ahead to the first place the literal after it
// occurs (to the end when no literal follows). No backtracking: "*page" does
// not match "pagepage".
bool WildcardMatch(QStringView text, QStringView pattern);

// The text the search adds first when it stops at the cap.
inline constexpr int MaxSearchTargets = 500;
QString SearchCapText();

// Collects the targets of every entry of the index's view (active subset
// only) whose keyword matches, stopping once more than MaxSearchTargets are
// found (a first target says so) or when `stop` is set. A pattern that is no
// valid expression, or a Soundex text without a letter, finds nothing; an
// expression gets one time limit for the whole search, after which no
// keyword matches any more.
void SearchIndex(const CHelpIndex& index, const QString& text, IndexSearchMethod method, CXList& results,
    const std::atomic<bool>* stop = nullptr,
    std::chrono::milliseconds expressionTimeLimit = std::chrono::milliseconds(10000));
