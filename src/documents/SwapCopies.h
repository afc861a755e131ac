#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <set>

class CSourceDoc;
class QThreadPool;
class QTimer;

// Keeps the unsaved text of every changed document on disk while the program
// runs, so that a process ended without warning (SIGKILL, a power cut) loses
// at most the last few seconds of typing. The copies go into a folder of the
// session backups' root (see CSessionBackups) with the same index, so the
// next start offers them as it offers those of an ended session; the user's
// own files are never written.
//
// A pass every `interval` takes the text of each document changed since the
// pass before, and a save runs a pass at once; a worker thread writes it, each copy and then the index
// replaced whole and synced, so a key press never waits for the disk. A copy
// goes once its document is saved, closed or back to its saved text, and a
// clean exit removes the folder. The folder holds a lock (flock, released by
// the kernel however the process ends) for as long as its session runs: no
// other start offers or discards the copies of a session that is alive.
//
// UI thread, but for the writing, which works on copies of the texts.
class CSwapCopies : public QObject {
public:
    CSwapCopies(QString root, std::chrono::milliseconds interval, QObject* parent = nullptr);
    ~CSwapCopies() override;
    CSwapCopies(const CSwapCopies&) = delete;
    CSwapCopies& operator=(const CSwapCopies&) = delete;

    // Takes what changed since the pass before; the timer runs it.
    void Pass();
    // Blocks until everything taken so far is written.
    void WaitForWriter();
    // A document's text reached its file: the running session's copy of it
    // goes at once rather than at the next pass.
    static void DocumentWasSaved();
    // Writes the document's copy now and waits for it: true once the running
    // session's folder holds its text under its index, which is when another
    // copy of that text may go. False when no keeper runs or the copy could
    // not be written.
    static bool KeepNow(const CSourceDoc& document);
    // The document's text changed; cheap, as it runs on every key press.
    static void NoteEdited(const CSourceDoc& document);
    // The session's folder; empty until the first copy.
    const QString& Folder() const noexcept { return m_folder; }

    // The lock file that marks a folder of these copies.
    static constexpr QStringView LockName = u"Session.lock";
    // Whether the folder holds these copies, of any session.
    static bool IsSwapFolder(const QString& folder);
    // Whether the folder's session still runs (its lock is held).
    static bool IsLiveFolder(const QString& folder);
    // Removes folders of ended sessions that no longer index any copy.
    static void RemoveEmptySwapFolders(const QString& root);

private:
    struct CKept {
        QString file; // the copy's name in the folder
    };

    bool MakeFolder();
    // Whether the folder's index names the document's copy and the copy holds its text.
    bool HoldsCurrentCopy(const CSourceDoc& document) const;
    void RemoveFolder();

    QString m_root;
    QString m_folder;
    int m_lockFd = -1;
    int m_nextNumber = 1;
    std::map<const CSourceDoc*, CKept> m_kept;
    std::set<const CSourceDoc*> m_edited; // changed since their copy was taken
    QTimer* m_timer;
    std::unique_ptr<QThreadPool> m_writer; // one thread: writes land in the order they were taken
};
