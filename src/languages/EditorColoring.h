#pragma once

#include <memory>

class CSourceEdit;
class CSyntaxTag;

// How editor views colour their documents: the root scanner of a document
// by its editor's language (the template's view class in the language
// table), else the generic scanner configured from the document template
// with the kind's keyword map; and the colour classes' names and keyword
// kinds for the editor's messages. Registered with the editor at start-up.
// UI thread only.
void RegisterEditorColoring();
std::unique_ptr<CSyntaxTag> MakeDocumentRootTag(CSourceEdit& view);
