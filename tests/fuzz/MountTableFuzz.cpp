// The kernel's mount table as the tree builders read it to tell a network
// folder: any bytes give a mount type taken from one of the table's lines,
// or none, for a folder at the root, deep inside and beside a mount point.

#include "FuzzTarget.h"
#include "base/MountTable.h"

using namespace Qt::StringLiterals;

TAVELIN_FUZZ_TARGET(mount_table)
{
    const QByteArrayView table(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& folder : { u"/"_s, u"/mnt/a b/c"_s, u"/home/user/project"_s, QString() }) {
        const QString type = MountTypeOf(table, folder);
        FuzzCheck(type.isEmpty() || table.contains(type.toLatin1()),
            "a mount type that no line of the table holds");
        IsNetworkFuseType(type);
    }
}
