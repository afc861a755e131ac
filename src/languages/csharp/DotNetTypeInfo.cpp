#include "languages/csharp/DotNetTypeInfo.h"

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

// Member kinds of reflection.
constexpr int ConstructorMember = 1;
constexpr int EventMember = 2;
constexpr int FieldMember = 4;
constexpr int MethodMember = 8;
constexpr int PropertyMember = 16;

// Binding flags of reflection.
constexpr int InstanceBinding = 4;
constexpr int StaticBinding = 8;
constexpr int PublicBinding = 16;
constexpr int NonPublicBinding = 32;

// A method's attribute for accessors and operators (get_Out, op_Equality):
// C# reaches them only through their property, event or operator.
constexpr int SpecialNameAttribute = 0x0800;

constexpr unsigned PrivateBit = 0x10;
constexpr unsigned InternalBit = 0x08;
constexpr unsigned StaticBit = 0x20;
constexpr unsigned ProtectedBit = 0x04;

// The modifier bits of a reflected member's attributes word.
unsigned AccessBits(int attributes)
{
    unsigned bits = 0;
    if (attributes & 0x01)
        bits |= PrivateBit;
    if (attributes & 0x05)
        bits |= InternalBit;
    if (attributes & 0x10)
        bits |= StaticBit;
    if (attributes & 0x06)
        bits |= ProtectedBit;
    return bits;
}

bool Passes(unsigned bits, unsigned include, unsigned exclude)
{
    return (bits & include) != 0 && (bits & exclude) == 0;
}

QString AfterLastDot(const QString& text)
{
    return text.mid(text.lastIndexOf(u'.') + 1);
}

// A member's "type name" text split at its first blank: name + " : " + type.
QString NameColonType(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return text + u" : "_s;
    return text.mid(blank + 1) + u" : "_s + text.left(blank);
}

// One member line of the helper: kind, attributes, text, parameters.
struct ReflectedMember {
    int kind = 0;
    int attributes = 0;
    QString text;
    QString parameters; // "Int32 startIndex, String value"
};

ReflectedMember ParseMember(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split('\t');
    ReflectedMember member;
    if (fields.size() < 5)
        return member;
    member.kind = fields[1].toInt();
    member.attributes = fields[2].toInt();
    member.text = QString::fromUtf8(fields[3]);
    QStringList parameters;
    for (qsizetype i = 5; i + 1 < fields.size(); i += 2)
        parameters.append(
            AfterLastDot(QString::fromUtf8(fields[i])) + u' ' + QString::fromUtf8(fields[i + 1]));
    member.parameters = parameters.join(u", "_s);
    return member;
}

// The helper lives beside the program's library: in the build tree and in
// the installed package's private library folder alike.
QString HelperBesideLibrary()
{
    Dl_info library {};
    if (::dladdr(reinterpret_cast<void*>(&DotNetTypeInfo), &library) == 0 || !library.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(library.dli_fname)).absolutePath() + u"/tavelin-dotnet-info"_s;
}

bool IsPlainName(const QString& name)
{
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
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool Send(const QByteArray& data) const
    {
        qsizetype sent = 0;
        while (sent < data.size()) {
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
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                line = pending.left(end);
                pending.remove(0, end + 1);
                return true;
            }
            pollfd wait { socket, POLLIN, 0 };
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
    CDotNetTypeInfo* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void CDotNetTypeInfo::Stop()
{
    m_helper.reset();
    m_loaded.clear();
}

bool CDotNetTypeInfo::EnsureStarted()
{
    if (m_helper)
        return true;
    if (m_noRuntime)
        return false;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    auto helper = std::make_unique<Helper>();
    helper->socket = sockets[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    const QByteArray path = QFile::encodeName(m_helperPath);
    char* argv[] = { const_cast<char*>(path.constData()), nullptr };
    const int spawned = ::posix_spawn(&helper->pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    QByteArray first;
    if (spawned != 0) {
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
    if (file.exists()) {
        if (!file.isFile() || file.size() > MaxAssemblyBytes || file.size() == 0 || !file.isReadable())
            return false;
        request = "file\t" + file.absoluteFilePath().toUtf8();
    } else {
        request = "load\t" + name.toUtf8();
    }
    QList<QByteArray> answer;
    if (!Ask(request, {}, answer) || answer.value(0) != "ok")
        return false;
    m_loaded.insert(name);
    return true;
}

void CDotNetTypeInfo::Reload()
{
    std::lock_guard lock(m_mutex);
    Stop();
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
    const QString shortName = AfterLastDot(typeName);
    const bool wantEvents = (include & ProtectedBit) && !(exclude & ProtectedBit);
    for (const QByteArray& line : lines) {
        if (line.startsWith("base\t")) {
            if (wantMethods || wantFields)
                result.push_back(
                    { u"super"_s, u" superclass "_s + QString::fromUtf8(line.mid(5)), ProtectedBit });
            continue;
        }
        const ReflectedMember member = ParseMember(line);
        const unsigned bits = AccessBits(member.attributes);
        switch (member.kind) {
        case EventMember:
            if (wantMethods && wantEvents)
                result.push_back({ u"method"_s, NameColonType(member.text), ProtectedBit });
            break;
        case FieldMember:
            if (wantFields && Passes(bits, include, exclude))
                result.push_back({ u"field"_s, NameColonType(member.text), bits });
            break;
        case PropertyMember:
            if ((wantFields || wantMethods) && wantEvents)
                result.push_back({ u"field"_s, NameColonType(member.text), ProtectedBit });
            break;
        case ConstructorMember:
            if (wantConstructors && Passes(bits, include, exclude))
                result.push_back({ u"constructor"_s, shortName + u'(' + member.parameters + u')', bits });
            break;
        case MethodMember:
            if (wantMethods && Passes(bits, include, exclude)
                && !(member.attributes & SpecialNameAttribute)) {
                const qsizetype blank = member.text.indexOf(u' ');
                const qsizetype open = member.text.indexOf(u'(', blank + 1);
                const QString name = member.text.mid(blank + 1, open < 0 ? -1 : open - blank - 1);
                const QString returnType = AfterLastDot(member.text.left(std::max<qsizetype>(blank, 0)));
                result.push_back(
                    { u"method"_s, name + u'(' + member.parameters + u") : "_s + returnType, bits });
            }
            break;
        default:
            break;
        }
    }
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
    for (const QByteArray& line : lines) {
        const ReflectedMember member = ParseMember(line);
        if (member.kind != FieldMember && member.kind != PropertyMember && member.kind != MethodMember)
            continue;
        // "Int32 Length", "System.String Trim()": the type, then the name.
        const qsizetype blank = member.text.indexOf(u' ');
        const qsizetype open = member.text.indexOf(u'(', blank + 1);
        if (blank < 0 || member.text.mid(blank + 1, open < 0 ? -1 : open - blank - 1) != memberName)
            continue;
        return KnownTypeName(member.text.left(blank));
    }
    return {};
}

QString CDotNetTypeInfo::KnownTypeName(QString text)
{
    // Reflection writes the types of the System namespace that C# has
    // keywords for by their short names, and arrays with brackets.
    if (text.endsWith(u"[]"_s))
        text = u"System.Array"_s;
    if (const qsizetype generic = text.indexOf(u'['); generic > 0)
        text.truncate(generic);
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
    g_instance.store(info.get());
    return info;
}
