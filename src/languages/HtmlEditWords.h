#pragma once

#include "text/TextPos.h"

#include <QtGlobal>

class CScanSite;
class CTextLine;

// Which words the spelling checker asks for besides the text of a page: words
// in code, in comments and in strings, as the user's spelling options say.
struct CSpellingOptions {
    bool checkCode = false;
    bool checkComments = false;
    bool checkStrings = false;
};

// The kind of the colour class of the run that covers the column of a
// coloured line; a run boundary belongs to the run that ends there.
quint32 ColorKindAt(CTextLine& line, int column);

// The next word of an HTML-family page for the spelling checker: from the
// position, characters that are not letters are passed over, and a
// character reference ("&amp;", "&#160;") as a whole; the word runs to the
// next word delimiter. The text between tags is always offered; a word inside
// a tag, a script or a server block, a comment or a string only as the
// options say, decided by the tag in effect at the word and by the colour
// class of the run under its second character. The position is moved to the
// word's start and its length answered; 0 at the document end. The site's
// lines must be coloured (scanned) up to the words looked at. UI thread only.
int NextHtmlSpellWord(CScanSite& site, CTextPos& position, const CSpellingOptions& options);
