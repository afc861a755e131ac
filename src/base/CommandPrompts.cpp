/*
 * Keeps the prompt texts of built-in commands in one compile-time table and answers lookups by
 * command id. The table is checked for id order while the program is built, and the search depends
 * on that order. One function hands out a view of the table for callers that walk it, the other
 * turns a single id into a QString. The data is constant, so neither function needs a lock or any
 * set-up call.
 */
#include "base/CommandPrompts.h"

#include <algorithm>

namespace {

// By command id, so that a lookup is a binary search.
constexpr CCommandPrompt Prompts[] = {
    { 313, u"Open this document in the visual editor" },
    { 347, u"Paste and auto indent" },
    { 32840, u"Indent block of lines" },
    { 32841, u"Unindent block of lines" },
    { 32910, u"Compile - Syntax Check" },
    { 32920, u"Stop debugging" },
    { 40050, u"Help" },
    { 40062, u"Find in files..." },
    { 40066, u"Find next" },
    { 40067, u"Find previous" },
    { 40070, u"Configure tools" },
    { 40075, u"Show command line info when commands are run" },
    { 40091, u"Run browser" },
    { 40132, u"Check Syntax" },
    { 40167, u"Trace executing scripts" },
    { 40180, u"Displays help for active editor" },
    { 40215, u"Find - replace next" },
    { 40242, u"Copy output sent to the output panel to this Window" },
    { 40243, u"Copy selection/contents to the output panel now" },
    { 40244, u"Copy output sent to this window to the output panel" },
    { 40254, u"Set/Clear breakpoint" },
    { 40255, u"Dump state" },
    { 40256, u"Run to caret" },
    { 40257, u"Step out of current method" },
    { 40258, u"Step into method" },
    { 40259, u"Step" },
    { 40262, u"Move up stack" },
    { 40263, u"Move down stack" },
    { 40264, u"Continue" },
    { 40265, u"Update Code Folding" },
    { 40267, u"Clear Code Folding" },
    { 40342, u"Move tab to the beginning position" },
    { 40343, u"Move tab to the end position" },
    { 40344, u"Move tab to the next position" },
    { 40345, u"Move tab to the previous position" },
    { 40346, u"Sort tabs" },
    { 40353, u"Check spelling" },
    { 40356, u"Spell check options" },
    { 40358, u"Save contents when quitting" },
    { 40362, u"Locate the active editor in the active workspace tab" },
    { 40367, u"Show the active editor in the class tab view" },
    { 40405, u"Insert clipboard HTML contents" },
    { 40410, u"Paste the HTML code and content copied to the clipboard from a browser." },
    { 40411,
        u"Paste the context HTML code plus the HTML code and content copied to the clipboard from a "
        u"browser." },
    { 40415, u"Use this command to manage search places (e.g., @MyProjects)" },
    { 40520, u"Enable or disable file types" },
    { 57602, u"Close the active document." },
    { 57603, u"Save the active document" },
    { 57604, u"Save the active document with a new name." },
    { 57611, u"Save a copy of the active document with a new name." },
    { 57632, u"Erase the selection" },
    { 57634, u"Copy the selection and put it on the Clipboard" },
    { 57635, u"Cut the selection and put it on the Clipboard" },
    { 57636, u"Find the specified text in the front window" },
    { 57637, u"Insert Clipboard contents" },
    { 57641, u"Replace specific text with different text" },
    { 57642, u"Select the entire document" },
    { 57643, u"Undo the last action" },
    { 57644, u"Redo the last action" },
};

// Neighbours are compared by id with a strict less-than, so an entry with a smaller id than the
// one before it fails the check: 40411 placed ahead of 40410 would stop the build. Two entries
// with the same id would pass, and the lookup would then find the first of them.
constexpr bool InIdOrder()
{
    return std::is_sorted(std::begin(Prompts), std::end(Prompts),
        [](const CCommandPrompt& a, const CCommandPrompt& b) { return a.id < b.id; });
}
static_assert(InIdOrder(), "the prompts are kept in command id order");

} // namespace

// The span points into the static array, so it stays valid for the whole run and the caller must
// not free the texts.
std::span<const CCommandPrompt> CommandPromptTable()
{
    return Prompts;
}

QString CommandPrompt(int id)
{
    // Finds the first entry whose id is not less than the wanted one, which need not be a match.
    const auto found = std::lower_bound(std::begin(Prompts), std::end(Prompts), id,
        [](const CCommandPrompt& prompt, int wanted) { return prompt.id < wanted; });
    // An id without a prompt lands on its next larger neighbour, as 314 lands on 347, so the ids
    // are compared again. An id above 57644 gives the end position, which has to be tested before
    // it is dereferenced.
    return found != std::end(Prompts) && found->id == id ? QString::fromUtf16(found->text) : QString();
}
