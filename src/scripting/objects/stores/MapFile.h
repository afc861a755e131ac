#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <memory>

class CMapFile;

// The script object of one `.map` file (Host.getMapFile, the "Preferences"
// global): its members turn script arguments into values to keep and read
// the file's entries back. One object stands for each shared file
// (CXMapFile::Of), so scripts that ask for a file twice get one object. A
// MapFile object is never kept inside a map file. Any thread, as the file.
class CXMapFile final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXMapFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXMapFile; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    // An object over a map file of its own, unbound (what an archive reads).
    CXMapFile();
    explicit CXMapFile(std::shared_ptr<CMapFile> file);

    // The one script object of a file of the map-file store, made on first
    // use (a new one each time for a file outside the store); null for null.
    static platform::DispatchRef<CXMapFile> Of(const std::shared_ptr<CMapFile>& file);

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

    CMapFile& File() const noexcept { return *m_file; }

private:
    bool RefusedValue(const platform::Variant& value) const;

    const std::shared_ptr<CMapFile> m_file; // never null
};
