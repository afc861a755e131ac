#pragma once

#include "engines/vbscript/Object.h"
#include "platform/automation/Dispatch.h"

namespace engines::vbscript {

// Values crossing between the interpreter and the program: Variant ↔ Value
// (Integer is VT_I2, arrays are VT_ARRAY | VT_VARIANT), program objects seen
// by scripts as HostObject, script objects (class instances, GetRef functions,
// RegExp) seen by the program as a ScriptObjectDispatch that finds its way back
// to the same script object.
Value FromVariant(const platform::Variant& v);
platform::Variant ToVariant(const Value& v);

// A program object as the script sees it. Arguments that are script variables
// go by reference (VT_BYREF | VT_VARIANT) and are written back after the call.
class HostObject : public Object {
public:
    explicit HostObject(platform::DispatchPtr dispatch);

    QString TypeName() const override;
    // The class's member table for the program's own objects; other objects
    // may answer names differently each, so their ids are not cached.
    const void* MemberTable() const override;
    int MemberId(const QString& name) const override;
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override;
    bool Enumerate(std::vector<Value>& items) override;
    const void* Identity() const override { return m_dispatch.get(); }

    platform::Dispatch* Dispatch() const noexcept { return m_dispatch.get(); }

private:
    platform::DispatchPtr m_dispatch;
};

// Raises the script error for a failed Invoke.
[[noreturn]] void ThrowForResult(
    platform::HResult code, const platform::ExcepInfo& info, const QString& name);

} // namespace engines::vbscript
