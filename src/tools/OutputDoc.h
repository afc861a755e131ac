#pragma once

#include "documents/SourceDoc.h"
#include "platform/TextCodec.h"

#include <QString>
#include <vector>

// The document of one output text, created by class through the output
// template when a ".output" file is opened in an editor window. Output lands
// at the end through AppendAtEnd and never counts as an unsaved change; the
// modified flag is a plain flag. A changed document that receives a copy of
// all output (an edit of it in the output copy list) is saved without asking.
// The file's existence is the "Auto Save" setting. UI thread only.
class COutputDoc : public CSourceDoc {
public:
    static const platform::RuntimeClass classCOutputDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCOutputDoc; }

    COutputDoc() = default;

    void SetModifiedFlag(bool modified) override;
    bool SaveModified() override;

    // The ".output" file this text belongs to (empty: none) and its title.
    void BindFile(const QString& path);
    // The bound file, else the file the document was opened from.
    const QString& FilePath() const noexcept { return m_path.isEmpty() ? GetPathName() : m_path; }
    // Replaces the text with the file's; a missing file leaves the text empty.
    // Gives a message when the file exists but cannot be read.
    QString LoadFile();
    // Writes the text when the file exists; a message when writing failed,
    // the old file then stays as it was.
    QString SaveIfAutoSaved() const;
    bool IsAutoSaved() const;
    // Creates the empty file (its folder too) or deletes it; false on failure.
    bool SetAutoSaved(bool on);

    // The whole text with LF between lines.
    QString PlainText() const;
    // The position after the last character.
    CTextPos End() const;
    // Inserts at the end, CR, LF, CR LF and LF CR breaking lines; each touched
    // line's data offset becomes its length, so what is typed after it can be
    // told from the output. A LF that completes a CR the text before ended
    // with adds no line. Answers the new end.
    CTextPos AppendAtEnd(QStringView text);
    // Deletes the whole text without an undo record; the undo history goes too.
    void ClearText();
    // True when the text is a single empty line.
    bool IsEmpty() const;

    // The text appended next was written by a command run in `folder` (empty:
    // by none); relative file names in its lines are read against it.
    void NoteCommandFolder(const QString& folder);
    // The folder of the command that wrote a line (empty: none).
    QString CommandFolderOfLine(int line) const;

private:
    struct CFolderMark {
        int line; // the first line written in `folder`
        QString folder;
    };
    // In line order; a mark where the writing command's folder changed.
    std::vector<CFolderMark> m_folderMarks;
    QString m_path;
    platform::TextFormat m_fileFormat;
    QString m_fileLineEnd = QStringLiteral("\n");
    // The last text appended ended in CR: a LF at the start of the next one
    // completes that line break instead of starting another line.
    bool m_endedWithCr = false;
    // The file could not be read: it is never overwritten with what the tab shows.
    bool m_loadFailed = false;
};

// The document of a tab of the output panel: none of the user's documents
// (out of the lists of live documents), created empty, never asks to be
// saved. Editor windows opened on it (New Window) show the tab's own text;
// closing them leaves the text to the tab. Its text is written back to the
// bound file at shut-down only when the file exists.
class COutputPanelDoc : public COutputDoc {
public:
    COutputPanelDoc();

    bool SaveModified() override { return true; }
    // Closes the editor windows on the text; the tab keeps it.
    void OnCloseDocument() override;
};
