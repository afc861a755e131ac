#pragma once

#include "spelling/SpellEngine.h"
#include "text/TextPos.h"

#include <QDeadlineTimer>
#include <QString>

class CSourceEdit;

// A word the walk stopped at, with what its check answered.
struct CFoundWord {
    CTextPos start;
    QString word;
    CWordCheck check;
};

// Why the walk stopped.
enum class WalkStop {
    Found, // a word to report or change automatically: the position is its start
    BeyondEnd, // the next word lies past the end: the position is its start
    DocumentEnd, // no word is left; the position is past the last line
    Paused, // the deadline passed: walk on from the position later
};

// The walk of a spelling check through a view's words, from a position to
// an end: words of one letter, words the engine knows and mixed words whose
// parts it knows are passed over. It stops at the first word to report, at
// the end, or when the deadline passes, so that a long text is walked in
// slices between which the user interface lives. UI thread only.
class CSpellWalker {
public:
    CSpellWalker(CSpellEngine& engine, CSourceEdit& view)
        : m_engine(engine)
        , m_view(view)
    {
    }

    WalkStop Walk(CTextPos& position, CTextPos end, CFoundWord& found, const QDeadlineTimer& deadline);

private:
    // Whether every part of two or more characters of a mixed word is known.
    bool PartsAreKnown(QStringView word);

    CSpellEngine& m_engine;
    CSourceEdit& m_view;
};
