// `.index` property files: the bytes are a whole file. Every property is
// turned into script values; what loads is made into bytes again, and
// loading those and making them again must give the same bytes.

#include "FuzzTarget.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/stores/IndexFile.h"

TAVELIN_FUZZ_TARGET(index_file)
{
    RegisterScriptValueClasses();
    const QString fileName = QStringLiteral("/fuzz/f.index");
    platform::DispatchRef<CXIndexFile> file(new CXIndexFile);
    file->File().LoadBytes(fileName, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const platform::Variant position = file->GetHeadPosition();
    while (!file->ReadNextProperty(position).IsEmpty()) { }
    const std::optional<QByteArray> made = file->File().MakeBytes();
    if (!made)
        return;
    platform::DispatchRef<CXIndexFile> again(new CXIndexFile);
    again->File().LoadBytes(fileName, *made);
    FuzzCheck(again->File().MakeBytes() == made, "making a loaded index file again changes the bytes");
}
