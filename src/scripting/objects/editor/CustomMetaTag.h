#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

class CValueTable;

// A script-defined region of a document that the colouring treats as one
// structure node: a start and an end object given by the script, a name,
// whether the tag is symmetric, where it ends, and named values scripts
// attach. Made by Editor.newCustomMetaTag. Any thread: one lock guards the
// fields; the named values sit in a table of their own, which a map handed
// out by getProperty("") shares.
class CXCustomMetaTag final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXCustomMetaTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXCustomMetaTag; }
    const platform::MemberTable& DispatchMembers() const override;

    CXCustomMetaTag();
    CXCustomMetaTag(platform::DispatchPtr start, platform::DispatchPtr end, QString name);
    ~CXCustomMetaTag() override;

    bool GetIsSymmetric() const;
    void SetIsSymmetric(bool symmetric);
    void SetProperty(QString name, platform::Variant value);
    platform::Variant GetProperty(QString name) const;
    void EndTag(std::int32_t line, std::int32_t character);

    QString Name() const;
    platform::DispatchPtr Start() const;
    platform::DispatchPtr End() const;
    std::int32_t EndLine() const;
    std::int32_t EndChar() const;

private:
    mutable std::mutex m_mutex;
    QString m_name; // guarded by m_mutex
    platform::DispatchPtr m_start; // guarded by m_mutex
    platform::DispatchPtr m_end; // guarded by m_mutex; may be null
    std::int32_t m_endLine = -1; // guarded by m_mutex
    std::int32_t m_endChar = -1; // guarded by m_mutex
    bool m_symmetric = false; // guarded by m_mutex
    std::shared_ptr<CValueTable> m_properties; // never null; the table has its own lock
};
