#pragma once

// Registers the maker of the colouring hook of template-configured kinds: a
// keyword expression's match is handed to the kind's "onSyntaxColor.script"
// (OnEvent with the editor, a find-data object holding the word and where it
// starts, and the line's text), whose answer colours the match: an
// association of a colour-class name and a length, or an array of such. A
// missing script, stopped scripting, a failed call or any other answer leaves
// the word to the keyword map. UI thread.
void RegisterSyntaxColorScripts();
