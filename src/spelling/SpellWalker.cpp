/*
 * Walks a view's words in slices: NextSpellWord() finds a word, the engine checks it, and an
 * unknown mixed word may still pass by its parts. The caller's position carries the walk from one
 * call to the next, so a paused walk goes on where it stopped.
 */
#include "spelling/SpellWalker.h"

#include "editor/SourceEdit.h"
#include "spelling/SpellWords.h"
#include "text/TextLine.h"

namespace {

// Lines looked through between two looks at the clock.
constexpr int LinesPerStep = 2000;

} // namespace

bool CSpellWalker::PartsAreKnown(QStringView word)
{
    // Parts of one letter are not looked up, so "HTMLParser" rests on "Parser" alone.
    for (const CSubWord& part : SplitSubWords(word)) {
        if (part.length >= 2
            && (m_engine.CheckSpellingWord(word.mid(part.start, part.length)).result & spellresult::Unknown))
            return false;
    }
    return true;
}

WalkStop CSpellWalker::Walk(
    CTextPos& position, CTextPos end, CFoundWord& found, const QDeadlineTimer& deadline)
{
    const CSpellSettings& settings = m_engine.Settings();
    const CSpellingOptions options = settings.WordOptions();
    int words = 0;
    while (true) {
        if (++words % 256 == 0 && deadline.hasExpired())
            return WalkStop::Paused;
        // The line limit brings a long stretch without words back here, so the deadline is looked
        // at between steps.
        const int length = NextSpellWord(m_view, position, options, position.m_line + LinesPerStep);
        if (length == 0) {
            if (position.m_line > m_view.LastLine())
                return WalkStop::DocumentEnd;
            if (deadline.hasExpired())
                return WalkStop::Paused;
            continue;
        }
        CTextLine* line = m_view.GetLine(position.m_line);
        found.start = position;
        found.word = line ? line->Mid(position.m_char, length) : QString();
        // A word must lie wholly before the end: with the end at character 10, four letters from 6
        // are checked, five are not.
        if (position.m_line > end.m_line
            || (position.m_line == end.m_line && position.m_char + length > end.m_char))
            return WalkStop::BeyondEnd;
        if (length == 1) {
            position.m_char += length;
            continue;
        }
        found.check = m_engine.CheckSpellingWord(found.word);
        const int result = found.check.result;
        // The position stays at the word's start, so the caller must move it on or it meets the
        // same word again.
        if (result & spellresult::AutoChange)
            return WalkStop::Found;
        const bool reported = result > 0 && (result & spellresult::Unknown)
            && !(settings.checkSubWords && (result & (spellresult::MixedCase | spellresult::HasDigits))
                && PartsAreKnown(found.word));
        if (reported)
            return WalkStop::Found;
        position.m_char += length;
    }
}
