// Project files: the bytes are a `.pxv` file. What loads is written again;
// reading that and writing it once more must give the same bytes.

#include "FuzzTarget.h"
#include "scripting/objects/ScriptObjects.h"
#include "workspace/project/WorkspaceDoc.h"

using namespace Qt::StringLiterals;

namespace {

// The bytes a project read from `bytes` writes, or none when it does not load.
std::optional<QByteArray> ReadAndWrite(const QByteArray& bytes)
{
    CWorkspaceDoc project;
    project.SetPathName(u"/nonexistent-fuzz-folder/project/fuzz.pxv"_s);
    if (!project.LoadFromBytes(bytes))
        return std::nullopt;
    return project.StoredBytes();
}

} // namespace

TAVELIN_FUZZ_TARGET(project_file)
{
    RegisterScriptValueClasses();
    const std::optional<QByteArray> made
        = ReadAndWrite(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!made)
        return;
    const std::optional<QByteArray> again = ReadAndWrite(*made);
    FuzzCheck(again.has_value(), "a project file written from a loaded one does not load");
    FuzzCheck(again == made, "writing a loaded project file again changes the bytes");
}
