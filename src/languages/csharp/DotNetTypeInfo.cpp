/*
 * Answers questions about .NET types by passing each one to a separate helper process over a
 * socket pair. A query takes the lock, then Ask starts the helper through EnsureStarted if none
 * runs, sends one line of tab-separated fields and reads back either one line or a list closed by
 * a known last line. The helper, the set of loaded names and the remembered start failure are
 * shared state, so Ask, EnsureStarted and Stop must be called with m_mutex held.
 */
#include "languages/csharp/DotNetTypeInfo.h"

#include "languages/csharp/DotNetAnswers.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

std::atomic<CDotNetTypeInfo*> g_instance { nullptr };

// The runtime's start may take a while on a busy machine; a helper that
// answers nothing for this long is taken for hung and ended.
constexpr int AnswerTimeoutMs = 30000;

// Binding flags of reflection.
constexpr int InstanceBinding = 4;
constexpr int StaticBinding = 8;
constexpr int PublicBinding = 16;
constexpr int NonPublicBinding = 32;

constexpr unsigned InternalBit = 0x08;
constexpr unsigned StaticBit = 0x20;

// The helper lives beside the program's library: in the build tree and in
// the installed package's private library folder alike.
QString HelperBesideLibrary()
{
    // Looks up the address of a function in this very library, so the answer is the file that
    // holds this code, even when another program loaded it.
    Dl_info library {};
    if (::dladdr(reinterpret_cast<void*>(&DotNetTypeInfo), &library) == 0 || !library.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(library.dli_fname)).absolutePath() + u"/tavelin-dotnet-info"_s;
}

bool IsPlainName(const QString& name)
{
    // A request is one line with tabs between its fields, so a tab or line break inside a name
    // would be read as a further field or a second request.
    return !name.isEmpty() && !name.contains(u'\t') && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

struct CDotNetTypeInfo::Helper {
    pid_t pid = -1;
    int socket = -1;
    QByteArray pending; // read beyond the last line taken

    ~Helper()
    {
        if (socket >= 0)
            ::close(socket);
        // The test also protects other processes: kill with a pid of -1 signals every process the
        // user may signal. After SIGKILL the wait is short, and it is needed so that no zombie
        // remains.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool Send(const QByteArray& data) const
    {
        qsizetype sent = 0;
        while (sent < data.size()) {
            // send may take only part of the data, hence the running offset. MSG_NOSIGNAL turns a
            // write to a dead helper into an error return; without it SIGPIPE would end the
            // program.
            const ssize_t written
                = ::send(socket, data.constData() + sent, std::size_t(data.size() - sent), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    // The next line without its break; false on end, failure or time-out.
    bool ReadLine(QByteArray& line)
    {
        for (;;) {
            // Buffered text is searched before the socket is touched, since one read may bring
            // several lines. After reading "ok\nabc", this call gives "ok" and "abc" stays in
            // pending for the next.
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                line = pending.left(end);
                pending.remove(0, end + 1);
                return true;
            }
            pollfd wait { socket, POLLIN, 0 };
            // The time-out counts anew for each wait, so a long answer may take longer in all as
            // long as data keeps coming.
            const int ready = ::poll(&wait, 1, AnswerTimeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char chunk[65536];
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            pending.append(chunk, got);
        }
    }
};

CDotNetTypeInfo::CDotNetTypeInfo(QString helperPath)
    : m_helperPath(helperPath.isEmpty() ? HelperBesideLibrary() : std::move(helperPath))
{
}

CDotNetTypeInfo::~CDotNetTypeInfo()
{
    // Clears the global pointer only if it still names this object; an instance registered later
    // stays in place.
    CDotNetTypeInfo* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void CDotNetTypeInfo::Stop()
{
    // Destroying the helper ends its process. The names go with it because a new process has
    // loaded none of them.
    m_helper.reset();
    m_loaded.clear();
}

bool CDotNetTypeInfo::EnsureStarted()
{
    if (m_helper)
        return true;
    // A failed start is remembered, so that completion does not spawn a process, and perhaps wait
    // for the time-out, on every query.
    if (m_noRuntime)
        return false;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    // Held locally until the helper has reported ready: each early return below destroys it, which
    // closes our socket end and ends any child.
    auto helper = std::make_unique<Helper>();
    helper->socket = sockets[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both socket ends are close-on-exec; dup2 makes copies without that flag, so the child keeps
    // just its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    const QByteArray path = QFile::encodeName(m_helperPath);
    char* argv[] = { const_cast<char*>(path.constData()), nullptr };
    const int spawned = ::posix_spawn(&helper->pid, path.constData(), &actions, nullptr, argv, environ);
    // The parent must also close its copy of the child's end. While that stayed open, the death of
    // the helper would not show as end of stream and ReadLine would wait out its time-out.
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    QByteArray first;
    if (spawned != 0) {
        // After a failed spawn the pid has no defined value, and the destructor must not signal
        // it.
        helper->pid = -1;
        m_noRuntime = true;
        return false;
    }
    if (!helper->ReadLine(first) || first != "ready") {
        // "none" (no Mono here), or a helper that failed to start: the
        // answer stays "no" until Reload asks again.
        m_noRuntime = true;
        return false;
    }
    m_helper = std::move(helper);
    return true;
}

bool CDotNetTypeInfo::Ask(const QByteArray& request, const QByteArray& last, QList<QByteArray>& lines)
{
    if (!EnsureStarted())
        return false;
    if (!m_helper->Send(request + '\n')) {
        Stop();
        return false;
    }
    QByteArray line;
    // With an empty `last` the first line is the whole answer; otherwise the closing line is
    // consumed but not appended. On failure `lines` may hold part of an answer, so callers look at
    // the result first. The helper is not kept after a time-out, as its late answer would be taken
    // for that of the next request.
    while (m_helper->ReadLine(line)) {
        if (last.isEmpty() || line == last) {
            if (last.isEmpty())
                lines.append(line);
            return true;
        }
        lines.append(line);
    }
    // The helper died (a hostile assembly may crash the runtime) or hung:
    // the next query starts a fresh one.
    Stop();
    return false;
}

bool CDotNetTypeInfo::HasRuntime()
{
    std::lock_guard lock(m_mutex);
    return EnsureStarted();
}

bool CDotNetTypeInfo::LoadAssembly(const QString& name)
{
    if (!IsPlainName(name))
        return false;
    std::lock_guard lock(m_mutex);
    if (m_loaded.contains(name) && m_helper)
        return true;
    const QFileInfo file(name);
    QByteArray request;
    // An existing path wins over a display name: a directory called "System.Xml" in the current
    // directory makes that name fail here rather than be asked for as an assembly.
    if (file.exists()) {
        if (!file.isFile() || file.size() > MaxAssemblyBytes || file.size() == 0 || !file.isReadable())
            return false;
        // The absolute path keeps the request independent of the helper's own current directory.
        request = "file\t" + file.absoluteFilePath().toUtf8();
    } else {
        request = "load\t" + name.toUtf8();
    }
    QList<QByteArray> answer;
    if (!Ask(request, {}, answer) || answer.value(0) != "ok")
        return false;
    // Stored as the caller wrote it, so two spellings of one path count as two names and each is
    // sent once.
    m_loaded.insert(name);
    return true;
}

void CDotNetTypeInfo::Reload()
{
    std::lock_guard lock(m_mutex);
    Stop();
    // Lets the next query try a start again; nothing is started here.
    m_noRuntime = false;
}

bool CDotNetTypeInfo::HasType(const QString& fullName)
{
    if (!IsPlainName(fullName))
        return false;
    std::lock_guard lock(m_mutex);
    QList<QByteArray> answer;
    return Ask("has\t" + fullName.toUtf8(), {}, answer) && answer.value(0) == "ok";
}

void CDotNetTypeInfo::ListMembers(const QString& typeName, unsigned include, unsigned exclude,
    bool wantFields, bool wantMethods, bool wantConstructors, bool, bool, std::vector<DotNetMember>& result)
{
    if (!IsPlainName(typeName))
        return;
    int binding = PublicBinding;
    // Include bits widen what the helper is asked for: with 0x28 these two tests turn 16 into 16 +
    // 8 + 32 = 56.
    if (include & StaticBit)
        binding |= StaticBinding;
    if (include & InternalBit)
        binding |= NonPublicBinding;
    if (!(exclude & StaticBit))
        binding |= InstanceBinding;
    QList<QByteArray> lines;
    {
        std::lock_guard lock(m_mutex);
        const QByteArray request = "members\t" + typeName.toUtf8() + '\t' + QByteArray::number(binding);
        if (!Ask(request, "end", lines))
            return;
    }
    CSharpMemberFilter filter;
    filter.include = include;
    filter.exclude = exclude;
    filter.wantFields = wantFields;
    filter.wantMethods = wantMethods;
    filter.wantConstructors = wantConstructors;
    // Works on the local copy of the answer, so the lock is already released and other threads can
    // query meanwhile.
    AppendAnsweredMembers(lines, typeName, filter, result);
}

QString CDotNetTypeInfo::MemberType(const QString& typeName, const QString& memberName)
{
    if (!IsPlainName(typeName) || !IsPlainName(memberName))
        return {};
    QList<QByteArray> lines;
    {
        std::lock_guard lock(m_mutex);
        const QByteArray request = "members\t" + typeName.toUtf8() + '\t'
            + QByteArray::number(PublicBinding | InstanceBinding | StaticBinding);
        if (!Ask(request, "end", lines))
            return {};
    }
    // The lock must be released by now: KnownTypeName calls HasType, which takes the same
    // non-recursive mutex.
    const QString type = AnsweredMemberType(lines, memberName);
    return type.isEmpty() ? QString() : KnownTypeName(type);
}

QString CDotNetTypeInfo::KnownTypeName(QString text)
{
    // Reflection writes the types of the System namespace that C# has
    // keywords for by their short names, and arrays with brackets.
    if (text.endsWith(u"[]"_s))
        text = u"System.Array"_s;
    // Cuts the type arguments off: "System.Func`1[System.Int32]" becomes "System.Func`1". This has
    // to precede the dot test, or a dot inside the arguments would count as a namespace.
    if (const qsizetype generic = text.indexOf(u'['); generic > 0)
        text.truncate(generic);
    // "Int32" becomes "System.Int32"; the query below then decides whether such a type exists.
    if (!text.contains(u'.'))
        text.prepend(u"System."_s);
    return HasType(text) ? text : QString();
}

CDotNetTypeInfo* DotNetTypeInfo()
{
    return g_instance.load();
}

std::unique_ptr<CDotNetTypeInfo> CreateDotNetTypeInfo()
{
    auto info = std::make_unique<CDotNetTypeInfo>();
    // The global pointer does not own the object. The caller must keep the returned pointer alive,
    // and its destructor unregisters it.
    g_instance.store(info.get());
    return info;
}
