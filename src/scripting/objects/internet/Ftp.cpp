/*
 * Gives scripts an FTP client around one FtpConnection, which Open creates and Close or a failed
 * Open discards. The members that use the connection hold m_mutex for the whole exchange with the
 * server, so a slow transfer blocks the others. FindItems and GetLength share FindMatches, which
 * turns a pattern into a folder and its entries. GetFile and PutFile either transfer on the open
 * connection or hand a task with its own copy of the log-in data to StartFtpTransfer.
 */
#include "scripting/objects/internet/Ftp.h"

#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/values/List.h"
#include "tools/FtpMessages.h"
#include "tools/FtpTransfer.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::inet;

namespace {

bool HasWildcard(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// Turns the mask into a regular expression: * becomes .*, ? becomes a single dot, and other
// characters are escaped, so "a*.txt" becomes "a.*\.txt". The match is case-sensitive.
bool WildcardMatches(const QString& mask, const QString& name)
{
    QString pattern;
    for (const QChar c : mask) {
        if (c == u'*')
            pattern += u".*"_s;
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the mask cover the whole name; without it "*.txt" would also accept
    // "a.txt.bak".
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(name).hasMatch();
}

// Adds a slash only where the folder lacks one, so the root "/" and "a" give "/a" and not "//a".
QString JoinRemote(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Converts a name that starts with two separators to a local path. If that conversion fails, or
// for other names, the name comes back unchanged.
QString LocalName(const QString& name)
{
    QString local;
    if (name.size() > 1 && PathHelpers::StartsWithTwoSeparators(name) && UncPathToLocalPath(name, local))
        return local;
    return name;
}

} // namespace

const RuntimeClass CXftp::classCXftp { "CXftp", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXftp> };
static const RegisterRuntimeClass registerFtp(CXftp::classCXftp);

CXftp::CXftp(const QString& handlerScript)
    : m_handlerScript(handlerScript)
{
}

CXftp::~CXftp()
{
    if (m_connection)
        m_connection->Close();
}

const MemberTable& CXftp::DispatchMembers() const
{
    // Built once, on the first call, and shared by all objects of the class.
    static const MemberTable table {
        Method<&CXftp::Type>(u"type"), // 1
        Method<&CXftp::Close>(u"close"), // 2
        Method<&CXftp::Open>(u"open"), // 3
        Method<&CXftp::SetDirectory>(u"setDirectory"), // 4
        Method<&CXftp::GetDirectory>(u"getDirectory"), // 5
        Method<&CXftp::CreateDirectory>(u"createDirectory"), // 6
        Method<&CXftp::Rename>(u"rename"), // 7
        Method<&CXftp::RemoveFile>(u"removeFile"), // 8
        Method<&CXftp::RemoveDirectory>(u"removeDirectory"), // 9
        Method<&CXftp::FindItems>(u"findItems"), // 10
        Method<&CXftp::GetLength>(u"getLength"), // 11
        Method<&CXftp::GetFile>(u"getFile"), // 12
        Method<&CXftp::PutFile>(u"putFile"), // 13
        Method<&CXftp::Command>(u"command"), // 14
    };
    return table;
}

void CXftp::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_timeout = timeout;
}

QString CXftp::Type() const
{
    return u"FTP"_s;
}

// Can be called again or before Open, since a missing connection is skipped. The stored server and
// log-in data stay.
Variant CXftp::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_connection)
        m_connection->Close();
    m_connection.reset();
    return {};
}

// Takes no lock itself: callers already hold m_mutex, which is not recursive, so locking here
// would deadlock.
FtpLogin CXftp::Login() const
{
    FtpLogin login;
    login.host = m_server;
    login.port = m_port;
    login.user = m_user;
    login.password = m_password;
    login.passive = true;
    login.timeout = m_timeout;
    return login;
}

bool CXftp::Open(
    QString server, Variant user, Variant password, Variant port, Variant proxyName, Variant proxyBypass)
{
    std::lock_guard lock(m_mutex);
    m_server = server;
    m_user = VariantToString(user, u"anonymous"_s);
    m_password = VariantToString(password);
    // Clamping comes before the narrowing cast: 70000 becomes 65535, where the cast alone would
    // wrap it to 4464. A missing port is stored as 0.
    m_port = quint16(std::clamp(VariantToInt(port, 0), 0, 65535));
    m_proxyName = VariantToString(proxyName);
    m_proxyBypass = VariantToString(proxyBypass);
    m_agent = ProductName.toString();
    // An object holds one connection at a time, so opening again ends the earlier one first, even
    // if the new log-on then fails.
    if (m_connection)
        m_connection->Close();
    m_connection = std::make_unique<FtpConnection>();
    if (!m_connection->Open(Login())) {
        // The failure text is read from the connection, so it has to be written before the reset
        // below.
        WriteOutputText(FtpConnectFailureText(*m_connection) + u"\n"_s, OUTPUT_APPEND_TEXT);
        m_connection.reset();
        return false;
    }
    return true;
}

bool CXftp::SetDirectory(QString folder)
{
    std::lock_guard lock(m_mutex);
    return m_connection && m_connection->SetCurrentDirectory(folder);
}

QString CXftp::GetDirectory()
{
    std::lock_guard lock(m_mutex);
    if (!m_connection)
        return {};
    // A failed query looks the same to the script as having no connection: both give an empty
    // string.
    return m_connection->CurrentDirectory().value_or(QString());
}

bool CXftp::CreateDirectory(QString folder)
{
    std::lock_guard lock(m_mutex);
    return m_connection && m_connection->CreateDirectory(folder);
}

bool CXftp::Rename(QString from, QString to)
{
    std::lock_guard lock(m_mutex);
    return m_connection && m_connection->Rename(from, to);
}

bool CXftp::RemoveFile(QString name)
{
    std::lock_guard lock(m_mutex);
    return m_connection && m_connection->RemoveFile(name);
}

bool CXftp::RemoveDirectory(QString folder)
{
    std::lock_guard lock(m_mutex);
    return m_connection && m_connection->RemoveDirectory(folder);
}

// Finds the entries a pattern names, and the absolute folder they lie in. Only the part after the
// last slash may hold wildcards. Returns nullopt without a connection or when the server cannot be
// asked, which differs from a Match with no entries. The caller must hold m_mutex.
std::optional<CXftp::Match> CXftp::FindMatches(const QString& pattern)
{
    if (!m_connection)
        return std::nullopt;
    const std::optional<QString> current = m_connection->CurrentDirectory();
    if (!current)
        return std::nullopt;
    const qsizetype slash = pattern.lastIndexOf(u'/');
    const QString head = slash >= 0 ? pattern.left(std::max<qsizetype>(slash, 1)) : QString();
    const QString last = slash >= 0 ? pattern.mid(slash + 1) : pattern;
    // Makes a folder absolute against the current one: with "/home" current, an empty folder gives
    // "/home", "pub" gives "/home/pub", and "/pub" stays as it is.
    auto absolute = [&](const QString& folder) {
        if (folder.isEmpty())
            return *current;
        return folder.startsWith(u'/') ? folder : JoinRemote(*current, folder);
    };
    Match match;
    // An empty last part, from "pub/" or an empty pattern, takes the whole folder. With a wildcard
    // the folder is listed and filtered here, so the mask is not left to the server.
    if (last.isEmpty() || HasWildcard(last)) {
        const std::optional<std::vector<FtpEntry>> entries = m_connection->List(head);
        if (!entries)
            return std::nullopt;
        match.folder = absolute(head);
        for (const FtpEntry& entry : *entries) {
            if (last.isEmpty() || WildcardMatches(last, entry.name))
                match.entries.push_back(entry);
        }
        return match;
    }
    // A plain name lists a folder's entries, or the file itself.
    std::optional<std::vector<FtpEntry>> entries = m_connection->List(pattern);
    if (!entries)
        return std::nullopt;
    // A single entry that bears the name asked for and is no folder is taken as the file itself.
    // For "pub/a.txt" the folder is then "pub"; otherwise the pattern is the folder that was
    // listed.
    const bool itself = entries->size() == 1 && entries->front().name == last
        && entries->front().kind != FtpEntry::Kind::Folder;
    match.folder = absolute(itself ? head : pattern);
    match.entries = std::move(*entries);
    return match;
}

Variant CXftp::FindItems(QString pattern)
{
    std::lock_guard lock(m_mutex);
    const std::optional<Match> match = FindMatches(pattern);
    if (!match)
        return {};
    auto* list = new CXList;
    // The holder owns the list from here on, so it is released if adding an entry throws.
    const DispatchPtr holder(list);
    for (const FtpEntry& entry : match->entries)
        list->AddTail(Variant(u"ftp://"_s + m_server + JoinRemote(match->folder, entry.name)));
    return Variant(holder);
}

// Adds up the sizes of all matching entries, so a wildcard or a folder gives a total. A failed
// listing and an empty match both give 0.
std::int32_t CXftp::GetLength(QString pattern)
{
    std::lock_guard lock(m_mutex);
    const std::optional<Match> match = FindMatches(pattern);
    if (!match)
        return 0;
    qint64 total = 0;
    // A negative size counts as 0, so it cannot lower the total.
    for (const FtpEntry& entry : match->entries)
        total += std::max<qint64>(0, entry.size);
    // The sum is kept in 64 bits and capped for the script: 3000000000 bytes are reported as
    // 2147483647.
    return std::int32_t(std::min<qint64>(total, std::numeric_limits<std::int32_t>::max()));
}

// The three options fall back to true: keep an existing local file, binary, and asynchronous. Only
// the synchronous form returns the outcome of the download.
bool CXftp::GetFile(QString remote, QString local, Variant failIfExists, Variant binary, Variant asynchronous)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection)
        return false;
    local = LocalName(local);
    const bool keep = VariantToBool(failIfExists, true);
    const bool isBinary = VariantToBool(binary, true);
    if (!VariantToBool(asynchronous, true))
        return m_connection->Download(remote, local,
            isBinary ? FtpTransferType::Binary : FtpTransferType::Ascii,
            keep ? ExistingFile::Keep : ExistingFile::Replace);
    // The task gets the log-in data and the current directory, not this connection, so it does not
    // depend on this object staying open. The first flag is true for a download; PutFile passes
    // false.
    CFtpTransferTask task { Login(), m_handlerScript, true, remote, local, keep, isBinary,
        m_connection->CurrentDirectory().value_or(QString()) };
    StartFtpTransfer(std::move(task));
    // The transfer has only been handed over at this point, so false here does not mean that it
    // failed.
    return false;
}

// Mirrors GetFile with the local name first and no option for an existing file. It too returns
// false once an asynchronous transfer is handed over.
bool CXftp::PutFile(QString local, QString remote, Variant binary, Variant asynchronous)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection)
        return false;
    local = LocalName(local);
    const bool isBinary = VariantToBool(binary, true);
    if (!VariantToBool(asynchronous, true))
        return m_connection->Upload(
            local, remote, isBinary ? FtpTransferType::Binary : FtpTransferType::Ascii);
    CFtpTransferTask task { Login(), m_handlerScript, false, remote, local, false, isBinary,
        m_connection->CurrentDirectory().value_or(QString()) };
    StartFtpTransfer(std::move(task));
    return false;
}

// Sends a raw command and returns the reply as text, such as "Result 200 - OK". The second
// argument is ignored.
QString CXftp::Command(QString command, Variant)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection)
        return {};
    const bool answered = m_connection->Command(command);
    const FtpReply& reply = m_connection->LastReply();
    if (answered)
        return u"Result %1 - %2"_s.arg(reply.code).arg(reply.text);
    const InetError& error = m_connection->Error();
    if (error.code == ErrorCannotConnect)
        return u"Cannot connect"_s;
    // For this error the server's own reply holds the details, so its code and text are shown;
    // other errors bring their own.
    if (error.code == ErrorExtended)
        return u"Error %1 - %2"_s.arg(reply.code).arg(reply.text);
    return u"Error %1 - %2"_s.arg(error.code).arg(error.text);
}
