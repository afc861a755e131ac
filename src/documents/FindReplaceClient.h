#pragma once

class CEditorsFindReplaceDialog;

// A window that the find dialog works for: an editor or browser view. It gets
// every request of the dialog (Find Next, Replace, Replace All, the dialog
// closing) and reads the dialog's state from it.
class CFindReplaceClient {
public:
    virtual ~CFindReplaceClient() = default;
    virtual void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) = 0;
};
