#include "app/FolderSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString ProductName = QStringLiteral("Tavelin Prime");
const QString MakerName = QStringLiteral("Brackwater");

QString StripTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

bool IsSpecialName(const QString& value, QStringView name)
{
    return value.compare(name, Qt::CaseInsensitive) == 0;
}

// A path beneath a root, or empty when the root is unknown: an unknown special
// folder must not turn into a folder relative to wherever the program started.
QString Under(const QString& root, const QString& tail)
{
    return root.isEmpty() ? QString() : root + tail;
}

} // namespace

bool CFolderSetup::Result::Succeeded() const
{
    for (const Message& message : messages) {
        if (message.fatal)
            return false;
    }
    return true;
}

CFolderSetup::SpecialFolders CFolderSetup::SpecialFolders::FromSystem()
{
    SpecialFolders folders;
    folders.programFiles = u"/usr"_s;
    folders.appData
        = StripTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    folders.commonAppData = u"/var/lib"_s;
    folders.personal
        = StripTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return folders;
}

QString CFolderSetup::MasterFileBeside(const QString& programFolder)
{
    const QString path = programFolder + u"/Ide/master.ini"_s;
    return QFileInfo(path).isFile() ? path : QString();
}

CFolderSetup::CFolderSetup(
    const QString& programFolder, const SpecialFolders& special, const MasterReader& master)
    : m_master(master)
{
    m_layout.programFolder = StripTrailingSeparator(programFolder);
    m_layout.masterFile = MasterFileBeside(m_layout.programFolder);
    ComputeRoots(special);
}

CFolderSetup::Result CFolderSetup::SetUpFolders(const QString& programFolder, const SpecialFolders& special,
    const MasterReader& master, const ProfileReader& workingDirectory)
{
    CFolderSetup setup(programFolder, special, master);
    setup.ResolveData();
    setup.CreateProfile();
    setup.m_layout.onlineUrl = setup.m_master(u"OnlineUrl"_s);
    setup.ResolveTools();
    setup.ResolveDocuments();
    const QString helpPaths = setup.m_master(u"HelpPaths"_s);
    setup.m_layout.helpPaths = helpPaths.isEmpty() ? QString() : setup.LocalPath(helpPaths);
    setup.ResolveLibrary();
    setup.ResolveMyProjects(workingDirectory);
    setup.CheckFolders();
    setup.CreateTempFolders();
    return Result { setup.m_layout, setup.m_messages };
}

void CFolderSetup::ComputeRoots(const SpecialFolders& special)
{
    m_layout.programFiles = StripTrailingSeparator(special.programFiles);
    const QString productTail = u"/"_s + MakerName + u"/"_s + ProductName;
    m_layout.applicationRoot = Under(StripTrailingSeparator(special.appData), productTail);
    m_layout.commonRoot = Under(StripTrailingSeparator(special.commonAppData), productTail);
    m_layout.personalFolder = StripTrailingSeparator(special.personal);
    m_layout.personalMaker = Under(m_layout.personalFolder, u"/"_s + MakerName);
    m_layout.personalProduct = Under(m_layout.personalMaker, u"/"_s + ProductName);
    // Program Files is a folder prefix: /usr holds /usr/bin but not /usrlocal.
    const QString& prefix = m_layout.programFiles;
    const QString& program = m_layout.programFolder;
    const bool under = !prefix.isEmpty() && (program == prefix || program.startsWith(prefix + u'/'));
    m_layout.installedOutsideProgramFiles = !under;
}

QString CFolderSetup::LocalPath(const QString& value) const
{
    // Settings may spell paths with backslashes; a relative path is taken
    // relative to the program folder, never to the folder the program was
    // started from. Network-share names become local paths here once the path
    // resolution helpers (UncPathToLocalPath) exist.
    QString path = value.trimmed();
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path))
        path = m_layout.programFolder + u'/' + path;
    return StripTrailingSeparator(QDir::cleanPath(path));
}

bool CFolderSetup::EnsureFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

void CFolderSetup::ResolveData()
{
    const QString value = m_master(u"DataPath"_s);
    const QString appRootData = Under(m_layout.applicationRoot, u"/Data"_s);
    QString data;
    if (value.isEmpty()) {
        const QString beside = m_layout.programFolder + u"/Ide/Data"_s;
        data = m_layout.installedOutsideProgramFiles || QFileInfo(beside).isDir() ? beside : appRootData;
    } else if (IsSpecialName(value, u"CSIDL_APPDATA")) {
        data = appRootData;
    } else if (IsSpecialName(value, u"CSIDL_COMMON_APPDATA")) {
        data = Under(m_layout.commonRoot, u"/Data"_s);
    } else if (IsSpecialName(value, u"CSIDL_PERSONAL")) {
        data = Under(m_layout.personalMaker, u"/Data"_s);
    } else {
        data = LocalPath(value);
    }
    if (!EnsureFolder(data)) {
        data = appRootData;
        EnsureFolder(data);
    }
    m_layout.data = data;
}

void CFolderSetup::CreateProfile()
{
    // The profile must exist so that later reads find a file; an existing one
    // is never touched here.
    QFile profile(m_layout.ProfilePath());
    if (!m_layout.data.isEmpty() && !profile.exists())
        profile.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void CFolderSetup::ResolveTools()
{
    const QString value = m_master(u"ToolsPath"_s);
    m_layout.tools = value.isEmpty() ? m_layout.programFolder + u"/Tools"_s : LocalPath(value);
    EnsureFolder(m_layout.tools);
}

void CFolderSetup::ResolveDocuments()
{
    const QString value = m_master(u"DocsPath"_s);
    const QString beside = m_layout.programFolder + u"/Documents"_s;
    m_layout.documents = value.isEmpty() ? beside : LocalPath(value);
    if (!EnsureFolder(m_layout.documents)) {
        m_layout.documents = beside;
        EnsureFolder(beside);
    }
    m_layout.currentDocuments = m_layout.documents;
}

QString CFolderSetup::BesideProgramOrPersonal(const QString& name) const
{
    const QString beside = m_layout.programFolder + u'/' + name;
    if (m_layout.installedOutsideProgramFiles || QFileInfo(beside).isDir())
        return beside;
    const QString product = Under(m_layout.personalProduct, u'/' + name);
    if (QFileInfo(product).isDir())
        return product;
    return Under(m_layout.personalMaker, u'/' + name);
}

void CFolderSetup::ResolveLibrary()
{
    const QString value = m_master(u"LibraryPath"_s);
    QString library;
    if (value.isEmpty())
        library = BesideProgramOrPersonal(u"Library"_s);
    else if (IsSpecialName(value, u"CSIDL_APPDATA"))
        library = Under(m_layout.applicationRoot, u"/Library"_s);
    else if (IsSpecialName(value, u"CSIDL_COMMON_APPDATA"))
        library = Under(m_layout.commonRoot, u"/Library"_s);
    else if (IsSpecialName(value, u"CSIDL_PERSONAL"))
        library = Under(m_layout.personalMaker, u"/Library"_s);
    else
        library = LocalPath(value);
    if (!EnsureFolder(library)) {
        library = Under(m_layout.personalMaker, u"/Library"_s);
        EnsureFolder(library);
    }
    m_layout.library = library;
}

void CFolderSetup::ResolveMyProjects(const ProfileReader& workingDirectory)
{
    QString value = m_master(u"MyProjectsPath"_s);
    if (value.isEmpty() && workingDirectory)
        value = workingDirectory(m_layout.ProfilePath());
    QString projects;
    if (value.isEmpty())
        projects = BesideProgramOrPersonal(u"MyProjects"_s);
    else if (IsSpecialName(value, u"CSIDL_PERSONAL"))
        projects = Under(m_layout.personalMaker, u"/MyProjects"_s);
    else
        projects = LocalPath(value);
    if (!EnsureFolder(projects)) {
        projects = Under(m_layout.personalMaker, u"/MyProjects"_s);
        EnsureFolder(projects);
    }
    m_layout.myProjects = projects;
}

void CFolderSetup::CheckFolders()
{
    if (!QFileInfo(m_layout.tools).isDir())
        m_messages.push_back(
            { u"The Tools Path, \"%1\", is not a valid path - Program terminating"_s.arg(m_layout.tools),
                true });
    if (!QFileInfo(m_layout.documents).isDir())
        m_messages.push_back({ u"The Documents Path, \"%1\", is not a valid path - Program terminating"_s.arg(
                                   m_layout.documents),
            true });
    if (!QFileInfo(m_layout.data).isDir())
        m_messages.push_back({ u"The Data Path, \"%1\", is not a valid path"_s.arg(m_layout.data), false });
    if (!m_layout.helpPaths.isEmpty() && !QFileInfo::exists(m_layout.helpPaths)) {
        m_messages.push_back(
            { u"Warning: The HelpPaths.map path, \"%1\", is not valid"_s.arg(m_layout.helpPaths), false });
        m_layout.helpPaths.clear();
    }
}

void CFolderSetup::CreateTempFolders()
{
    if (!m_layout.data.isEmpty()) {
        m_layout.temp = m_layout.data + u"/Temp"_s;
        EnsureFolder(m_layout.temp);
    }
    EnsureFolder(m_layout.currentDocuments);
}
