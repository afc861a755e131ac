#pragma once

// Registers the maker of the colouring hook of template-configured kinds: a
// keyword expression's match is handed to the kind's "onSyntaxColor.script"
// (OnEvent with the editor, a find-data object holding the word and where it
// starts, and the line's text), whose answer colours the match: an
// association of a colour-class name and a length, an array of such, or a
// custom meta tag, which opens a region whose start object colours it line by
// line (an element of length 0 ends it) and whose end object is asked when
// the region's lines are indented. A missing script, stopped scripting, a
// failed call or any other answer leaves the word to the keyword map. UI thread.
void RegisterSyntaxColorScripts();
