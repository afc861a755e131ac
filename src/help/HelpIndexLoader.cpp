/*
 * Runs the index build on a worker thread and hands the finished index to the user-interface
 * thread through a queued call. There the index is moved in, the help paths are updated, the
 * loader becomes the one found by the free functions, and listeners are told. Calls from other
 * threads are carried to that thread before they touch the loader.
 */
#include "help/HelpIndexLoader.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "help/HelpIndexBuild.h"
#include "help/HelpTargets.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Atomic because the worker clears it while other threads may read it.
std::atomic<bool> buildRunning { false };
QPointer<CHelpIndexLoader> loadedLoader;

QThread::Priority ThreadPriority(int workerPriority)
{
    switch (workerPriority) {
    case -2:
        return QThread::LowestPriority;
    case -1:
        return QThread::LowPriority;
    default:
        return QThread::NormalPriority;
    }
}

} // namespace

CHelpIndexLoader::CHelpIndexLoader()
    : m_index(std::make_unique<CHelpIndex>())
{
}

CHelpIndexLoader::~CHelpIndexLoader()
{
    if (loadedLoader == this)
        loadedLoader = nullptr;
    // A build still reading the index files ends first; what it asks of the
    // user-interface thread meanwhile is served.
    if (m_thread) {
        // Waits in slices of 20 ms and handles events between them; a plain wait would deadlock if
        // the worker were waiting for this thread.
        while (!m_thread->wait(20))
            QCoreApplication::processEvents();
        delete m_thread;
    }
}

void CHelpIndexLoader::Start(int workerPriority)
{
    if (m_started)
        return;
    m_started = true;
    buildRunning = true;
    const CHelpIndexPlaces places { GetDocumentsFolder(), GetDataFolder() + u"/MasterIndex.bin"_s };
    QPointer<CHelpIndexLoader> self(this);
    m_thread = QThread::create([places, self] {
        auto index = std::make_shared<CHelpIndex>(BuildHelpIndex(places));
        buildRunning = false;
        // The loader may be gone when this call is delivered, so the pointer is tested on the
        // receiving thread; the index is then simply released.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, index] {
                if (self)
                    self->OnBuilt(index);
            },
            Qt::QueuedConnection);
    });
    m_thread->start(ThreadPriority(workerPriority));
}

void CHelpIndexLoader::OnBuilt(std::shared_ptr<CHelpIndex> index)
{
    *m_index = std::move(*index);
    // Done before Loaded is emitted, since targets shown from then on take their base paths from
    // this map.
    UpdateHelpPaths(*m_index);
    m_loaded = true;
    loadedLoader = this;
    WriteOutputText(u"LUMEN engine loaded.\r\n"_s, OUTPUT_APPEND_TEXT);
    emit Loaded();
}

int CHelpIndexLoader::Show(const QString& keyword, const QString& second, const QString& third)
{
    if (IsTraceScripts())
        WriteOutputText(
            u"Trace: InfoTab::Show(%1,%2,%3)\r\n"_s.arg(keyword, second, third), OUTPUT_APPEND_TEXT);
    return m_loaded ? ShowKeywordTargets(*m_index, keyword, second) : 0;
}

bool IsHelpIndexBuildRunning()
{
    return buildRunning;
}

CHelpIndexLoader* LoadedHelpIndex()
{
    return loadedLoader;
}

bool IsHelpIndexLoaded()
{
    bool loaded = false;
    // The lambda writes to a local by reference, so it has to finish before this function returns.
    platform::MessageHub::Instance().RunOnUiThread([&] { loaded = LoadedHelpIndex() != nullptr; });
    return loaded;
}

int ShowInHelpIndex(const QString& keyword, const QString& second, const QString& third)
{
    int shown = 0;
    platform::MessageHub::Instance().RunOnUiThread([&] {
        if (CHelpIndexLoader* loader = LoadedHelpIndex())
            shown = loader->Show(keyword, second, third);
    });
    return shown;
}
