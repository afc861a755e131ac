#pragma once

class CSourceEdit;

// The indentation commands of a source editor: Indent and Unindent of whole
// lines, Reformat (every chosen line re-indented by the language, or by the
// kind's script), Paste Indent and the Smart Keys preferences. Reformat and
// Paste Indent count as a script call while they run, so that every line
// they change lands in one undo group that a single Undo takes back. Made
// for one command over a view; UI thread only.
class CEditorIndentCommands {
public:
    explicit CEditorIndentCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // The selection starts a line and is not empty, and the text may be edited.
    bool CanShiftLines() const;
    // Indent or Unindent: the lines of the selection, its last row included
    // when the selection ends at the start of a row.
    void ShiftLines(bool right);
    // Re-indents lines through the kind's reformat script, else line by line
    // by the language: the selected lines, else first..last when first <
    // last, else the whole document. One undo step named "Reformat"; false
    // when nothing changed or the text may not be edited.
    bool Reformat(int firstLine, int lastLine);
    // Auto Indent: automatic indentation off, or back to the kind's own mode.
    void ToggleAutoIndent();
    // Paste, then (in the smart modes) re-indent the pasted lines: one undo step.
    void PasteIndent();
    // Smart Keys...: the smart-key preferences script, told which kind the
    // editor is (its extension). Enabled while "Smart Keys Active" is on.
    void OpenSmartKeys();

private:
    bool ReformatLines(int firstLine, int lastLine);
    // The kind's post-reformat script; its answer.
    bool PostReformat();

    CSourceEdit& m_view;
};
