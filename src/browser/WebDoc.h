#pragma once

#include "documents/Document.h"
#include "documents/SaveKind.h"
#include "documents/SaveLoopClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <optional>

class CWebEdit;

// The document of a file that a web page edits (a script-defined kind whose
// editor is a page): it keeps the file's identity on disk (path, title,
// modified mark, time stamp, read-only state) but not its content. Saving
// and reloading go through the page (CWebEdit::SavePage, ReloadPage); a
// change made outside the program is offered to the page as a reload, and a
// change of the read-only state is the page's to accept. An automatic save
// leaves the document marked modified until a manual one; a copy of the file
// as last confirmed waits in the Temp folder meanwhile. UI thread only.
class CWebDoc : public CDocument, public CSaveLoopClient {
public:
    static const platform::RuntimeClass classCWebDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCWebDoc; }

    CWebDoc() = default;
    ~CWebDoc() override;

    void SetPathName(const QString& path, bool addToRecent) override;
    bool IsModified() const override { return ModifiedFlag() || m_autoSaved; }
    void SetModifiedFlag(bool modified) override;
    bool OnOpenDocument(const QString&) override { return true; }
    // The page writes the file under `path`; what follows a save is Save's.
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    // The generic document's entry points, all through Save. DoSave: a path
    // that is empty or has no folder asks for a name.
    bool DoFileSave() override { return Save(SaveKind::User); }
    bool DoSave(const QString& path, bool replace) override
    {
        return Save(replace ? SaveKind::As : SaveKind::Copy, path);
    }
    bool SaveFromLoop(bool automatic) override
    {
        return Save(automatic ? SaveKind::Automatic : SaveKind::User);
    }
    // Polls the file's read-only state (as the preferences say) while the page shows.
    void OnIdle() override;

    // The one save of the file, through the page: false when it did not
    // happen (refused, failed, cancelled). Done without writing: a named,
    // unmodified document, and an automatic save of a file that is read-only
    // or not there. A user's save of a file read-only on disk is refused with
    // a message and offers a new name. The steps after a save of the
    // document's own file run once, in order: the modified mark, the file's
    // time, the copy of the file as saved and the status line (not for an
    // automatic save), then the scripts' post-save event.
    bool Save(SaveKind kind, const QString& path = QString());
    // Looks at the file on disk: a new read-only state goes to the page, a
    // newer file is reloaded (at once with `reloadNow`, else as the
    // preferences say or the user chooses). True when the page reloaded it.
    bool CheckOutsideChange(bool reloadNow);
    // Closes the page before the program closes its windows; always true.
    bool PrepareToClose();
    // Records the file's last write as the document's own: a later one is a change from outside.
    void RecordFileTime();
    bool IsReadOnlyOnDisk() const;
    bool IsReadOnly() const noexcept { return m_readOnly; }
    // Saved under its own path at least once since it was opened.
    bool IsSavedOnce() const noexcept { return m_savedOnce; }
    // The copy of the file as it was on disk after it was opened, reloaded
    // or saved by the user; empty when there is none.
    const QString& TemporaryCopy() const noexcept { return m_temporaryCopy; }

private:
    // Marks the document as in use for the lifetime of a save or a look at
    // the file, which call into the page and carry on after it answers.
    class CInUse {
    public:
        explicit CInUse(CWebDoc& document) noexcept
            : m_document(document)
        {
            ++m_document.m_inUse;
        }
        ~CInUse() { --m_document.m_inUse; }
        CInUse(const CInUse&) = delete;
        CInUse& operator=(const CInUse&) = delete;

    private:
        CWebDoc& m_document;
    };

    CWebEdit* FirstWebEdit() const;
    // Where a save writes: `path` for Save As and Copy, else the document's
    // name; asked of the user where that is empty or has no folder. Nothing
    // when the user cancelled.
    std::optional<QString> SaveTarget(SaveKind kind, const QString& path);
    // The page wrote the document's own file, under `path` (a new name after Save As).
    void NoteSavedOwnFile(const QString& path, bool automatic);
    // A close asked for while the document or one of its pages is in use (a
    // page function that closes its own page): it happens once the use is over.
    bool DefersClose();
    // Whether any of the document's pages is inside a call to the program,
    // or the program waits on it.
    bool AnyPageBusy() const;
    void ClosePageOnce();
    void UpdateTitle();
    void Reload(CWebEdit& view);
    // Replaces the temporary copy by one of the file as it is now (none for
    // a read-only file, or while automatic saving is off).
    void MakeTemporaryCopy();
    void DeleteTemporaryCopy();
    // Tells the scripts that the file at `path` was written.
    void FirePostSave(const QString& path, bool automatic) const;

    bool m_pageClosed = false;
    int m_inUse = 0; // saves and looks at the file in progress
    bool m_closePending = false; // a deferred close is waiting
    bool m_autoSaving = false; // the page writes for an automatic save
    bool m_autoSaved = false; // the last save was automatic; counts as modified
    bool m_readOnly = false; // the file's read-only state as last recorded
    bool m_savedOnce = false;
    QDateTime m_fileTime; // the file's last write as last recorded; invalid when none
    QString m_temporaryCopy;
    QElapsedTimer m_lastPoll; // the last idle look at the read-only state
};
