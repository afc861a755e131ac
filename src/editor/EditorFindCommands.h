#pragma once

#include "documents/SourceDocClient.h"
#include "editor/RowPos.h"
#include "editor/TextSearch.h"
#include "text/TextPos.h"

#include <QString>

class CEditorsFindReplaceDialog;
class CSourceEdit;
class CTextReplace;
struct CReplaceQuery;
struct CSearchRange;

// What a view remembers between its find and replace commands.
struct CFindState {
    // Where the last find through the dialog, or the last Replace All, started.
    struct CFoundAt {
        CRowPos row;
        CTextPos line;
    };
    bool fromSelection = false; // the selection is the match the last find made
    CFoundAt foundAt;
};

// The find and replace commands of a source editor: the dialog, Find Next
// and Find Previous, Replace Next and Replace All. Every search reads the
// program's find settings; a search that runs off the end (or the start) of
// the document says so, runs the notice script and wraps around once; one
// that finds nothing at all gives the not-found notice. A search the
// expression engine gives up on ends the command where it stands: the
// selection and the caret stay as they were, and the output panel says why.
// The replacements let CTextReplace change the document for the view; each
// is one "Replace" record, and a Replace All is one group that a single Undo
// takes back whole. Made for one command over a view, whose CFindState it
// reads and keeps; UI thread only.
class CEditorFindCommands {
public:
    using CFoundAt = CFindState::CFoundAt;

    explicit CEditorFindCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    void OpenDialog(bool findOnly);
    // The dialog's Find Next, Replace or Replace All button.
    void OnDialogRequest(CEditorsFindReplaceDialog& dialog);
    void FindNext();
    void FindPrevious();
    // The Activate... commands: bring the view forward, then run the find or replace.
    void ActivateThenRun(int command);
    bool CanReplace() const;
    void ReplaceNext();
    // Replace All from the find settings, without the dialog.
    void ReplaceAllAgain();
    // Replaces the selection (a match) and selects the next match; false when
    // nothing was replaced.
    bool ReplaceMatch(const CReplaceQuery& query, SearchDirection next);
    // Every match in the scope the selection gives, as one undo step; the count.
    int ReplaceAll(const CReplaceQuery& query);
    void NotifyNotFound(const QString& item);
    // A selection made by the mouse becomes the find text, where the preference asks for it.
    void AutoUpdateFindWhat(const QString& word);

private:
    void FindFromDialog(CEditorsFindReplaceDialog& dialog);
    void FindNextOrPrevious(bool forward);
    void SelectFoundRange(const CSearchRange& range);
    void ReplaceAllFromDialog(CEditorsFindReplaceDialog& dialog);
    // Replacing in the document for the view, with the smart replacement of its kind.
    CTextReplace Replacer(const CReplaceQuery& query);
    // With Smart Replace on, the replacement the kind's (else the program's)
    // onReplace script gives for the match; else the replacement.
    QString SmartReplacement(CTextRange match, const QString& replacement);

    CSourceEdit& m_view;
};
