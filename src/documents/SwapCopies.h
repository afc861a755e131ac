#pragma once

#include "documents/SwapWrite.h"
#include "platform/FileResult.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <future>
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
// One write runs at a time, and the pass after it looks at what it left
// undone: a copy or an index that could not be written (a full disk, a
// folder taken away or in the way) is written again at each pass until it
// is, with no further typing, and a folder taken away is made again with its
// lock. The status bar says once that unsaved text is not being copied and
// why, and once that it is again.
//
// UI thread, but for the writing, which works on copies of the texts.
class CSwapCopies : public QObject {
public:
    CSwapCopies(QString root, std::chrono::milliseconds interval, QObject* parent = nullptr);
    ~CSwapCopies() override;
    CSwapCopies(const CSwapCopies&) = delete;
    CSwapCopies& operator=(const CSwapCopies&) = delete;

    // Takes what changed since the pass before, and what the last write could
    // not write; the timer runs it. While a write runs, the pass waits for its end.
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

    // Makes the session's folder and takes its lock, unless it holds them;
    // the failure is the sentence for the status bar.
    platform::FileResult MakeFolder();
    // A folder whose lock went since the pass before went with its copies:
    // each is taken again, and the folder made again, at this pass.
    void NoticeLostFolder();
    // Takes up what the write that ended left undone; false while it runs.
    bool CollectWrite();
    void StartWrite(CSwapWrite write);
    // Tells the status bar when copying stops (`failure`, the sentence) or
    // starts again (empty), once for each change.
    void Announce(const QString& failure);
    // Whether the folder's index names the document's copy and the copy holds its text.
    bool HoldsCurrentCopy(const CSourceDoc& document) const;
    void ReleaseLock();
    void RemoveFolder();

    QString m_root;
    QString m_folder; // chosen at the first copy; kept when the folder is taken away, to be made again
    int m_lockFd = -1; // held while the folder is there with its lock
    int m_nextNumber = 1;
    std::map<const CSourceDoc*, CKept> m_kept;
    std::set<const CSourceDoc*> m_edited; // their copy on disk is not their text: changed, or not written
    bool m_indexStale = false; // the last write could not write the index
    bool m_passDue = false; // a pass came while a write ran: it runs when the write ends
    QString m_failure; // what the status bar was told fails; empty while the copies are written
    QTimer* m_timer;
    std::unique_ptr<QThreadPool> m_writer; // one thread: writes land in the order they were taken
    std::future<CSwapWritten> m_written; // the write started last, until a pass takes up its outcome
};
