#pragma once

#include "documents/EditorsDoc.h"
#include "documents/TextModel.h"
#include "platform/TextCodec.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CTextWriter;

// The document of every text file that opens in a source editor: the
// file's identity and format (encoding, line ends, code page), loading,
// saving, reloading, locks, side files and the file-state commands. It owns
// one CTextModel, which holds the text and everything that follows it (lines,
// colouring, markers, folds, undo, clients, edits): code that only needs the
// text works on the model. Loading and saving are in SourceDoc.cpp and
// SourceDocSave.cpp, reloading and the file-state commands in
// SourceDocReload.cpp. UI thread only.
class CSourceDoc : public CEditorsDoc {
public:
    static const platform::RuntimeClass classCSourceDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSourceDoc; }

    CSourceDoc();
    // Output documents: the file's read-only flag, editing the opposite.
    explicit CSourceDoc(bool readOnly);
    ~CSourceDoc() override;

    CTextModel& TextModel() noexcept { return *m_text; }
    const CTextModel& TextModel() const noexcept { return *m_text; }
    // The whole text with the document's line breaks, as a save would write it
    // (before encoding).
    QString Text() const;
    // The same with the edits a view holds stored (CDocumentView::UnstoredText):
    // what a copy for safety keeps. Nothing of the document changes.
    QString TextWithViewEdits() const;
    // What a view holds unstored changed: the title's mark follows, and the
    // copy for safety is taken again.
    void ViewEditsDidChange();

    // ---- CDocument and CEditorsDoc ----
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    bool Save(SaveKind kind, const QString& path = QString()) override;
    bool LoadFile(const QString& path, LoadMode mode) override;
    bool WriteCopy(const QString& path) override;
    int GetLineEndMode() const override { return m_lineEndMode; }
    void SetLineEndMode(int mode) override;
    void Preprocess() override;
    bool CheckOutsideChange(bool force) override { return ReloadChangedFile(force); }
    // The modified flag is the text's undo history's: modified exactly when
    // the text is not the text last saved.
    bool ModifiedFlag() const noexcept override;

    // A new document not loaded from a file (templates, output, popups).
    bool InitNewDocument();

    // ---- how the file was stored ----
    const platform::TextFormat& TextFormat() const noexcept { return m_textFormat; }
    void SetTextFormat(const platform::TextFormat& format) noexcept { m_textFormat = format; }
    bool EndsWithLineEnd() const noexcept { return m_endsWithLineEnd; }
    void SetEndsWithLineEnd(bool on) noexcept { m_endsWithLineEnd = on; }
    // The line break of the line-end mode, as the ASCII it is.
    const char* LineEndBytes() const noexcept;
    int CodePage() const noexcept { return m_codePage; }
    // The code page the text is read and saved in: the one chosen, else the
    // file's own.
    int EffectiveCodePage() const noexcept;
    // One empty line, no markers or folds (unless the document is busy
    // reading, saving or closing); a script's cached copy of the file goes.
    void ResetContents();
    // A checksum of the text and the write times of the related files.
    quint32 ComputeTextCrc() const;
    QStringList& RelatedFiles() noexcept { return m_relatedFiles; }

    // ---- reload and file-state commands (SourceDocReload.cpp) ----
    static constexpr int ReadOnlyCommand = 346;
    static constexpr int EditFileCommand = 40339;
    static constexpr int LockFileCommand = 40340;
    static constexpr int AutoReloadCommand = 40341;
    static constexpr int SendMailCommand = 57612;
    // The file-state commands, as the views pass them on.
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    bool ReloadChangedFile(bool force);
    bool ReloadFromDisk();
    // Reads and saves the file in the code page from now on; asks whether to
    // read it again in it at once.
    void SetCodePage(int codePage);
    bool AutoReload() const noexcept { return m_autoReload; }
    void OnEditFile(); // 40339
    void OnLockFile(); // 40340
    std::optional<bool> IsLockCommandEnabled() const;
    void OnAutoReload(); // 40341
    void OnReadOnly(); // 346
    // The file as a mail attachment, through the desktop's mail program.
    void OnSendMail(); // 57612
    static bool IsMailAvailable();

protected:
    bool ReadContents(const QString& path, CByteSource& bytes) override;
    void StoreModified(bool modified) override;

private:
    class CTextHost;
    // Turns decoded bytes into lines (one load, no side files); false with the
    // reason when the text cannot be held.
    bool BuildFromBytes(const QString& path, CByteSource& bytes, bool repair, bool reread);
    // The kind's configure-editor script, told of the editor and of the
    // file's first characters, which the bytes give in the format they were read in.
    void RunConfigureEditorScript(CByteSource& bytes, const platform::TextFormat& format);
    // What writes the text to `path` as this document stores it.
    CTextWriter Writer(const QString& path) const;
    // ---- the steps of a save (SourceDocSave.cpp) ----
    // Whether a save under the document's own name leaves the file alone: a
    // document whose editing was switched off keeps it as it is.
    bool LeavesUnchanged(SaveKind kind) const;
    // Whether a save under the document's own name has anything to write.
    bool NeedsSaveUnderOwnName(SaveKind kind);
    std::optional<QString> SaveTarget(SaveKind kind, const QString& path);
    // Probe, format and safe write; the format written, or nothing (the user
    // was told, unless the save is automatic).
    std::optional<platform::TextFormat> WriteFile(const QString& path, SaveKind kind);
    void NoteSavedUnderOwnName(SaveKind kind, bool changedSinceBackup);
    void TellProgramOfSavedFile(const QString& path);
    void DropFoldingAfterMismatch(const QString& path, bool reread);
    int ViewTabWidth() const;

    bool m_autoReload = false;
    bool m_endsWithLineEnd = false;
    int m_lineEndMode = 1; // 0 CR LF, 1 LF, 2 CR
    int m_codePage = 0;
    QStringList m_relatedFiles;
    platform::TextFormat m_textFormat;
    // Before the text, which refers to it.
    std::unique_ptr<CTextHost> m_textHost;
    std::unique_ptr<CTextModel> m_text;
};
