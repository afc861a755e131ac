// Map files (the program's named lists and settings, files scripts share):
// the bytes are a map file's body. What loads is made into bytes again;
// loading those and making them again must give the same bytes.

#include "FuzzTarget.h"
#include "base/ValueTable.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/stores/MapFile.h"

TAVELIN_FUZZ_TARGET(map_file)
{
    RegisterScriptValueClasses();
    QString name;
    CValueTable table;
    if (!CXMapFile::ParseBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), name, table))
        return;
    const QByteArray made = CXMapFile::MakeBytes(name, table);
    QString againName;
    CValueTable again;
    FuzzCheck(bool(CXMapFile::ParseBytes(made, againName, again)),
        "a map file made from a loaded one does not load");
    FuzzCheck(
        CXMapFile::MakeBytes(againName, again) == made, "making a loaded map file again changes the bytes");
}
