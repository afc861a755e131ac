// `.script` files: the bytes are a script file in a Tools folder that also
// holds a small library, so include lines have something to find.

#include "FuzzTarget.h"
#include "base/FolderLayout.h"
#include "scripthost/ParseScript.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The Tools folder of every run: created once, with "Lib.script" in it.
const QTemporaryDir& ToolsFolder()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir made;
        QFile library(made.filePath(QStringLiteral("Lib.script")));
        if (library.open(QIODevice::WriteOnly))
            library.write("!!param from = lib\n!!script\nfunction Helper() {}\n!!/script\n");
        CFolderLayout layout = CFolderLayout::Current();
        layout.tools = made.path();
        CFolderLayout::Publish(layout);
        return made;
    }();
    return folder;
}

} // namespace

TAVELIN_FUZZ_TARGET(script_file)
{
    const QString path = ToolsFolder().filePath(QStringLiteral("Fuzz.script"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    CXParseScript script;
    CScriptFileValues values;
    script.ParseFile(path, values);
    for (const CXParseScript* part : script.PartsInEngineOrder())
        CXParseScript::IsKnownLanguage(part->Language());
}
