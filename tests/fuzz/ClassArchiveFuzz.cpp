// Class archives on a class path (.jar, .zip and JDK modules): the
// directory, every entry's bytes and the listing of packages. The first
// byte chooses the file's extension (even: ".jar", odd: ".jmod"); the rest
// is the archive.

#include "FuzzTarget.h"
#include "java/classes/ClassArchive.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// An archive may hold many entries; reading a few is enough to reach the
// entry reader with every kind of record.
constexpr int EntriesRead = 16;

} // namespace

TAVELIN_FUZZ_TARGET(class_archive)
{
    if (size == 0)
        return;
    const QString path = FuzzScratchFolder().filePath(
        data[0] % 2 == 0 ? QStringLiteral("fuzz.jar") : QStringLiteral("fuzz.jmod"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const std::unique_ptr<CClassArchive> archive = CClassArchive::Load(path);
    if (!archive)
        return;
    int read = 0;
    for (const QString& name : archive->EntryNames()) {
        FuzzCheck(!name.startsWith(u'/') && !name.split(u'/').contains(QStringLiteral("..")),
            "no entry name leaves the archive");
        FuzzCheck(archive->Contains(name), "an entry listed is contained");
        if (read++ < EntriesRead) {
            const std::optional<QByteArray> bytes = archive->ReadEntry(name);
            FuzzCheck(
                !bytes || bytes->size() <= CClassArchive::MaxEntryBytes, "an entry read stays in bounds");
        }
    }
    archive->GetMatchedClasses(QString(), false);
    archive->GetMatchedClasses(QString(), true);
    for (const QString& name : archive->EntryNames().mid(0, 4))
        archive->GetMatchedClasses(name.left(name.lastIndexOf(u'/') + 1), false);
    QFile::remove(path);
}
