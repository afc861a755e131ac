// The hot-key file ("Hotkeys.bin"): the hot keys loaded are the ones saved,
// so a key that runs a script now runs one after the keys are saved and
// loaded again, as at the next start. Scripts that records name with a plain
// relative name are made in a scratch folder first, since a hot key of a
// script that does not exist is dropped.

#include "FuzzTarget.h"
#include "mainframe/HotKeyFile.h"
#include "mainframe/ScriptCommands.h"
#include "platform/Archive.h"
#include "scripting/objects/application/Command.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The script names of the records, read as the loader reads them.
QStringList ScriptNames(const QByteArray& bytes)
{
    QStringList names;
    platform::Archive::Load(bytes, [&names](platform::Archive& archive) {
        archive.ReadInt();
        for (int i = 0; i < 64; ++i) {
            const QString name = archive.ReadString();
            archive.ReadString();
            archive.ReadInt();
            archive.ReadInt();
            archive.ReadInt();
            if (name.isEmpty())
                return;
            names << name;
        }
    });
    return names;
}

// Makes the scripts of plain relative names in the folder.
void MakeScripts(const QDir& folder, const QStringList& names)
{
    for (const QString& name : names) {
        if (name.size() > 64 || name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral(".")
            || name == QStringLiteral(".."))
            continue;
        QFile script(folder.filePath(name));
        script.open(QIODevice::WriteOnly);
    }
}

} // namespace

TAVELIN_FUZZ_TARGET(hotkeys)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    const QDir folder(scratch.path());
    MakeScripts(folder, ScriptNames(bytes));
    const QString file = folder.filePath(QStringLiteral("Hotkeys.bin"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return;
    }
    const QString here = QDir::currentPath();
    QDir::setCurrent(folder.path());
    CMainScriptCommands first;
    LoadHotKeys(file, first);
    const bool saved = bool(SaveHotKeys(file, first));
    CMainScriptCommands again;
    LoadHotKeys(file, again);
    QDir::setCurrent(here);
    FuzzCheck(saved, "the hot keys loaded cannot be saved");
    for (const platform::DispatchRef<CXCommand>& command : first.CommandsById()) {
        const platform::VirtualKeyPress key { command->KeyCode(), command->Modifiers() };
        if (first.TranslateKey(key) != 0)
            FuzzCheck(
                again.TranslateKey(key) != 0, "a key that runs a script is gone once the keys are saved");
    }
}
