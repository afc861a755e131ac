#pragma once

#include "text/TextPos.h"

#include <QStringView>
#include <vector>

class CSourceEdit;
struct CSpellingOptions;

// The next word of an editor view for the spelling check, from the position
// over the following lines: the position moves to the word's start and the
// word's length is answered. 0 when no word comes up to `lastLine`: the
// position is then the start of the line after it (past the document's last
// line at its end). Plain text offers every
// word, as does a kind whose template says "spell-check all"; an HTML-family
// page picks its words its own way; every other source view offers a word
// (a letter, then letters, digits, '_' and '$') only when the colour of its
// second character passes the options: code, comments or strings. Lines are
// coloured as they are reached. UI thread only.
int NextSpellWord(CSourceEdit& view, CTextPos& position, const CSpellingOptions& options, int lastLine);

// The parts of a mixed word, as offsets and lengths into it: a run of small
// letters; a capital with the small letters after it; a capital on its own
// when no small letter follows. Digits, '$' and '_' between parts are passed
// over, as is any other character. "getElementById" gives get, Element, By,
// Id; "HTMLParser" gives H, T, M, L, Parser.
struct CSubWord {
    int start;
    int length;
};
std::vector<CSubWord> SplitSubWords(QStringView word);
