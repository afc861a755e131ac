#include "java/vm/JavaVm.h"

#include "base/OutputWriter.h"
#include "java/classes/JdkLocation.h"
#include "java/vm/JavaToIde.h"
#include "java/vm/JavaVmWorkers.h"
#include "java/vm/JniValues.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString NotStartedText
    = u"Internal Java VM for scripting not started. To start set [Java] AllowJavaScripts=1 in the .ini file."_s;

// How long the VM stays without a request starting or ending before the
// garbage the finished requests left is collected.
constexpr std::chrono::milliseconds CollectionQuietSpell(200);

using CreateJavaVmFunction = jint(JNICALL*)(JavaVM**, void**, void*);

jint JNICALL VfprintfHook(FILE*, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return 0;
    QByteArray text(size, Qt::Uninitialized);
    std::vsnprintf(text.data(), std::size_t(size) + 1, format, arguments);
    PostOutputText(QString::fromUtf8(text), OUTPUT_APPEND_STREAM, nullptr, 1);
    return size;
}

void JNICALL ExitHook(jint)
{
}
void JNICALL AbortHook()
{
}

bool HasServerLibrary(const QString& home)
{
    return !home.isEmpty() && QFileInfo(home + u"/lib/server/libjvm.so"_s).isFile();
}

// The VM and the queue of requests waiting for a worker. The VM's thread
// owns the VM's start; requests come from script threads.
class CJavaVm {
public:
    static CJavaVm& Instance()
    {
        // Never destroyed: Java threads may still use the cache while the process ends.
        static CJavaVm* const vm = new CJavaVm;
        return *vm;
    }

    void Configure(const CJavaVmSettings& settings)
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }

    bool Queue(CJavaVmRequest request)
    {
        std::unique_lock lock(m_mutex);
        if (m_state == State::Idle && m_settings.allowed) {
            m_state = State::Starting;
            std::thread([this] { Run(); }).detach();
        }
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
        if (m_state != State::Running)
            return false;
        m_requests.push_back(std::move(request));
        m_lastActivity = std::chrono::steady_clock::now();
        m_changed.notify_all();
        m_work.notify_one();
        return true;
    }

    void Stop()
    {
        CJavaToQz_ide::Close();
        std::unique_lock lock(m_mutex);
        if (m_state == State::Idle || m_state == State::Failed) {
            m_state = State::Stopped;
            return;
        }
        m_stopRequested = true;
        m_changed.notify_all();
        m_work.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_threadEnded; });
    }

private:
    enum class State { Idle, Starting, Running, Failed, Stopped };

    void Fail(const QString& reason)
    {
        // Posted: a script waiting for the start may be holding the user-interface thread.
        PostOutputText(u"Error: The internal Java VM for scripting could not start: "_s + reason + u"\r\n"_s,
            OUTPUT_APPEND_TEXT);
        std::lock_guard lock(m_mutex);
        m_state = State::Failed;
        m_threadEnded = true;
        m_changed.notify_all();
    }

    void Run()
    {
        CJavaVmSettings settings;
        {
            std::lock_guard lock(m_mutex);
            settings = m_settings;
        }
        JNIEnv* env = nullptr;
        JavaVM* vm = Create(settings, env);
        if (!vm)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_state = State::Running;
            m_changed.notify_all();
        }
        Serve(vm, env);
        std::lock_guard lock(m_mutex);
        m_state = State::Stopped;
        m_requests.clear();
        m_threadEnded = true;
        m_changed.notify_all();
    }

    JavaVM* Create(const CJavaVmSettings& settings, JNIEnv*& env)
    {
        const QString home = FindJvmHome(settings.configuredHome);
        if (home.isEmpty()) {
            Fail(
                u"no Java runtime was found (set JAVA_HOME, install a JDK, or name one as [Java] JavaHome)"_s);
            return nullptr;
        }
        // Never closed: the VM's threads run its code until the process ends.
        void* library
            = dlopen(QFile::encodeName(home + u"/lib/server/libjvm.so"_s).constData(), RTLD_NOW | RTLD_LOCAL);
        const auto create
            = library ? reinterpret_cast<CreateJavaVmFunction>(dlsym(library, "JNI_CreateJavaVM")) : nullptr;
        if (!create) {
            Fail(QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        PostOutputText(u"Using JRE in \""_s + home + u"\" for Internal Java Application Tools.\r\n"_s,
            OUTPUT_APPEND_TEXT, nullptr, 1);
        QByteArray classPath
            = "-Djava.class.path=" + QFile::encodeName(settings.programFolder + u"/Ide/Classes"_s);
        QByteArray libraryPath
            = "-Djava.library.path=" + QFile::encodeName(settings.programFolder + u"/Ide/Lib"_s);
        JavaVMOption options[] = {
            { const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&VfprintfHook) },
            { const_cast<char*>("exit"), reinterpret_cast<void*>(&ExitHook) },
            { const_cast<char*>("abort"), reinterpret_cast<void*>(&AbortHook) },
            { classPath.data(), nullptr },
            { libraryPath.data(), nullptr },
            // The program handles its own termination signals.
            { const_cast<char*>("-Xrs"), nullptr },
        };
        JavaVMInitArgs arguments { JNI_VERSION_1_2, jint(std::size(options)), options, JNI_TRUE };
        JavaVM* vm = nullptr;
        if (create(&vm, reinterpret_cast<void**>(&env), &arguments) != JNI_OK || !vm) {
            Fail(u"the Java runtime in \""_s + home + u"\" did not create a VM"_s);
            return nullptr;
        }
        if (!m_cache.Attach(env) || !CJavaToQz_ide::RegisterNatives(env, m_cache)) {
            Fail(u"its helper classes are missing from "_s + settings.programFolder + u"/Ide/Classes"_s);
            return nullptr;
        }
        RedirectJavaOutput(env);
        return vm;
    }

    // Every queued request starts at once, in the order it came, on a worker
    // that waits for work, else on a new one; so a call that never returns
    // holds up no other. The garbage a worker asks to have collected is
    // collected here once no request has started or ended for a quiet spell:
    // a full collection stops every Java thread, so run between calls that
    // follow one another it would hold up each of them.
    void Serve(JavaVM* vm, JNIEnv* env)
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopRequested) {
            const auto woken = [this] { return m_stopRequested || m_requests.size() > m_spareWorkers; };
            if (m_collectRequested)
                m_changed.wait_until(lock, m_lastActivity + CollectionQuietSpell, woken);
            else
                m_changed.wait(lock, [&] { return woken() || m_collectRequested; });
            for (; !m_stopRequested && m_requests.size() > m_spareWorkers; ++m_spareWorkers)
                std::thread([this, vm] { Work(vm); }).detach();
            if (!m_stopRequested && m_collectRequested
                && std::chrono::steady_clock::now() >= m_lastActivity + CollectionQuietSpell) {
                m_collectRequested = false;
                lock.unlock();
                CollectJavaGarbage(env, m_cache);
                lock.lock();
            }
        }
        m_work.notify_all();
    }

    // A worker thread: attached to the VM once, as a daemon (so the VM never
    // waits for it), it carries out requests until the VM stops.
    void Work(JavaVM* vm)
    {
        JNIEnv* env = nullptr;
        const bool attached
            = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK;
        std::unique_lock lock(m_mutex);
        while (attached) {
            m_work.wait(lock, [this] { return m_stopRequested || !m_requests.empty(); });
            if (m_stopRequested)
                break;
            const CJavaVmRequest request = std::move(m_requests.front());
            m_requests.pop_front();
            --m_spareWorkers;
            lock.unlock();
            const bool collect = RunJavaVmRequest(env, m_cache, request);
            lock.lock();
            ++m_spareWorkers;
            m_lastActivity = std::chrono::steady_clock::now();
            if (collect && !std::exchange(m_collectRequested, true))
                m_changed.notify_all();
        }
        if (!attached)
            --m_spareWorkers;
        lock.unlock();
        if (attached)
            vm->DetachCurrentThread();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    CJavaVmSettings m_settings; // guarded by m_mutex
    State m_state = State::Idle; // guarded by m_mutex
    std::deque<CJavaVmRequest> m_requests; // guarded by m_mutex; the oldest first
    std::condition_variable m_work; // a request for a worker, or the stop
    std::size_t m_spareWorkers = 0; // guarded by m_mutex; workers waiting for work or starting
    bool m_collectRequested = false; // guarded by m_mutex
    std::chrono::steady_clock::time_point m_lastActivity; // guarded by m_mutex; a request queued or ended
    bool m_stopRequested = false; // guarded by m_mutex
    bool m_threadEnded = false; // guarded by m_mutex
    CJavaClassCache m_cache; // written before the state becomes Running, read-only after
};

} // namespace

QString FindJvmHome(const QString& configuredHome)
{
    for (const QString& home : { qEnvironmentVariable("JAVA_HOME"), HomeOfTool(u"java"_s), configuredHome }) {
        if (HasServerLibrary(home))
            return QDir::cleanPath(home);
    }
    return {};
}

void ConfigureJavaVm(const CJavaVmSettings& settings)
{
    CJavaVm::Instance().Configure(settings);
}

bool QueueJavaVmRequest(CJavaVmRequest request)
{
    return CJavaVm::Instance().Queue(std::move(request));
}

void StopJavaVm()
{
    CJavaVm::Instance().Stop();
}

const QString& JavaVmNotStartedText()
{
    return NotStartedText;
}
