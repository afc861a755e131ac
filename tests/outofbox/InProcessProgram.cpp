#include "InProcessProgram.h"

#include "base/FolderLayout.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            CopyTree(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

} // namespace

InProcessProgramFolder::InProcessProgramFolder()
{
    // The help view's engine refuses to start for root (CI runs as root)
    // with its sandbox; for anyone else it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString root = Root();
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" }) {
        QDir().mkpath(root + u"/env/"_s + QLatin1String(name));
        qputenv(name, QFile::encodeName(root + u"/env/"_s + QLatin1String(name)));
    }
    QFile::setPermissions(root + u"/env/XDG_RUNTIME_DIR"_s,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Ide comes from the shipped data, not from the build tree, where a
    // manual run of the program leaves its data folder and backups.
    // Tools and Documents hold files the build makes, so they come from there.
    for (const char* folder : { "Tools", "Documents" })
        CopyTree(testsupport::BinaryDir() + u'/' + QLatin1String(folder),
            Program() + u'/' + QLatin1String(folder));
    CopyTree(testsupport::SourceDir() + u"/data/Ide"_s, Program() + u"/Ide"_s);
}

void InProcessProgramFolder::Publish() const
{
    CFolderLayout layout = CFolderLayout::Current();
    layout.programFolder = Program();
    CFolderLayout::Publish(layout);
}
