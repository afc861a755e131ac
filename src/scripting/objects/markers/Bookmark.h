#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <mutex>

// A bookmark: a marked line or line range of a file with a description. It
// holds the file's path and the names of one or two line markers, never line
// numbers: the open document keeps the markers on their lines through edits,
// and the bookmark asks for their current lines when it needs them. While it
// owns its markers, its last release removes them. Its archive form (schema 3,
// versionable) is the path, the keys, the description and the hash key; a
// stored bookmark no longer owns its markers. Any thread: one lock guards the
// fields.
class CXBookmark final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXBookmark;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXBookmark; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXBookmark() = default;
    CXBookmark(QString path, QString startKey, QString endKey, bool ownsMarkers);
    ~CXBookmark() override;

    QString GetDescription() const;
    void SetDescription(QString text);
    QString GetSortValue() const;
    void SetSortValue(QString text);
    QString GetPath() const;
    platform::Variant GetEndLineIndex() const;
    platform::Variant GetStartLineIndex() const;
    QString GetHashKey() const;
    QString GetKey() const;
    bool Set(platform::Variant rangeOrStartLine, platform::Variant endLine);
    bool Go() const;
    bool Valid() const;
    bool Remove();

    // Makes the keys of a bookmark over the lines (an end key only for a
    // range) and adds its markers to the file's document.
    struct CKeys {
        QString start;
        QString end;
    };
    static CKeys PlaceMarkers(const QString& path, int startLine, int endLine);

private:
    std::optional<int> MarkerLine(const QString& key) const;

    mutable std::mutex m_mutex;
    bool m_ownsMarkers = true; // guarded by m_mutex
    QString m_path; // guarded by m_mutex
    QString m_startKey; // guarded by m_mutex
    QString m_endKey; // guarded by m_mutex; empty for a one-line bookmark
    QString m_hashKey; // guarded by m_mutex
    QString m_description; // guarded by m_mutex
    QString m_sortValue; // guarded by m_mutex
};
