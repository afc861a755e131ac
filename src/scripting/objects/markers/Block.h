#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "text/TextPos.h"

#include <QString>
#include <map>
#include <mutex>
#include <optional>

// A block: a marked region of a file with properties that scripts attach,
// whose text can be read and replaced. Like a bookmark it holds the path and
// the names of its start and end markers and asks for their positions when
// it needs them. Blocks are not stored in archives by the object writer. Any
// thread: one lock guards the fields.
class CXBlock final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXBlock;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXBlock; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXBlock() = default;
    CXBlock(QString path, QString startName, QString endName, bool ownsMarkers);
    ~CXBlock() override;

    QString GetPath() const;
    platform::Variant GetRange() const;
    void Remove();
    bool Valid() const;
    bool Select();
    platform::Variant GetProperty(QString name, platform::Variant defaultValue) const;
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant RemoveProperty(QString name);
    QString ReadValue();
    bool WriteValue(QString text);

private:
    struct CBlockPlace {
        QString path;
        CTextPos start;
        CTextPos end { -1, -1 }; // (-1, -1) when the block has no end marker
    };
    // The markers' positions; none when a named marker is not found.
    std::optional<CBlockPlace> Place() const;

    mutable std::mutex m_mutex;
    bool m_ownsMarkers = false; // guarded by m_mutex
    std::map<QString, platform::Variant> m_properties; // guarded by m_mutex
    QString m_path; // guarded by m_mutex
    QString m_startName; // guarded by m_mutex
    QString m_endName; // guarded by m_mutex; may be empty
};
