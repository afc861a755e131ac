// Map files (the program's named lists and settings, files scripts share):
// the bytes are a map file's body. What loads is made into bytes again;
// loading those and making them again must give the same bytes.

#include "FuzzTarget.h"
#include "base/ValueTable.h"
#include "scripting/objects/ScriptObjects.h"
#include "stores/MapFile.h"

TAVELIN_FUZZ_TARGET(map_file)
{
    RegisterScriptValueClasses();
    QString name;
    CValueTable table;
    if (!CMapFile::ParseBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), name, table))
        return;
    const QByteArray made = CMapFile::MakeBytes(name, table);
    QString againName;
    CValueTable again;
    FuzzCheck(bool(CMapFile::ParseBytes(made, againName, again)),
        "a map file made from a loaded one does not load");
    FuzzCheck(
        CMapFile::MakeBytes(againName, again) == made, "making a loaded map file again changes the bytes");
}
