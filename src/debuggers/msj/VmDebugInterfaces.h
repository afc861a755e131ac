#pragma once

#include "debuggers/msj/VmEnumerator.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <variant>

// The Java VM debug server as the VM debug session sees it: a debug manager
// that reports new VM processes, and below a process its threads, thread
// groups, stack frames, objects and the fields that describe them. Every
// object is held by a shared pointer (one reference per holder); two
// pointers to one object mean one VM entity, so callers compare pointers
// where they need identity (a thread shown, a cached type). A call that
// fails answers an empty value (null, nothing, false); the session leaves
// the matching text out. Implementations: the one over the JDWP client,
// and the one of the tests, which fixes event orders exactly. Unless an
// implementation says otherwise, calls are made on the user-interface thread.

class IVmArrayObject;
class IVmClassField;
class IVmContainerObject;
class IVmField;
class IVmObject;
class IVmProcess;
class IVmStackFrame;
class IVmThread;
class IVmThreadGroup;

// The primitive types in the order of their codes (alphabetical, 0 none).
enum class VmPrimitiveType : int { None, Boolean, Byte, Char, Double, Float, Int, Long, Short };
inline constexpr int VmPrimitiveTypeCount = 8;

// One primitive value; its index is its type's code.
using VmPrimitive = std::variant<std::monostate, bool, std::int8_t, char16_t, double, float, std::int32_t,
    std::int64_t, std::int16_t>;

inline VmPrimitiveType TypeOf(const VmPrimitive& value) noexcept
{
    return VmPrimitiveType(value.index());
}

// A field's kind: bits of what it describes, and the bits that select the
// variables of a frame (locals, parameters and `this`) for a field query.
namespace VmFieldKind {
inline constexpr unsigned Object = 0x1;
inline constexpr unsigned Primitive = 0x2;
inline constexpr unsigned Array = 0x4;
inline constexpr unsigned Class = 0x8;
inline constexpr unsigned Method = 0x10;
inline constexpr unsigned Local = 0x1000;
inline constexpr unsigned Parameter = 0x2000;
inline constexpr unsigned This = 0x4000;
// Objects, primitives and arrays among locals, parameters and `this`.
inline constexpr unsigned FrameVariables = 0x7007;
} // namespace VmFieldKind

// One row of a method's line table: where the code of a source line starts.
struct CVmLineEntry {
    std::uint16_t codePosition;
    std::uint16_t line; // from 1
    friend bool operator==(const CVmLineEntry&, const CVmLineEntry&) = default;
};
static_assert(sizeof(CVmLineEntry) == 4);

using VmFieldPtr = std::shared_ptr<IVmField>;
using VmObjectPtr = std::shared_ptr<IVmObject>;
using VmThreadPtr = std::shared_ptr<IVmThread>;
using VmGroupPtr = std::shared_ptr<IVmThreadGroup>;
using VmFieldEnumerator = IVmEnumerator<VmFieldPtr>;

// What a process callback answers: keep the event's thread stopped until the
// session lets it go, or let it run on.
enum class VmEventAnswer { StayStopped, RunOn };

// A description of a variable, a field, a method, a class or a type.
class IVmField {
public:
    virtual ~IVmField() = default;
    virtual std::optional<QString> Name() = 0;
    // VmFieldKind bits; 0 when unknown.
    virtual unsigned Kind() = 0;
    // The field's type (for a class, itself; for a method, none).
    virtual VmFieldPtr Type() = 0;
    virtual std::shared_ptr<IVmClassField> ContainingClass() = 0;
};

// A field that holds others: a method (its variables) or a class (its
// fields and methods). An empty name selects every name.
class IVmContainerField : public virtual IVmField {
public:
    virtual std::shared_ptr<VmFieldEnumerator> Fields(
        unsigned kindMask, unsigned modifierMask, const QString& name)
        = 0;
};

class IVmMethodField : public IVmContainerField {
public:
    virtual bool SetBreakpoint(std::uint16_t codePosition) = 0;
    virtual std::shared_ptr<IVmEnumerator<CVmLineEntry>> LineTable() = 0;
};

class IVmClassField : public IVmContainerField {
public:
    // The class's dotted name ("pkg.Outer$Inner").
    virtual std::optional<QString> ClassName() = 0;
};

class IVmArrayField : public virtual IVmField {
public:
    virtual VmFieldPtr ElementType() = 0;
};

// A value of the VM: an object, an array, a method's frame (whose fields
// are its variables) or a primitive.
class IVmObject {
public:
    virtual ~IVmObject() = default;
    // The field that describes it (its class, array type or method).
    virtual VmFieldPtr Type() = 0;
};

class IVmContainerObject : public virtual IVmObject {
public:
    // The value of one of the fields its type lists.
    virtual VmObjectPtr FieldObject(const VmFieldPtr& field) = 0;
};

class IVmArrayObject : public virtual IVmObject {
public:
    virtual std::shared_ptr<IVmEnumerator<VmObjectPtr>> ElementObjects() = 0;
    virtual std::optional<std::int32_t> Size() = 0;
    // The elements of a primitive array; null for an array of objects.
    virtual std::shared_ptr<IVmEnumerator<VmPrimitive>> ElementValues() = 0;
};

class IVmValueObject : public virtual IVmObject {
public:
    virtual VmPrimitive Value() = 0;
};

class IVmStackFrame {
public:
    virtual ~IVmStackFrame() = default;
    virtual std::shared_ptr<IVmStackFrame> CallingFrame() = 0;
    // The method's frame as an object: its type is the method, its fields
    // the method's variables.
    virtual std::shared_ptr<IVmContainerObject> MethodObject() = 0;
    virtual std::optional<std::uint16_t> CodePosition() = 0;
};

class IVmThreadGroup {
public:
    virtual ~IVmThreadGroup() = default;
    virtual std::optional<QString> Name() = 0;
    virtual std::shared_ptr<IVmEnumerator<VmThreadPtr>> Threads() = 0;
    virtual std::shared_ptr<IVmEnumerator<VmGroupPtr>> ChildGroups() = 0;
};

// A thread of the VM. Go and the steps let a stopped thread run; a range
// step stops at the first code position outside [start, end] of the frame's
// method (range step in also stops in a method it calls).
class IVmThread {
public:
    virtual ~IVmThread() = default;
    virtual std::optional<QString> Name() = 0;
    virtual std::shared_ptr<IVmStackFrame> CurrentFrame() = 0;
    virtual VmGroupPtr Group() = 0;
    virtual bool Go() = 0;
    virtual bool StepOut() = 0;
    virtual bool RangeStep(std::uint16_t start, std::uint16_t end) = 0;
    virtual bool RangeStepIn(std::uint16_t start, std::uint16_t end) = 0;
    virtual bool Suspend() = 0;
};

// The sixteen events of a VM process, in their fixed order.
class IVmProcessCallback {
public:
    virtual ~IVmProcessCallback() = default;
    virtual VmEventAnswer DebugString(const VmThreadPtr& thread, const QString& text) = 0;
    virtual VmEventAnswer CodeBreakpoint(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer DataBreakpoint(const VmThreadPtr& thread, const VmObjectPtr& object) = 0;
    virtual VmEventAnswer Exception(
        const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& exceptionClass, int kind)
        = 0;
    virtual VmEventAnswer Step(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer CanStop(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer Break(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer ThreadCreate(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer ThreadDestroy(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer ThreadGroupCreate(const VmThreadPtr& thread, const VmGroupPtr& group) = 0;
    virtual VmEventAnswer ThreadGroupDestroy(const VmThreadPtr& thread, const VmGroupPtr& group) = 0;
    virtual VmEventAnswer ClassLoad(const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& loaded)
        = 0;
    virtual VmEventAnswer ClassUnload(
        const VmThreadPtr& thread, const std::shared_ptr<IVmClassField>& unloaded)
        = 0;
    virtual VmEventAnswer ProcessDestroy(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer Trace(const VmThreadPtr& thread) = 0;
    virtual VmEventAnswer LoadComplete(const VmThreadPtr& thread) = 0;
};

// One VM process. The process holds a reference to its registered callback
// until Detach.
class IVmProcess {
public:
    virtual ~IVmProcess() = default;
    // The operating system's process the VM runs in.
    virtual pid_t ProcessId() = 0;
    virtual bool RegisterCallback(std::shared_ptr<IVmProcessCallback> callback) = 0;
    virtual bool Detach() = 0;
    // Stops every thread; a break event follows.
    virtual bool Break() = 0;
    virtual std::shared_ptr<IVmEnumerator<VmGroupPtr>> ThreadGroups() = 0;
};

class IVmDebugManagerCallback {
public:
    virtual ~IVmDebugManagerCallback() = default;
    virtual void OnProcessCreated(
        const std::shared_ptr<IVmProcess>& process, const std::shared_ptr<IVmProcess>& parent)
        = 0;
};

// The entry to the server. A VM process is reported when a VM that was
// asked for with RequestCreateEvent starts. The manager keeps its callback
// (not a reference) until Detach.
class IVmDebugManager {
public:
    virtual ~IVmDebugManager() = default;
    virtual bool RegisterCallback(IVmDebugManagerCallback* callback) = 0;
    virtual bool Detach() = 0;
    // The VM options a Java command line gets right after its program (the
    // java launcher), so that the VM it starts reaches this server; nothing
    // when the server cannot take a VM now.
    virtual std::optional<QStringList> LaunchOptions() = 0;
    // Asks for the creation event of the VM of the process (a launch's child).
    virtual bool RequestCreateEvent(const QString& processName, pid_t processId) = 0;
};
