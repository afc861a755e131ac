// Side files (the per-document state under the data folder): the first byte
// picks the reader, the rest is its file: 0 the index "AuxInfo.bin" (whose
// names decide what the program moves), 1 a ".marks" file of line markers,
// 2 a ".prop" file of stored properties. Fold-shape ".lines" files are the
// fold_stream target's. Each input starts from an empty data folder.

#include "FuzzTarget.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "scripting/objects/ScriptObjects.h"
#include "text/LineMarker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QTemporaryDir& DataFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

void Write(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

TAVELIN_FUZZ_TARGET(side_files)
{
    RegisterScriptValueClasses();
    if (size == 0)
        return;
    const QString folder = DataFolder().path();
    for (const char* name : { "AuxInfo", "AuxInfoTemp" })
        QDir(folder + u'/' + QString::fromLatin1(name)).removeRecursively();
    QFile::remove(folder + QStringLiteral("/AuxInfo.bin"));
    const std::uint8_t reader = data[0] % 3;
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    const QString document = folder + QStringLiteral("/document.txt");

    if (reader == 0) {
        Write(folder + QStringLiteral("/AuxInfo.bin"), file, fileSize);
        CSideFileIndex::Load(folder);
        const QString sideFolder = QDir::cleanPath(CSideFileIndex::SideFolder()) + u'/';
        for (const QString& sideFile : CSideFileIndex::Entries())
            FuzzCheck(QDir::cleanPath(sideFile).startsWith(sideFolder),
                "the index keeps a side file outside its folder");
    } else {
        CSideFileIndex::Load(folder);
        const std::optional<QString> name = CSideFileIndex::GetSideFileName(
            document, true, reader == 1 ? QStringLiteral(".marks") : QStringLiteral(".prop"));
        if (name) {
            Write(*name, file, fileSize);
            if (reader == 1) {
                ReadMarksMap(document);
            } else {
                CSourceDoc properties;
                ReadPropFile(properties, document);
            }
        }
    }
    CSideFileIndex::Drop();
}
