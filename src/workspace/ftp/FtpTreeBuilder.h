#pragma once

#include "platform/inet/FtpConnection.h"
#include "workspace/tree/TreeBuilder.h"

#include <QDateTime>
#include <QString>
#include <vector>

// What an item of an FTP tab stands for: a remote folder or file.
struct CFtpItemRecord final : CTreeItemRecord {
    // A link, or an entry the server gave no kind for, that could be entered.
    bool linked = false;
    qint64 size = -1; // -1 for folders and when the server gave none
    QDateTime lastWriteTime; // invalid for folders and when the server gave none
};

// Fills an FTP tab's tree from one site of the FTP site list. The thread
// logs on (looking the site up each time, so an edit in the FTP Sites dialog
// counts at the next log-on), lists the site's initial folder under the
// root, then lists a folder when the user first expands it. Each wake-up
// (the interval elapsing, a refresh, a queued folder) first sends "NOOP" on
// the same control connection, logging on again once, silently, when the
// server dropped it; then either lists the queued folders or lists again
// every folder expanded so far and prunes what went. Entries the server gave
// no kind for are tried as folders and shown as linked folders when they can
// be entered. When the log-on fails (first or again) the text goes to the
// "FTP" output tab, the root is deleted and the thread ends. Paths are the
// server's absolute '/' paths. Builder thread; Stop may come from any thread
// and also ends a wait on the server at once.
class CFtpTreeBuilder final : public CTreeBuilder {
public:
    CFtpTreeBuilder(ITreeTarget& tree, const QString& siteName);
    ~CFtpTreeBuilder() override;

    void Stop() override;
    const QString& SiteName() const noexcept { return m_siteName; }

    // The root's label: the site name without one trailing separator, '/',
    // and the remote path without one leading separator.
    static QString RootLabel(const QString& siteName, const QString& remotePath);
    // A folder's path joined with one entry name.
    static QString JoinRemote(const QString& folder, const QString& name);

protected:
    void Run() override;

private:
    struct Descent {
        TreeItemHandle item;
        QString path;
    };
    bool LogOn();
    bool KeepAlive();
    bool ListQueuedFolders();
    void ListAgain();
    void ListFolder(TreeItemHandle item, const QString& folder);
    void AddFolder(TreeItemHandle parent, const QString& path, const QString& name, bool linked,
        std::vector<Descent>& descents);
    void AddFile(TreeItemHandle parent, const QString& path, const platform::inet::FtpEntry& entry);
    void EndBusy(TreeItemHandle item);

    const QString m_siteName;
    platform::inet::FtpConnection m_connection; // builder thread; Abort from any
    QString m_folder; // the initial folder as the server names it after log-on
    bool m_listingFailed = false; // in the current pass: nothing is pruned then
};
