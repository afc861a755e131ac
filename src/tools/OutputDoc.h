#pragma once

#include "documents/SourceDoc.h"
#include "platform/TextCodec.h"
#include "tools/OutputText.h"

#include <QString>

// The document of one output text, created by class through the output
// template when a ".output" file is opened in an editor window. Output lands
// at the end through its COutputText and never counts as an unsaved change. A changed document that receives
// a copy of all output (an edit of it in the output copy list) is saved without asking. The file's existence
// is the "Auto Save" setting. UI thread only.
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

    COutputText& OutputText() noexcept { return m_output; }
    const COutputText& OutputText() const noexcept { return m_output; }

private:
    COutputText m_output { TextModel() };
    QString m_path;
    platform::TextFormat m_fileFormat;
    QString m_fileLineEnd = QStringLiteral("\n");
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
