/*
 * Keeps the FTP sites in one map guarded by a mutex, moves them to and from a binary file, and
 * opens connections from them. Lookups hand out copies, so callers go on working after the lock is
 * released. Serialize describes a record for both directions, and Load stops at the empty-named
 * record that Save writes last. A log-on finds its site by name and fills an FtpLogin; the
 * connection test takes the same path on a thread of its own.
 */
#include "tools/FtpSites.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "platform/Archive.h"
#include "platform/TextCodec.h"
#include "platform/inet/FtpConnection.h"
#include "tools/FtpMessages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::inet;

namespace {

const QString SitesFileName = u"FTPSites.bin"_s;
constexpr qint32 FileHeader = 1;
constexpr qint32 RecordVersion = 1;

// The password scrambling: each 16-bit unit is XORed with a unit of this
// table, cycling along the password, so applying it twice restores the
// unit. It keeps a casual reader of the file from seeing the password; it
// is no encryption.
constexpr quint16 ScrambleTable[] = { 0x5A3C, 0x1F87, 0x6BD2, 0x2E49, 0x7C15, 0x0A9E, 0x4F63, 0x39B0, 0x12DA,
    0x6E27, 0x58C4, 0x237F, 0x7091, 0x0D3B, 0x46E8, 0x3B56 };

// The index is the byte's place in the password. Storing and reading both count from 0, and index
// 16 wraps to the first unit.
quint16 Scramble(quint16 unit, qsizetype index)
{
    return unit ^ ScrambleTable[index % std::size(ScrambleTable)];
}

QString SitesPath()
{
    return QDir(GetDataFolder()).filePath(SitesFileName);
}

} // namespace

// Both halves must handle the same fields in the same order and width, since nothing in a record
// marks where a field starts. The password follows only when savePassword is not 0, so that flag
// has to come before it.
void CFtpSite::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteLong(RecordVersion);
        for (const QString* text : { &name, &initialDirectory, &host, &userName, &proxyName, &proxyBypass })
            archive.WriteString(*text);
        archive.WriteWord(port);
        archive.WriteLong(savePassword);
        archive.WriteLong(passive);
        archive.WriteLong(lastChosen);
        if (savePassword != 0) {
            const QByteArray bytes = password.toUtf8();
            archive.WriteLong(qint32(bytes.size()));
            // The byte widens with its sign, so 0xE9 is scrambled as 0xFFE9; reading masks with
            // 0xFF and gets 0xE9 back.
            for (qsizetype i = 0; i < bytes.size(); ++i)
                archive.WriteWord(Scramble(quint16(qint16(qint8(bytes.at(i)))), i));
        }
        return;
    }
    // The record version is stepped over, not compared.
    archive.ReadLong();
    for (QString* text : { &name, &initialDirectory, &host, &userName, &proxyName, &proxyBypass })
        *text = archive.ReadString();
    port = archive.ReadWord();
    savePassword = archive.ReadLong();
    passive = archive.ReadLong();
    lastChosen = archive.ReadLong();
    password.clear();
    if (savePassword != 0) {
        const qint32 length = archive.ReadLong();
        // Each unit takes two bytes, so a length of 5 needs 10 left. The product is taken in 64
        // bits because doubling a large length would overflow 32, and the check must precede the
        // reserve that uses the length.
        if (length < 0 || qint64(length) * 2 > archive.BytesLeft())
            archive.Fail(u"The password's length does not fit the file"_s);
        QByteArray bytes;
        bytes.reserve(length);
        for (qint32 i = 0; i < length; ++i)
            bytes.append(char(Scramble(archive.ReadWord(), i) & 0xFF));
        password = TextCodec::DecodeAnsi(bytes);
    }
}

CFtpSiteList& CFtpSiteList::Instance()
{
    // Built on the first call; the language makes that happen once even when threads race to it.
    static CFtpSiteList list;
    return list;
}

std::optional<CFtpSite> CFtpSiteList::Find(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sites.find(name);
    if (found == m_sites.end())
        return std::nullopt;
    return found->second;
}

QStringList CFtpSiteList::Names() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const auto& [name, site] : m_sites)
        names.append(name);
    return names;
}

std::map<QString, CFtpSite> CFtpSiteList::Sites() const
{
    std::lock_guard lock(m_mutex);
    return m_sites;
}

void CFtpSiteList::Store(const CFtpSite& site)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole entry of that name. A site stored under a changed name becomes a second
    // entry, and the first stays.
    m_sites[site.name] = site;
}

bool CFtpSiteList::Remove(const QString& name)
{
    std::lock_guard lock(m_mutex);
    return m_sites.erase(name) > 0;
}

void CFtpSiteList::Replace(std::map<QString, CFtpSite> sites)
{
    std::lock_guard lock(m_mutex);
    // Exchanged in one step under the lock, so a worker's Find meets the old set or the new one,
    // not a mix.
    m_sites = std::move(sites);
}

FileResult CFtpSiteList::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::Failure(u"The file \"%1\" cannot be read: %2"_s.arg(path, file.errorString()));
    // Filled without the lock, so lookups can go on while the file is parsed.
    std::map<QString, CFtpSite> read;
    const FileResult result = Archive::Load(file.readAll(), [&](Archive& archive) {
        archive.ReadLong();
        for (;;) {
            CFtpSite site;
            site.Serialize(archive);
            // Tested after the whole record is read, so the terminator has to be a full record
            // too. Of two records with one name the later wins.
            if (site.name.isEmpty())
                return;
            read[site.name] = site;
        }
    });
    // A damaged file keeps the sites read before the damage.
    std::lock_guard lock(m_mutex);
    // A merge: a site from the file replaces its namesake, and names found only in the list stay.
    for (auto& [name, site] : read)
        m_sites[name] = std::move(site);
    return result;
}

FileResult CFtpSiteList::Save(const QString& path) const
{
    QByteArray bytes;
    {
        Archive archive(ArchiveMode::Store, &bytes);
        archive.WriteLong(FileHeader);
        // Sites returns a copy, so the lock is not held during the writing. Each entry is copied
        // again because Serialize is not const.
        for (auto [name, site] : Sites())
            site.Serialize(archive);
        // A default site has an empty name, which ends Load's loop. Its savePassword is 1, so a
        // password length of 0 is written as well.
        CFtpSite terminator;
        terminator.Serialize(archive);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::Failure(u"The file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
    // Set before the content goes in, while this is still the temporary file. Commit then moves it
    // into place; a short write or failed commit leaves the previous file as it was.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return FileResult::Failure(u"The file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
    return FileResult::Success();
}

void LoadFtpSites()
{
    if (!GetDataFolder().isEmpty())
        CFtpSiteList::Instance().Load(SitesPath());
}

void SaveFtpSites()
{
    if (!GetDataFolder().isEmpty())
        CFtpSiteList::Instance().Save(SitesPath());
}

CFtpSiteLogOn LogOnToFtpSite(FtpConnection& connection, const QString& siteName)
{
    const std::optional<CFtpSite> site = CFtpSiteList::Instance().Find(siteName);
    if (!site)
        return { false, {}, u"Site not defined"_s };
    FtpLogin login;
    login.host = site->host;
    login.port = site->port;
    login.user = site->userName;
    // The savePassword flag governs the file alone: a password typed in this session still logs on
    // with the flag off.
    login.password = site->password;
    login.passive = site->passive != 0;
    if (!connection.Open(login))
        return { false, site->initialDirectory, FtpConnectFailureText(connection) };
    return { true, site->initialDirectory, {} };
}

std::unique_ptr<FtpConnection> OpenFtpSiteConnection(
    const QString& siteName, QString& initialFolder, QString& errorText)
{
    auto connection = std::make_unique<FtpConnection>();
    const CFtpSiteLogOn logOn = LogOnToFtpSite(*connection, siteName);
    // Both outputs are set on failure too; for an unknown site the folder is empty.
    initialFolder = logOn.initialFolder;
    errorText = logOn.errorText;
    if (!logOn.ok)
        return nullptr;
    return connection;
}

void RunFtpConnectionTest(const QString& siteName, const std::function<void(const QString&)>& write)
{
    write(u"//////Starting Connection Test to %1\r\n"_s.arg(siteName));
    QString folder;
    QString error;
    if (std::unique_ptr<FtpConnection> connection = OpenFtpSiteConnection(siteName, folder, error)) {
        // When a step fails because the connection dropped, nothing is written for the step
        // itself; the IsOpen test further down reports the connection's error instead, so it
        // appears once.
        if (const std::optional<QString> current = connection->CurrentDirectory()) {
            write(u"Connected to %1 at directory %2\r\n"_s.arg(siteName, *current));
            if (connection->SetCurrentDirectory(folder))
                write(u"Directory set to %1\r\n"_s.arg(folder));
            else if (connection->IsOpen())
                write(u"Directory could not be set to %1\r\n"_s.arg(folder));
        }
        if (!connection->IsOpen())
            write(connection->Error().text.left(1024) + u"\r\n"_s);
        else
            write(u"Closing connection\r\n"_s);
        connection->Close();
    } else {
        write(error + u"\r\n"_s);
    }
    write(u"Finished Connection Test\r\n\r\n"_s);
}

void StartFtpConnectionTest(const QString& siteName)
{
    // The name is captured by value because the detached thread can outlive this call. The tab is
    // looked up once, on the worker, and reused for each line.
    std::thread([siteName] {
        COutputEdit* tab = FindFtpOutputTab();
        RunFtpConnectionTest(
            siteName, [tab](const QString& text) { PostOutputText(text, OUTPUT_APPEND_TEXT, tab, 1); });
    }).detach();
}
