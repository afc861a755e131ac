// Stored script values (value stores, project and map files): every value
// the bytes hold, objects of the script value classes (lists, maps,
// associations, arrays, map files) included. What loads is stored again;
// storing what that gives back must give the same bytes.

#include "FuzzTarget.h"
#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripting/objects/ScriptObjects.h"

using namespace platform;

namespace {

bool LoadAll(const QByteArray& bytes, std::vector<Variant>& values)
{
    return Archive::Load(bytes, [&](Archive& archive) {
        AllowStoredValueClasses(archive);
        LoadedObjectMap objects;
        while (!archive.AtEnd()) {
            values.emplace_back();
            LoadVariant(archive, values.back(), objects);
        }
    }).ok;
}

QByteArray StoreAll(const std::vector<Variant>& values)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    for (const Variant& value : values)
        StoreVariant(archive, value);
    return bytes;
}

} // namespace

TAVELIN_FUZZ_TARGET(stored_values)
{
    RegisterScriptValueClasses();
    std::vector<Variant> values;
    if (!LoadAll(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), values))
        return;
    // The first store may normalise (a true that was not -1, a quiet NaN);
    // after that the stored form is stable.
    const QByteArray stored = StoreAll(values);
    std::vector<Variant> again;
    FuzzCheck(LoadAll(stored, again), "what was stored does not load again");
    FuzzCheck(StoreAll(again) == stored, "storing loaded values again changes the bytes");
}
