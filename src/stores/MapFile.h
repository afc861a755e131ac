#pragma once

#include "platform/FileResult.h"
#include "platform/automation/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class CValueTable;

namespace platform {
class Archive;
}

// One `.map` file in memory: a named, string-keyed table of values that the
// program keeps its named lists and settings in and that scripts share. Marks
// itself modified on every change, runs the scripts registered to be told of
// changes (through the link the script layer sets; a change a notify script
// makes to that map does not run them again) and writes the file back when
// saved and when its last owner lets go. The map-file store (MapFileStore.h)
// hands out one object per file, always held by a shared_ptr. Values go in as
// given: turning a script's argument into a value to keep is the script
// object's work. Any thread: the table has its own lock and one more guards
// the rest; notify scripts run with no lock held.
//
// The file is an archive body with no header: the name, every entry (key,
// value record) and an empty key as end mark. Reading refuses damage (a
// record cut short, a count past the data, a class outside the stored-value
// classes) and leaves the file alone; a body that ends cleanly before a key
// is whole. Saving writes a new file beside the old one and renames it over
// the old, so a failed save leaves the old file whole and the map modified.
class CMapFile final : public std::enable_shared_from_this<CMapFile> {
public:
    CMapFile();
    ~CMapFile();
    CMapFile(const CMapFile&) = delete;
    CMapFile& operator=(const CMapFile&) = delete;

    QString GetName() const;
    // A new name marks the map modified (it is the file's first field) but
    // runs no notify scripts, which are told of entries.
    void SetName(QString name);
    std::int32_t GetCount() const;

    // Entries; an empty key is refused (false, no change). Add replaces a key
    // by a removal and an addition at the end (notify scripts hear both);
    // SetValue replaces in place; Define adds only a new key.
    bool Add(const QString& key, platform::Variant value);
    bool SetValue(const QString& key, platform::Variant value);
    bool Define(const QString& key, platform::Variant value);
    bool Remove(const QString& key);
    void RemoveAll();
    std::optional<platform::Variant> Lookup(const QString& key) const;
    // The key's value when it is a boolean.
    std::optional<bool> LookupBool(const QString& key) const;
    void SetBool(const QString& key, bool value);
    // Marks the map modified and runs the notify scripts.
    void ForceUpdate();

    // Notify scripts, by path: one found nowhere is not registered.
    void RegisterNotify(const QString& scriptPath);
    void UnregisterNotify(const QString& scriptPath);
    void FireNotify();

    // Binds the map to a file name, creating an empty file when there is
    // none; true when the file exists afterwards.
    bool CreateNew(const QString& name);
    // Binds the map to an existing file and loads it; false when there is
    // no such file, it is empty, or it is damaged (then the reason is in
    // LoadError() and the map stays unbound, so nothing is ever written).
    bool OpenExisting(const QString& name);
    // Writes the file when modified; true when written.
    bool Save();
    // Runs no more notify scripts from now on, and saves.
    bool LockAndSave();

    QString Path() const;
    QString LowerCasePath() const { return Path().toLower(); }
    bool IsModified() const;
    void SetModified(bool modified);
    QString LoadError() const;
    // Empties the map without a change: the file on disk says the same.
    void ClearUnchanged();
    CValueTable& Table() const noexcept { return *m_table; }

    // The archive form of a map file held as a value (its path and body), and
    // reading it back: a map read so stands for no file it may write.
    void WriteValue(platform::Archive& archive) const;
    void ReadValue(platform::Archive& archive);

    // The bytes of a `.map` file: read into a name and a table (damage gives
    // a failed result, and what was read must then be dropped), and made from
    // them. Pure: no file is touched.
    static platform::FileResult ParseBytes(const QByteArray& bytes, QString& name, CValueTable& table);
    static QByteArray MakeBytes(const QString& name, const CValueTable& table);

    // The full path a name stands for: as given when it is a full path, else
    // inside the user data folder (the configured help-paths file for names
    // holding "HelpPaths").
    static QString FullPathForName(const QString& name);

private:
    bool Load(const QString& path);
    void Changed();

    const std::unique_ptr<CValueTable> m_table; // never null
    mutable std::mutex m_mutex;
    bool m_modified = true; // guarded by m_mutex
    bool m_locked = false; // guarded by m_mutex
    // Read from an archive as a value: it stands for no file it may write.
    bool m_detached = false; // guarded by m_mutex
    QStringList m_notifyScripts; // guarded by m_mutex
    QString m_path; // guarded by m_mutex
    QString m_name; // guarded by m_mutex
    QString m_loadError; // guarded by m_mutex
};

// What the script layer adds to map files, set by it once at start: running
// a map's notify scripts with the map's script object as their argument,
// letting go of the script objects it keeps for shared maps when the store is
// emptied, and publishing a map the program keeps (the preference maps) as a
// script global of the given name. Until it is set, changes run no scripts
// and nothing is published.
struct CMapFileScriptLink {
    void (*runNotify)(CMapFile& map, const QStringList& scriptPaths);
    void (*storeEmptied)();
    void (*publish)(const QString& globalName, const std::shared_ptr<CMapFile>& map);
};
void SetMapFileScriptLink(const CMapFileScriptLink* link) noexcept;
const CMapFileScriptLink* MapFileScriptLink() noexcept;

// Writes and reads the body a map file and a script's map share: the name,
// every entry (key, value) in order and an empty key at the end. Reading puts
// entries into the table as they come; with `endMarkOptional`, a body that
// stops cleanly before a key (no end mark) is whole.
void WriteMapBody(platform::Archive& archive, const QString& name, const CValueTable& table);
QString ReadMapBody(platform::Archive& archive, CValueTable& table, bool endMarkOptional);
