#pragma once

#include "platform/RuntimeClass.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/MemberTable.h"

#include <memory>

namespace platform {

// Base of the program's own script objects (the CX… classes): a Dispatch
// whose members come from its class's MemberTable and an Object with a class
// record, so that it can be created by class name, tested with IsKindOf and
// written into archives. A class declares:
//
//   class CXArray : public platform::AutomationObject {
//   public:
//       static const platform::RuntimeClass classCXArray;
//       const platform::RuntimeClass& GetRuntimeClass() const override { return classCXArray; }
//       const platform::MemberTable& DispatchMembers() const override;
//       ...
//   };
//
// with `base = &platform::AutomationObject::classAutomationObject` (or a
// script class it derives from) in its record. Members raise script errors with
// ThrowScriptError; Invoke turns them into DISP_E_EXCEPTION. Thread rules are
// the concrete class's; the reference count is atomic.
class AutomationObject : public Dispatch, public Object {
public:
    static const RuntimeClass classAutomationObject;
    const RuntimeClass& GetRuntimeClass() const override { return classAutomationObject; }

    virtual const MemberTable& DispatchMembers() const = 0;

    std::optional<DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(DispId id) override;
    HResult Invoke(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception) override;

    // The class name as scripts see it: the record's name without its first
    // two letters ("CXRange" gives "Range").
    static QString ScriptClassName(const RuntimeClass& runtimeClass);
    // What the read-only `type` member of a script class answers, so tables
    // can declare `platform::ReadOnlyProperty<&CXArray::GetType>(u"type")`.
    QString GetType() const { return ScriptClassName(GetRuntimeClass()); }

    // Makes an object of a registered class by name (create-by-class), or
    // null when the name is unknown, the class is abstract or not a script class.
    static DispatchRef<AutomationObject> CreateByName(QStringView className);
    static DispatchRef<AutomationObject> CreateByClass(const RuntimeClass& runtimeClass);

    // An object that an archive read is owned by a shared pointer; this hands
    // that ownership to the object's reference count: the returned reference
    // keeps it alive, and the last Release lets the shared owner go. Null when
    // the object is not a script object.
    static DispatchRef<AutomationObject> FromArchiveObject(const std::shared_ptr<Object>& object);

    // The script object behind a Dispatch, or null when it is another kind of
    // object (an engine's value, an iterator).
    static AutomationObject* FromDispatch(Dispatch* object) noexcept;

protected:
    AutomationObject() = default;
    void FinalRelease() noexcept override;

private:
    // Set only for objects created by an archive (see FromArchiveObject).
    std::shared_ptr<Object> m_sharedOwner;
};

} // namespace platform
