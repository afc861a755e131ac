#pragma once

#include "help/HelpIndex.h"

#include <QObject>
#include <QString>
#include <memory>

class QThread;

// Builds the help index once per run on a worker thread and keeps it for the
// rest of the run: index files added, removed or changed meanwhile count from
// the next start. The index is read on the user-interface thread only, after
// Loaded() was emitted; until then nothing can be shown from it.
class CHelpIndexLoader final : public QObject {
    Q_OBJECT

public:
    CHelpIndexLoader();
    ~CHelpIndexLoader() override;

    // Starts the build (once) at the worker priority of the settings: -2
    // lowest, -1 low, 0 normal.
    void Start(int workerPriority);
    bool IsLoaded() const noexcept { return m_loaded; }
    // The index; empty until loaded.
    CHelpIndex& Index() noexcept { return *m_index; }
    // Shows the targets of a keyword through the target-list script; 1 when
    // it had any, 0 otherwise and before the index has loaded.
    int Show(const QString& keyword, const QString& second, const QString& third);

signals:
    void Loaded();

private:
    void OnBuilt(std::shared_ptr<CHelpIndex> index);

    std::unique_ptr<CHelpIndex> m_index;
    QThread* m_thread = nullptr; // the build, owned here until it has ended
    bool m_started = false;
    bool m_loaded = false;
};

// True while a build runs: closing the program then asks the user first.
bool IsHelpIndexBuildRunning();
// The loader whose index has loaded, or null. User-interface thread.
CHelpIndexLoader* LoadedHelpIndex();
// Whether an index has loaded, from any thread.
bool IsHelpIndexLoaded();
// Show() of the loaded index, from any thread (the work runs on the
// user-interface thread); 0 while no index has loaded.
int ShowInHelpIndex(const QString& keyword, const QString& second, const QString& third);
