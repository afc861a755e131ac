#pragma once

#include "platform/FileResult.h"
#include "platform/automation/AutomationObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class CValueTable;

// One `.map` file in memory: a named, string-keyed table of values that the
// program keeps its named lists and settings in and that scripts share. Marks
// itself modified on every change, runs the scripts registered to be told of
// changes (OnNotify with the map as argument; a change a notify script makes
// to that map does not run them again) and writes the file back when
// saved and when its last reference goes. The map-file store (MapFileStore.h)
// hands out one object per file. Any thread: the table has its own lock and
// one more guards the rest; notify scripts run with no lock held.
//
// The file is an archive body with no header: the name, every entry (key,
// value record) and an empty key as end mark. Reading refuses damage (a
// record cut short, a count past the data, a class outside the stored-value
// classes) and leaves the file alone; a body that ends cleanly before a key
// is whole. Saving writes a new file beside the old one and renames it over
// the old, so a failed save leaves the old file whole and the map modified.
class CXMapFile final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXMapFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMapFile; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXMapFile();

    // Script members.
    QString GetName() const;
    void SetName(QString name);
    std::int32_t GetCount() const;
    QString GetFileName() const;
    bool Add(QString key, platform::Variant value);
    bool Remove(QString key);
    platform::DispatchPtr GetHeadPosition();
    platform::Variant GetNext(platform::Variant position);
    bool RemoveAll();
    platform::Variant Lookup(QString key, platform::Variant defaultValue);
    bool SetValue(QString key, platform::Variant value);
    bool Define(QString key, platform::Variant value);
    void ForceUpdate();
    platform::Variant Resolve(QString key, platform::Variant defaultValue);
    void RegisterNotify(QString scriptPath, platform::Variant ignored);
    void UnregisterNotify(QString scriptPath, platform::Variant ignored);

    // Binds the object to a file name, creating an empty file when there is
    // none; true when the file exists afterwards.
    bool CreateNew(const QString& name);
    // Binds the object to an existing file and loads it; false when there is
    // no such file, it is empty, or it is damaged (then the reason is in
    // LoadError() and the object stays unbound, so nothing is ever written).
    bool OpenExisting(const QString& name);
    // Writes the file when modified; true when written.
    bool Save();
    // Sets `locked` (no more notify scripts) and saves.
    bool LockAndSave();
    void FireNotify();

    bool LookupValue(const QString& key, platform::Variant& value) const;
    bool LookupBool(const QString& key, bool& value) const;
    void SetBool(const QString& key, bool value);

    QString Path() const;
    QString LowerCasePath() const { return Path().toLower(); }
    bool IsModified() const;
    void SetModified(bool modified);
    QString LoadError() const;
    // Empties the map without a change: the file on disk says the same.
    void ClearUnchanged();
    CValueTable& Table() const noexcept { return *m_table; }

    // The bytes of a `.map` file: read into a name and a table (damage gives
    // a failed result, and what was read must then be dropped), and made from
    // them. Pure: no file is touched.
    static platform::FileResult ParseBytes(const QByteArray& bytes, QString& name, CValueTable& table);
    static QByteArray MakeBytes(const QString& name, const CValueTable& table);

    // The full path a name stands for: as given when it is a full path, else
    // inside the user data folder (the configured help-paths file for names
    // holding "HelpPaths").
    static QString FullPathForName(const QString& name);

protected:
    void FinalRelease() noexcept override;

private:
    bool Load(const QString& path);
    bool RefusedValue(const platform::Variant& value) const;
    void Changed();

    const std::shared_ptr<CValueTable> m_table; // never null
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

// Sets `modified` and runs the notify scripts: what the store does right
// after it made a new file.
void ForceMapFileUpdate(CXMapFile& map);
