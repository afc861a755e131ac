#pragma once

#include <QStringView>

class CScanSite;
class CSyntaxTag;
class CTextLine;

// VBScript smart indentation: a line is classified by its first word (how
// far that line itself steps back and how far the lines after it step in),
// and a new line's level follows from the previous statement's line, with
// statements continued by " _". And the VBScript keyword token table that the
// page checker's lexer reads. Both tables are built once; UI thread for the
// indentation, any thread for the token table.

struct CVBScriptLineClass {
    int thisStep = 0; // added to the level of the line that starts with the word
    int nextStep = 0; // added to the level of the lines after it
    friend bool operator==(const CVBScriptLineClass&, const CVBScriptLineClass&) = default;
};

// The class of a line by its first word (in any case).
CVBScriptLineClass ClassifyVBScriptLine(QStringView text);

// The level of `line` inside the region of `regionTag` (null: a document
// without region), never below one level deeper than the region tag's line.
int ComputeVBScriptIndent(CTextLine* line, CSyntaxTag* regionTag, CScanSite* editor);

// The token number of a VBScript keyword (lower case), 0 for other words.
int LookupVBScriptKeyword(QStringView lowerCaseWord);
