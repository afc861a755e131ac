#pragma once

#include "base/FolderLayout.h"
#include "support/MainFrameStandIn.h"

#include <QStringList>
#include <QTemporaryDir>
#include <mutex>

// Help topics shown as the program shows them: the shipped help hook
// ("EventHandlers/Help/onProcessTargetList.script") in a Tools folder of its
// own, run by the script engines over the program's objects and links, and
// this stand-in as the main window, which keeps the pages sent to the help
// view. The Tools and Documents folders are its own while it lives. UI thread.
class CHelpTopicWatch : public CMainFrameStandIn {
public:
    CHelpTopicWatch();
    ~CHelpTopicWatch() override;

    // The help pages shown so far, by file name ("newFileDialog.html").
    QStringList Topics() const;

    CDocumentView* OpenUrl(const QString* page, const QString* full) override;

private:
    QTemporaryDir m_folder;
    CFolderLayout m_previous;
    mutable std::mutex m_lock;
    QStringList m_topics; // guarded by m_lock
};
