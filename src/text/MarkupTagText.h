#pragma once

#include <QString>

class CSyntaxTag;

// What a markup tag of an editor's tag chain is called in the answers
// scripts get: "%" and its directive characters for a server block, "?" and
// a name, "!" and its letters ("!DOCTYPE", "!--"), "/" and a name for an end
// tag, else the element's name; empty for a tag whose line text is no markup
// at all. User-interface thread (it reads the tag's line).
QString MarkupTagText(const CSyntaxTag& tag);
