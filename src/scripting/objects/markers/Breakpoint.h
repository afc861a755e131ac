#pragma once

#include "platform/automation/AutomationObject.h"
#include "text/LineMarker.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

class IScriptBreakpoint;

// A script breakpoint: a marked line of a source file that debuggers stop
// at. Like a bookmark it holds the file's path and the name of its line
// marker, never a line number; besides it carries what a debugger needs (an
// active flag shown by the marker's look, a hit count, a handler script and
// whether to use it, a free state value, and the line a debugger resolved
// it to). The editor object registers it in the program's breakpoint table
// through Link(). Its archive form is a version, the path, the key, the
// handler and the two flags. Any thread: one lock guards the fields.
class CXBreakpoint final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXBreakpoint;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXBreakpoint; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    static constexpr int ActiveKind = CLineMarker::BreakpointKind;
    static constexpr int InactiveKind = CLineMarker::InactiveBreakpointKind;

    CXBreakpoint() = default;
    CXBreakpoint(QString path, QString key);

    platform::Variant GetState() const;
    void SetState(platform::Variant value);
    QString GetScriptHandler() const;
    void SetScriptHandler(QString path);
    std::int32_t GetCount() const;
    void SetCount(std::int32_t count);
    bool GetUseHandler() const;
    void SetUseHandler(bool use);
    bool GetActive() const;
    void SetActive(bool active);
    platform::Variant GetEditor() const;
    platform::Variant GetLineIndex() const;
    QString GetPath() const;
    QString Key() const;
    std::int32_t ResolvedLine() const;
    void SetResolvedLine(std::int32_t line);

    // The debugger-side face kept in the breakpoint table; it holds a
    // reference to this object.
    std::shared_ptr<IScriptBreakpoint> Link();

private:
    mutable std::mutex m_mutex;
    QString m_path; // guarded by m_mutex
    QString m_key; // guarded by m_mutex; the marker's name
    bool m_fresh = true; // guarded by m_mutex; false once stored or loaded
    std::int32_t m_resolvedLine = -1; // guarded by m_mutex
    platform::Variant m_state; // guarded by m_mutex
    QString m_scriptHandler; // guarded by m_mutex
    std::int32_t m_count = 0; // guarded by m_mutex
    bool m_useHandler = false; // guarded by m_mutex
    bool m_active = true; // guarded by m_mutex
};
