#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class CEditorsDoc;

// One copy of changes that were not saved when a session ended.
struct CSessionBackup {
    QString copy; // the copy's file
    QString document; // the file the document belonged to; empty for one never saved
    QString name; // what the user knew the document as: its path, or "Text1.txt"
    QDateTime backedUp;
};

// The copies of unsaved changes that the program makes when a session ends
// without the user (a termination signal, the end of the desktop session),
// under "<Data>/Backup". Each session writes into a folder of its own that
// did not exist before, beside an index ("Backups.ini") that says which
// document each copy belongs to, so no copy ever replaces another. The copies
// wait there until the next start offers them back and the user opens or
// discards them; a copy of a named file goes as soon as that file is saved
// normally. Copies found without an index (made by an older program, or by a
// script into the same folder) are offered too, under their names in the
// folder. The folder of a session that keeps its copies while it runs (see
// CSwapCopies) is left alone while that session lives, and offers only what
// its index names. UI thread only.
class CSessionBackups {
public:
    explicit CSessionBackups(QString root);
    // The copies' folder of the running program: "<Data>/Backup".
    static CSessionBackups OfDataFolder();
    const QString& Root() const noexcept { return m_root; }

    // Copies every changed document into a new session folder; the folder,
    // or empty when no document had changes.
    QString BackUpChangedDocuments(const std::vector<CEditorsDoc*>& documents) const;
    // The copies waiting, oldest session first.
    std::vector<CSessionBackup> Pending() const;
    // Deletes a copy and its index entry; emptied folders go too.
    bool Discard(const CSessionBackup& backup) const;
    // Discards the copies of a document file (it was just saved).
    void ForgetCopiesOf(const QString& documentPath) const;
    // A name for a new session's folder that no folder has yet.
    QString NewSessionFolder() const;

    // The index in each session's folder.
    static constexpr QStringView IndexName = u"Backups.ini";

private:
    void RemoveEmptyFolders(QString folder) const;

    QString m_root;
};
