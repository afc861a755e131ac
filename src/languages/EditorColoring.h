#pragma once

#include "text/ColorRun.h"

#include <QString>
#include <memory>

class CSourceEdit;
class CSyntaxTag;

// How editor views colour their documents: the root scanner of a document
// by its editor's language (the template's view class in the language
// table), else the generic scanner configured from the document template
// with the kind's keyword map; and the colour classes' names and keyword
// kinds for the editor's messages. The editor reaches them through its
// links. UI thread only.
std::unique_ptr<CSyntaxTag> MakeDocumentRootTag(CSourceEdit& view);
QString ColorClassNameById(ColorClassId id);
bool IsKeywordFileClass(ColorClassId id);
