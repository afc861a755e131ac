/*
 * Holds the wording as constant views on string literals, which live as long as the program, so a
 * view can be kept or passed on without copying. A caller fills the numbered places before showing
 * a text; the fragments for a failed page process are made to go inside another text.
 */
#pragma once

#include <QStringView>

// The texts that the browser views show or hand to pages, in one place.
// Messages that take arguments use %1, %2 ... (QString::arg).
namespace browsertext {

inline constexpr QStringView BadRequest = u"The page sent a request the program does not understand.";
inline constexpr QStringView ObjectGone = u"The program object is no longer available to this page.";
inline constexpr QStringView UnknownName = u"Object doesn't support this property or method: '%1'";
// The 0x is already in the text, so %2 takes bare hexadecimal digits: 80004005 gives
// "(0x80004005)".
inline constexpr QStringView CallFailed = u"The call of '%1' failed (0x%2).";
inline constexpr QStringView UnsupportedValue = u"This kind of value cannot be passed to the program.";
inline constexpr QStringView NotAvailable = u"window.external is not available to this page.";
inline constexpr QStringView AnchorNotFound = u"The element \"%1\" was not found in this page.";
inline constexpr QStringView SetUrlPrompt
    = u"Enter a new initial url or enter an empty url to use the computed url.";
inline constexpr QStringView PageBusy = u"The page is busy and cannot be called now.";
inline constexpr QStringView PageNotAnswering = u"The page did not answer in time.";
// The neighbouring literals join into one text, so the space that ends the first line must stay.
// %1 is the editor's name.
inline constexpr QStringView SaveFunctionGaveNothing
    = u"Error: the File_Save(path, autoSave) function in custom editor \"%1\" did not return a result. "
      u"File_Save() must return true if it saved the file and false otherwise";
// Worded as a question, unlike the refusals below, so it needs a dialog that offers a choice.
inline constexpr QStringView SourceChangedMeanwhile
    = u"The source of this page changed after the visual page was loaded. Store the visual edits anyway?";
inline constexpr QStringView NoBodyToStore
    = u"The visual edits cannot be stored: the source has no <body> tag to store them into.";
inline constexpr QStringView ServerBlockInEdit
    = u"The visual edits cannot be stored: they reach a server block of the source, whose code the visual "
      u"page shows only as text.";
// The markup comment closes itself, so whatever is written after this note is ordinary markup
// again and not part of the comment.
inline constexpr QStringView UnstoredPageNote
    = u"<!-- The visual view's page, whose edits could not be stored into the source above: -->";
inline constexpr QStringView StoreGotNoAnswer
    = u"The visual edits cannot be stored: the page did not answer in time.";
inline constexpr QStringView ShownReadOnlyNoBody
    = u"This page is shown read-only: its source has no <body> tag, so nothing changed here could be "
      u"stored. Edit the page in its source editor.";
// The percent signs in the server tags are not followed by a digit, so QString::arg does not take
// them for places to fill.
inline constexpr QStringView ShownReadOnlyServerBlock
    = u"This page is shown read-only: its body holds server code (such as <?php ... ?> or <% ... %>), which "
      u"this view shows only as text and could not store back. Edit the page in its source editor.";
// %1 is the page's path and %2 the folder the answer applies to, which covers the other pages in
// it too.
inline constexpr QStringView TrustPageFolder
    = u"The page \"%1\" is opened as a program page: its scripts would run with full access to the program "
      u"and your files.\n\nRun scripts from the folder \"%2\"? Without that, the page is only shown and "
      u"its scripts cannot reach the program.";
inline constexpr QStringView NoHelpFunction = u"The function OnHelp does not exist in\n%1\n";
inline constexpr QStringView PathNotValid
    = u"The path \"%1\"\r\n is not valid. Use View/Edit Help Paths... dialog to set a valid path.";
// %1 takes one of the three fragments below, which therefore start in lower case and have no full
// stop.
inline constexpr QStringView PageNotShown
    = u"This page cannot be shown: the browser engine's page process %1.";
inline constexpr QStringView PageProcessCrashed = u"crashed";
inline constexpr QStringView PageProcessKilled = u"was stopped";
// Has a place of its own, to be filled before the fragment goes into PageNotShown: exit code 5
// gives "the browser engine's page process could not run (exit code 5)."
inline constexpr QStringView PageProcessFailed = u"could not run (exit code %1)";

} // namespace browsertext
