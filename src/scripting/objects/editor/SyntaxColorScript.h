#pragma once

#include <memory>

class CEditorMultiDocTemplate;
class CSourceDoc;
class CSyntaxColorHook;

// The colouring hook of a template-configured kind's document: a
// keyword expression's match is handed to the kind's "onSyntaxColor.script"
// (OnEvent with the editor, a find-data object holding the word and where it
// starts, and the line's text), whose answer colours the match: an
// association of a colour-class name and a length, an array of such, or a
// custom meta tag, which opens a region whose start object colours it line by
// line (an element of length 0 ends it) and whose end object is asked when
// the region's lines are indented. A missing script, stopped scripting, a
// failed call or any other answer leaves the word to the keyword map. The
// languages' links make it. UI thread.
std::shared_ptr<CSyntaxColorHook> MakeScriptSyntaxColorHook(
    const CEditorMultiDocTemplate& kind, CSourceDoc& document);
